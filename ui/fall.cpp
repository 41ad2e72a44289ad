// The falling word: one row per tick, the arrow keys, the clue and its blink.
#include "colours.h"
#include "game/field.h"
#include "game/rules.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

void TForm1::Timer1Timer() {
    guarded([this] {
        wordrow = wordrow + 1;
        drawWord();
        if (!rules::landed(wordrow, rows, bricks))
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
                    drawWord();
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
    cluered = rules::blinkNext(cluered);
    setTextColour(answerlabels[static_cast<size_t>(rightcol)],
                  cluered ? colours::red : colours::white);
}
