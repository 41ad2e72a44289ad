// The brick stack: laying and taking back bricks, the warning blink, game over and restart.
#include "brick.h"
#include "colours.h"
#include "entry.h"
#include "gbk.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

Brick::Brick(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPointSize(12);
    f.setBold(true);
    setFont(f);
    paint(this, colours::brickFace);
}

void TForm1::drawStack() {
    Panel1->move(Panel1->x(), rowheight * rules::barRow(rows, bricks));
    placePreview();
    for (int i = 0; i < bricks; ++i) {
        QPointer<Brick> &brick = brickpanels[static_cast<size_t>(i)];
        if (!brick) {
            // A brick stands under the bar's place when it was laid, up from the field's
            // bottom edge.
            brick = new Brick(Panel3);
            brick->resize(Panel1->width(), rowheight);
            brick->move(0, Panel3->height() - (i + 1) * rowheight);
            brick->show();
        }
        const rules::BrickEntry &value = stack.at(i);
        if (brick->text() != value.text)
            brick->setText(value.text);
        brick->entry = value.entry;
    }
    for (size_t i = static_cast<size_t>(std::max(bricks, 0)); i < brickpanels.size(); ++i)
        delete brickpanels[i];
}

void TForm1::laybrick() {
    const QByteArray entry = choices.get(rightcol);
    stack.append(
        {rules::brickText(fromGbk(entryword(entry)), fromGbk(entrymeaning(entry))), entry});
    if (bricks == 0)
        warnred = false; // a new bottom brick starts in the window's text colour
    bricks = bricks + 1;
    drawStack();
}

void TForm1::decline() {
    streak = 0;
    declinenewwrd();
    rules::takeBottomBrick(stack);
    bricks = bricks - 1;
    drawStack();
}

void TForm1::setWarning(bool red) {
    if (bricks <= 0 || !brickpanels[0])
        return;
    warnred = red;
    setTextColour(brickpanels[0], warnred ? colours::red : colours::black);
}

QColor TForm1::brickColour(int slot) const {
    const Brick *b = brickpanels[static_cast<size_t>(slot)];
    return b ? textColour(b) : QColor();
}

void TForm1::Timer2Timer() {
    // The blink works on the bottom brick only, and never on a removed one.
    setWarning(rules::blinkNext(warnred));
}

void TForm1::gameover() {
    // The record on disk counts too: another copy of the game, or an edit of score.ini, may
    // have raised it since it was read, and a record is never lowered.
    const QString key = recordKey(bookindex);
    if (rules::recordBroken(score, bestscore))
        bestscore =
            rules::recordToBeat(bestscore, scoreini->readInteger("GameSave", key, bestscore));
    const bool recordBroken = rules::recordBroken(score, bestscore);
    if (recordBroken) {
        Edit3->setText(QString::number(score));
        scoreini->writeInteger("GameSave", key, score);
        bestscore = score;
        Label21->setText(QStringLiteral("打破纪录!"));
    } else {
        Label21->setText(QStringLiteral("游戏结束"));
    }
    Label21->adjustSize();
    tell(&play::Listener::gameEnded, play::GameEnded{score, bricks, recordBroken});
    slidein = true;
    slidepanel = Panel10;
    option();
}

void TForm1::replay() {
    score = 0;
    Edit2->setText(QStringLiteral("0"));
    stack.clear();
    bricks = 0;
    // The warning blink belonged to a brick that is gone now.
    Timer2->setEnabled(false);
    warnred = false;
    drawStack();
    if (bookwords.count() > 0) {
        tellGameStarted();
        newwrd();
    }
}
