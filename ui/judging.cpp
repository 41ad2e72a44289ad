// Judging a landed word: the lists, the score, the streak and combo, the bricks, statistics.
#include "entry.h"
#include "game/field.h"
#include "game/rules.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QLabel>
#include <QLineEdit>

void TForm1::check() {
    donecount = rules::wrapAdd(donecount, 1);
    if (soundon && speechok) {
        try {
            m_voice->StopSpeaking();
        } catch (...) {
            // A failing speech engine never interrupts judging.
        }
    }
    Timer3->setEnabled(false);
    tell(&play::Listener::judged,
         play::Judged{choices.get(rightcol), entrymeaning(choices.get(wordcol)),
                      rules::judgedRight(rightcol, wordcol, clueused), clueused, level});
    if (rules::judgedRight(rightcol, wordcol, clueused))
        answerright();
    else
        answerwrong();
    writeStatistics();
}

void TForm1::writeStatistics() {
    using rules::Statistic;
    Label7->setText(rules::statisticsLine(Statistic::Learned, rightwords.count()));
    Label8->setText(rules::statisticsLine(Statistic::ToReview, errwords.count()));
    Label9->setText(rules::statisticsLine(Statistic::Done, donecount));
    Label10->setText(rules::statisticsLine(Statistic::Right, rightcount));
}

void TForm1::answerright() {
    rightcount = rules::wrapAdd(rightcount, 1);
    rules::moveToMastered(choices.get(rightcol), errwords, rightwords);
    streak = rules::wrapAdd(streak, 1);
    combo = rules::wrapAdd(combo, 1);
    score = rules::wrapAdd(score, rules::pointsFor(level, combo));
    Edit2->setText(QString::number(score));
    const rules::AfterRight next = rules::afterRight(streak, bricks);
    Timer2->setEnabled(false);
    setWarning(false);
    if (next == rules::AfterRight::NextRoundAndWarn)
        Timer2->setEnabled(true);
    if (next == rules::AfterRight::TakeBrickBack)
        decline();
    else
        newwrd();
}

void TForm1::answerwrong() {
    Timer2->setEnabled(false);
    setWarning(false);
    laybrick();
    rules::moveToReview(choices.get(rightcol), errwords, rightwords);
    streak = 0;
    combo = 0;
    if (rules::stackFull(bricks, maxbricks)) {
        Timer1->setEnabled(false);
        gameover();
    } else {
        newwrd();
    }
}
