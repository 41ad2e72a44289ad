// The falling word: one row per tick, the arrow keys, the clue and its blink.
#include "colours.h"
#include "game/rules.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

void TForm1::Timer1Timer() {
    guarded([this] {
        wordlabel->move(wordlabel->x(), wordlabel->y() + wordlabel->height());
        if (wordlabel->y() != Panel1->y())
            return;
        Timer1->setEnabled(false);
        Timer1->setInterval(rules::fallInterval(level, speedunit));
        // Continue pressed before any round lets the empty word fall: there is nothing to judge.
        if (choices.count() == 0)
            return;
        check();
    });
}

void TForm1::FormKeyDown(int key) {
    guarded([this, key] {
        if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down)
            return;
        // Before any round there is nothing to steer: the key only brings the focus back.
        if (choices.count() > 0) {
            const int delta = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            if (delta != 0) {
                const qint32 column = rules::steeredColumn(wordcol, delta);
                if (column != wordcol) {
                    wordcol = column;
                    wordlabel->move(wordlabel->x() + delta * (Panel1->width() / rules::columns),
                                    wordlabel->y());
                    showPreview(wordcol);
                }
            } else if (key == Qt::Key_Up) {
                answerclue();
                clueused = true;
            } else {
                Timer1->setInterval(rules::dropInterval);
            }
        }
        Edit4->setFocus();
    });
}

void TForm1::answerclue() {
    Timer3->setEnabled(true);
}

void TForm1::Timer3Timer() {
    QLabel *l = answerlabels[static_cast<size_t>(rightcol)];
    const bool red = textColour(l) == colours::red;
    setTextColour(l, red ? colours::white : colours::red);
}
