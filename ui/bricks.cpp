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

void TForm1::laybrick() {
    auto *brick = new Brick(Panel3);
    brickpanels[static_cast<size_t>(bricks)] = brick;
    brick->resize(Panel1->width(), wordlabel->height());
    brick->move(0, Panel1->y() + Panel1->height() - brick->height());
    brick->entry = choices.get(rightcol);
    brick->setText(wordlabel->text() + QStringLiteral("    -    ") +
                   fromGbk(entrymeaning(brick->entry)));
    brick->show();
    Panel1->move(Panel1->x(), Panel1->y() - brick->height());
    placePreview();
    bricks = bricks + 1;
}

void TForm1::decline() {
    streak = 0;
    declinenewwrd();
    for (int i = 0; i <= bricks - 2; ++i) {
        Brick *lower = brickpanels[static_cast<size_t>(i)];
        const Brick *upper = brickpanels[static_cast<size_t>(i + 1)];
        lower->setText(upper->text());
        lower->entry = upper->entry;
    }
    Brick *top = brickpanels[static_cast<size_t>(bricks - 1)];
    const int height = top->height();
    delete top;
    Panel1->move(Panel1->x(), Panel1->y() + height);
    placePreview();
    bricks = bricks - 1;
}

void TForm1::setBottomBrickColour(const QColor &colour) {
    if (bricks > 0 && brickpanels[0])
        setTextColour(brickpanels[0], colour);
}

QColor TForm1::brickColour(int slot) const {
    const Brick *b = brickpanels[static_cast<size_t>(slot)];
    return b ? textColour(b) : QColor();
}

void TForm1::Timer2Timer() {
    // The blink works on the bottom brick only, and never on a removed one.
    if (bricks <= 0 || !brickpanels[0])
        return;
    setBottomBrickColour(textColour(brickpanels[0]) == colours::red ? colours::black
                                                                    : colours::red);
}

void TForm1::gameover() {
    // The record on disk counts too: another copy of the game, or an edit of score.ini, may
    // have raised it since it was read, and a record is never lowered.
    const QString key = recordKey(bookindex);
    if (score > bestscore)
        bestscore = std::max(bestscore, scoreini->readInteger("GameSave", key, bestscore));
    const bool recordBroken = score > bestscore;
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
    for (int i = 0; i < bricks; ++i)
        delete brickpanels[static_cast<size_t>(i)];
    bricks = 0;
    // The warning blink belonged to a brick that is gone now.
    Timer2->setEnabled(false);
    Panel1->move(Panel1->x(), wordlabel->height() * rows);
    placePreview();
    if (bookwords.count() > 0) {
        tellGameStarted();
        newwrd();
    }
}
