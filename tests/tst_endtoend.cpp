// A player's whole game on a shown window with the event loop running: real clicks on the
// toolbar and the panels, real keys on the focused control, the timers at their own pace.
#include "booktable.h"
#include "formfixture.h"
#include "game/brick.h"
#include "intervaltimer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

class TestEndToEnd : public QObject {
    Q_OBJECT
  private slots:
    void aWholeGame();
};

namespace {
enum class Answer { Right, Wrong, RightAfterClue };

QString stat(const char *line, int n) {
    return QString::fromUtf8(line).arg(n);
}

// The four statistics lines agree with the game's counters.
void checkStatistics(TForm1 &f) {
    QCOMPARE(f.Label7->text(), stat("已经背会的单词数：%1个", f.rightwords.count()));
    QCOMPARE(f.Label8->text(), stat("需要复习的单词数：%1个", f.errwords.count()));
    QCOMPARE(f.Label9->text(), stat("这次已做的单词数：%1个", f.donecount));
    QCOMPARE(f.Label10->text(), stat("刚刚做对的单词数：%1个", f.rightcount));
}

// Milliseconds from Down to the judgement, for each landing.
QList<qint64> dropTimes;

// Steers the falling word with keys on the focused control, drops it with Down and waits
// until it has landed and been judged.
void land(TForm1 &f, Answer answer) {
    QWidget *keys = f.focusWidget();
    QCOMPARE(keys, static_cast<QWidget *>(f.Edit4));
    QVERIFY(f.Timer1->isEnabled());
    const QByteArray asked = f.choices.get(f.rightcol);
    if (answer == Answer::RightAfterClue)
        QTest::keyClick(keys, Qt::Key_Up);
    const int column = answer == Answer::Wrong ? (f.rightcol == 0 ? 1 : 0) : f.rightcol;
    while (f.wordcol < column)
        QTest::keyClick(keys, Qt::Key_Right);
    while (f.wordcol > column)
        QTest::keyClick(keys, Qt::Key_Left);
    const int done = f.donecount, right = f.rightcount;
    QElapsedTimer drop;
    drop.start();
    QTest::keyClick(keys, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(f.donecount, done + 1, 10000);
    dropTimes << drop.elapsed();
    QCOMPARE(f.rightcount, right + (answer == Answer::Right ? 1 : 0));
    QCOMPARE(f.errwords.find(asked) >= 0, answer != Answer::Right);
    QCOMPARE(f.rightwords.find(asked) >= 0, answer == Answer::Right);
    checkStatistics(f);
}

QByteArray fileBytes(const WordList &list) {
    QByteArray out;
    for (int i = 0; i < list.count(); ++i)
        out += list.get(i) + "\r\n";
    return out;
}
} // namespace

// A failed check inside a helper ends the test at once.
#define LAND(answer)                                                                               \
    do {                                                                                           \
        land(f, answer);                                                                           \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (0)

void TestEndToEnd::aWholeGame() {
    QElapsedTimer clock;
    clock.start();
    dropTimes.clear();
    QApplication::setQuitOnLastWindowClosed(false);
    ProgramFolder folder;
    folder.write("wrd/1.wrd", bookBytes(30));
    Game game(folder);
    TForm1 &f = *game;
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.bookindex, 1);

    // New game: a round of the book falls at level 1.
    QTest::mouseClick(f.Image21, Qt::LeftButton);
    QCOMPARE(f.choices.count(), 4);
    QCOMPARE(f.Timer1->interval(), 600);
    QCOMPARE(f.bookwords.count(), 30);

    // Two right, one wrong, three right: the third takes the brick back and asks it again.
    const QList<int> scores{100, 220};
    for (int s : scores) {
        LAND(Answer::Right);
        QCOMPARE(f.score, s);
        QCOMPARE(f.Edit2->text(), QString::number(s));
    }
    LAND(Answer::Wrong);
    QCOMPARE(f.bricks, 1);
    QCOMPARE(f.score, 220);
    const QByteArray brick = f.brickpanels[0]->entry;
    LAND(Answer::Right);
    LAND(Answer::Right);
    QVERIFY(f.Timer2->isEnabled()); // the bottom brick warns
    LAND(Answer::Right);
    QCOMPARE(f.bricks, 0);
    QCOMPARE(f.score, 580);
    QCOMPARE(f.choices.get(f.rightcol), brick);

    // Ten wrong answers, one of them by the clue: the tenth brick ends the game on a record.
    for (int i = 1; i <= 10; ++i) {
        LAND(i == 4 ? Answer::RightAfterClue : Answer::Wrong);
        QCOMPARE(f.bricks, i);
        QCOMPARE(f.Panel1->y(), 360 - 24 * i);
    }
    QVERIFY(!f.Timer1->isEnabled());
    QCOMPARE(f.Label21->text(), QString::fromUtf8("打破纪录!"));
    QCOMPARE(f.Edit3->text(), QStringLiteral("580"));
    QCOMPARE(folder.read("score.ini"), QByteArray("[GameSave]\r\nScore1=580\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel10->y(), 1, 10000);
    QTest::mouseClick(f.Button3, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel10->y(), -434, 10000);
    QVERIFY(!f.Timer4->isEnabled());

    // Restart.
    QTest::mouseClick(f.Image23, Qt::LeftButton);
    QCOMPARE(f.score, 0);
    QCOMPARE(f.Edit2->text(), QStringLiteral("0"));
    QCOMPARE(f.bricks, 0);
    QCOMPARE(f.Panel1->y(), 360);
    QCOMPARE(f.wordlabel->y(), 0);
    QVERIFY(f.Timer1->isEnabled());

    // Pause: the word stays put even after Down; continue lets it drop.
    QTest::mouseClick(f.Image22, Qt::LeftButton);
    QVERIFY(!f.Timer1->isEnabled());
    QCOMPARE(f.Image22->toolTip(), QString::fromUtf8("继续"));
    QCOMPARE(f.shownFrame(f.Image22), 0);
    while (f.wordcol < f.rightcol)
        QTest::keyClick(f.focusWidget(), Qt::Key_Right);
    QTest::keyClick(f.focusWidget(), Qt::Key_Down);
    const int top = f.wordlabel->y(), done = f.donecount;
    {
        // A timer at the drop's pace ticks a dozen times: a running drop would pass as many rows.
        IntervalTimer pace(1);
        QSignalSpy paceTicks(&pace, &IntervalTimer::timeout);
        pace.setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(paceTicks.count() >= 12, 10000);
    }
    QCOMPARE(f.wordlabel->y(), top);
    QTest::mouseClick(f.Image22, Qt::LeftButton);
    QCOMPARE(f.Image22->toolTip(), QString::fromUtf8("暂停"));
    QTRY_COMPARE_WITH_TIMEOUT(f.donecount, done + 1, 10000);
    QCOMPARE(f.score, 100);
    checkStatistics(f);

    // Settings: the fall stops; level 3 and book 1 are chosen; OK restarts at the new pace.
    QTest::mouseClick(f.Image27, Qt::LeftButton);
    QVERIFY(!f.Timer1->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel8->y(), 1, 10000);
    f.ComboBox1->setFocus();
    QTest::keyClick(f.ComboBox1, Qt::Key_3, Qt::NoModifier);
    QCOMPARE(f.ComboBox1->currentText(), QString::fromUtf8("3级"));
    QCOMPARE(f.level, 3);
    QListWidget *books = f.combobox2;
    QTest::mouseClick(books->viewport(), Qt::LeftButton, {},
                      books->visualItemRect(books->item(1)).center());
    QCOMPARE(books->currentRow(), 1);
    QCOMPARE(f.Label4->text(), bookTitle(1));
    QCOMPARE(f.Edit3->text(), QStringLiteral("580"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel8->y(), -434, 10000);
    QCOMPARE(f.score, 0);
    QCOMPARE(f.Timer1->interval(), 480);
    QVERIFY(f.Timer1->isEnabled());
    QCOMPARE(f.shownFrame(f.Image22), 6);
    const ScoreFile ini(folder.path("score.ini"));
    QCOMPARE(ini.readInteger("GameSave", "Score1", -1), 580);
    QCOMPARE(ini.readInteger("GameSave", "Level", -1), 3);
    QCOMPARE(ini.readInteger("GameSave", "BookFile", -1), 1);

    // About, while the word keeps falling.
    QTest::mouseClick(f.Image28, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel9->y(), 1, 10000);
    QVERIFY(f.Timer1->isEnabled());
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel9->y(), -434, 10000);
    QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.Button2));

    // The review list: every round draws from a copy of the wrong words.
    QVERIFY(f.errwords.count() >= 4);
    const QByteArray review = f.errwords.serialize();
    QTest::mouseClick(f.Image24, Qt::LeftButton);
    QCOMPARE(game.messages, QStringList());
    QCOMPARE(f.bookwords.serialize(), review);
    for (Answer a : {Answer::Right, Answer::Wrong, Answer::Right}) {
        for (int i = 0; i < 4; ++i)
            QVERIFY(f.bookwords.find(f.choices.get(i)) >= 0);
        LAND(a);
    }
    QCOMPARE(f.bookwords.serialize(), review);

    // Exit: the window closes and the lists are saved as the game last held them.
    const QByteArray err = fileBytes(f.errwords), right = fileBytes(f.rightwords);
    QVERIFY(!err.isEmpty() && !right.isEmpty());
    QTest::mouseClick(f.Image26, Qt::LeftButton);
    QVERIFY(!f.isVisible());
    game.form.reset();
    QCOMPARE(folder.read("wrd/err.wrd"), err);
    QCOMPARE(folder.read("wrd/right.wrd"), right);
    QCOMPARE(game.errors, QStringList());
    // The drops ran at the timer's pace: half of them took at most 15 rows at 50 ms a row,
    // however the machine delayed a few.
    std::sort(dropTimes.begin(), dropTimes.end());
    const qint64 median = dropTimes.at(dropTimes.size() / 2);
    qInfo("whole game: %lld ms; %lld drops, median %lld ms", clock.elapsed(),
          qint64(dropTimes.size()), median);
    QVERIFY2(median <= 15 * 50, qPrintable(QStringLiteral("median drop %1 ms").arg(median)));
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
