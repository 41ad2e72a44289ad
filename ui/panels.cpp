// The overlay panels (settings, about, game over): where they wait and how they slide.
#include "game/rules.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QFrame>

int TForm1::hiddenTop(const QWidget *panel) const {
    return rules::hiddenTop(panel->height(), slidestep);
}

void TForm1::placePanels() {
    Panel8->move(1, Panel8->y());
    slidestep = rules::slideStep;
    Panel8->move(Panel8->x(), hiddenTop(Panel8));
    Panel8->resize(width() - 2, Panel8->height());
    Panel8->resize(Panel8->width(), 480 - 61 + 9);
    for (QFrame *p : {Panel9, Panel10})
        p->setGeometry(Panel8->geometry());
    for (QFrame *p : {Panel8, Panel9, Panel10}) {
        p->raise();
        m_panelTarget[p == Panel8 ? 0 : p == Panel9 ? 1 : 2] = p->y();
    }
}

void TForm1::option() {
    Timer4->setEnabled(true);
}

void TForm1::Timer4Timer() {
    // The slide panel heads in or out as the two fields say; a panel left behind by a redirect
    // goes on to where it was headed, so no panel is ever stranded part-way.
    QFrame *panels[] = {Panel8, Panel9, Panel10};
    for (int i = 0; i < 3; ++i)
        if (panels[i] == slidepanel)
            m_panelTarget[i] = slidein ? 1 : hiddenTop(panels[i]);
    bool moving = false;
    for (int i = 0; i < 3; ++i) {
        QFrame *p = panels[i];
        const int target = m_panelTarget[i];
        if (p->y() == target)
            continue;
        const int top = rules::slideTowards(p->y(), target, slidestep);
        p->move(p->x(), top);
        moving = moving || top != target;
    }
    if (!moving)
        Timer4->setEnabled(false);
}
