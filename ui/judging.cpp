// Judging a landed word: the lists, the score, the streak and combo, the bricks, statistics.
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QLabel>
#include <QLineEdit>

void TForm1::check() {
    donecount = wrapAdd(donecount, 1);
    if (soundon && speechok) {
        try {
            m_voice->StopSpeaking();
        } catch (...) {
            // A failing speech engine never interrupts judging.
        }
    }
    Timer3->setEnabled(false);
    if (rightcol != wordcol || clueused)
        answerwrong();
    else
        answerright();
    writeStatistics();
}

void TForm1::writeStatistics() {
    Label7->setText(QString::fromUtf8("已经背会的单词数：%1个").arg(rightwords.count()));
    Label8->setText(QString::fromUtf8("需要复习的单词数：%1个").arg(errwords.count()));
    Label9->setText(QString::fromUtf8("这次已做的单词数：%1个").arg(donecount));
    Label10->setText(QString::fromUtf8("刚刚做对的单词数：%1个").arg(rightcount));
}

void TForm1::answerright() {
    rightcount = wrapAdd(rightcount, 1);
    const QByteArray e = choices.get(rightcol);
    if (const int at = errwords.find(e); at >= 0)
        errwords.remove(at);
    if (rightwords.find(e) < 0)
        rightwords.append(e);
    streak = wrapAdd(streak, 1);
    combo = wrapAdd(combo, 1);
    // level x ((combo - 1) x 20 + 100), wrapping as 32-bit arithmetic does.
    const quint32 points =
        static_cast<quint32>(level) * (static_cast<quint32>(wrapAdd(combo, -1)) * 20u + 100u);
    score = static_cast<qint32>(static_cast<quint32>(score) + points);
    Edit2->setText(QString::number(score));
    Timer2->setEnabled(false);
    setBottomBrickColour(QColor(0, 0, 0));
    if (streak == 2 && bricks > 0)
        Timer2->setEnabled(true);
    if (streak == 3 && bricks > 0)
        decline();
    else
        newwrd();
}

void TForm1::answerwrong() {
    Timer2->setEnabled(false);
    setBottomBrickColour(QColor(0, 0, 0));
    laybrick();
    const QByteArray e = choices.get(rightcol);
    if (errwords.find(e) < 0)
        errwords.append(e);
    if (const int at = rightwords.find(e); at >= 0)
        rightwords.remove(at);
    streak = 0;
    combo = 0;
    if (bricks >= maxbricks) {
        Timer1->setEnabled(false);
        gameover();
    } else {
        newwrd();
    }
}
