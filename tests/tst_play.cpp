// Play: rounds, the fall and the keys, judging and scoring, the brick stack, game over, restart.
#include "brick.h"
#include "entry.h"
#include "formfixture.h"
#include "intervaltimer.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

class TestPlay : public QObject {
    Q_OBJECT
  private slots:
    void roundsShowFourDifferentEntries();
    void aBookOfFourShowsAllFourInEveryColumn();
    void brickRoundAsksTheBottomBrickOnce_data();
    void brickRoundAsksTheBottomBrickOnce();
    void roundsNeedFourDifferentEntries_data();
    void roundsNeedFourDifferentEntries();
    void wordLandsAfterTheRowsAboveTheBar_data();
    void wordLandsAfterTheRowsAboveTheBar();
    void keysSteerTheWord_data();
    void keysSteerTheWord();
    void keysReachTheGameThroughTheFocusedControl();
    void downDropsAtTheFastPace();
    void playReportsFollowTheGame_data();
    void playReportsFollowTheGame();
    void everyLevelFallsAtItsInterval_data();
    void everyLevelFallsAtItsInterval();
    void clueBlinksAndMakesTheAnswerWrong();
    void scoringGrowsWithTheCombo_data();
    void scoringGrowsWithTheCombo();
    void scoreWrapsAround();
    void wrongThenFourRightTakesABrickBack();
    void judgementsMakeTheBottomBrickBlack_data();
    void judgementsMakeTheBottomBrickBlack();
    void bricksLayUnderTheBar();
    void declineMovesContentsDown_data();
    void declineMovesContentsDown();
    void tenthBrickEndsTheGame_data();
    void tenthBrickEndsTheGame();
    void restartDropsTheRoundAndKeepsTheCombo();
    void listsFollowTheAnswers();
    void reviewCopyDoesNotFollowTheAnswers();
    void nothingToSteerOrJudgeBeforeTheFirstRound();
    void voiceSpeaksNewWordsAndStopsAtLandings();
};

// A game with book 1 of `n` entries loaded through the new-game button.
static void startBook(Game &game, ProgramFolder &folder, int n = 20) {
    folder.write("wrd/1.wrd", bookBytes(n));
    game->Image21Click();
}

// Writes down every play report in a short form, with the entry each one names.
struct PlayRecorder : play::Listener {
    QStringList shapes;
    QList<QByteArray> entries, chosen;
    void gameStarted(const play::GameStarted &g) override {
        add(QStringLiteral("game %1 %2 level %3")
                .arg(g.source == play::Source::Book ? "book" : "review")
                .arg(g.bookindex)
                .arg(g.level));
    }
    void roundStarted(const play::RoundStarted &r) override {
        add(r.brickRound ? "round brick" : "round", r.entry);
    }
    void judged(const play::Judged &j) override {
        add(QStringLiteral("judged %1%2 level %3")
                .arg(j.right ? "right" : "wrong", j.clueused ? " clue" : "")
                .arg(j.level),
            j.entry, j.chosenMeaning);
    }
    void gameEnded(const play::GameEnded &e) override {
        add(QStringLiteral("ended %1 %2%3")
                .arg(e.score)
                .arg(e.bricks)
                .arg(e.recordBroken ? " record" : ""));
    }
    void add(const QString &shape, const QByteArray &entry = {}, const QByteArray &meaning = {}) {
        shapes << shape;
        entries << entry;
        chosen << meaning;
    }
};

static QByteArray shownWord(TForm1 &f) {
    return toGbk(f.wordlabel->text());
}

void TestPlay::roundsShowFourDifferentEntries() {
    ProgramFolder folder;
    folder.write("wrd/1.wrd", "[W]apple[M]a\r\n[W]APPLE[M]A\r\n[W]pear[M]p\r\n[W]plum[M]m\r\n"
                              "[W]fig[M]f\r\n[W]Fig[M]F\r\n");
    Game game(folder);
    TForm1 &f = *game;
    f.Image21Click();
    for (int round = 0; round < 100; ++round) {
        QCOMPARE(f.choices.count(), 4);
        for (int i = 0; i < 4; ++i) {
            for (int j = i + 1; j < 4; ++j)
                QVERIFY(!sameEntry(f.choices.get(i), f.choices.get(j)));
            QCOMPARE(toGbk(f.answerlabels[size_t(i)]->text()), entrymeaning(f.choices.get(i)));
        }
        QCOMPARE(shownWord(f), entryword(f.choices.get(f.rightcol)));
        QCOMPARE(toGbk(f.Label11->text()), entrymeaning(f.choices.get(0)));
        QCOMPARE(f.wordlabel->pos(), QPoint(1, 0));
        QCOMPARE(f.wordcol, 0);
        QVERIFY(!f.clueused);
        QVERIFY(f.Timer1->isEnabled());
        QCOMPARE(f.Timer1->interval(), 600);
        f.newwrd();
    }
}

void TestPlay::aBookOfFourShowsAllFourInEveryColumn() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder, 4);
    int rightColumns[4] = {};
    for (int round = 0; round < 400; ++round) {
        QSet<QByteArray> shown;
        for (int i = 0; i < 4; ++i)
            shown << game->choices.get(i);
        QCOMPARE(shown.size(), 4);
        ++rightColumns[game->rightcol];
        game->newwrd();
    }
    for (int c : rightColumns)
        QVERIFY2(c > 60, "each column is about equally likely to be the right one");
}

void TestPlay::brickRoundAsksTheBottomBrickOnce_data() {
    QTest::addColumn<bool>("otherBook");
    // The brick's own book holds its word: it must never stand as a wrong choice too.
    QTest::addRow("the brick's own book") << false;
    QTest::addRow("another book, without the brick's word") << true;
}

void TestPlay::brickRoundAsksTheBottomBrickOnce() {
    QFETCH(bool, otherBook);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder, 6);
    TForm1 &f = *game;
    game.answerWrong();
    const QByteArray brick = f.brickpanels[0]->entry;
    if (otherBook) {
        folder.write("wrd/2.wrd", bookBytes(4, "other"));
        f.bookwords.load(folder.path("wrd/2.wrd"));
    }
    for (int i = 0; i < 50; ++i) {
        f.declinenewwrd();
        int found = 0;
        for (int c = 0; c < 4; ++c)
            found += sameEntry(f.choices.get(c), brick) ? 1 : 0;
        QCOMPARE(found, 1);
        QCOMPARE(f.choices.get(f.rightcol), brick);
        QCOMPARE(shownWord(f), entryword(brick));
    }
}

void TestPlay::roundsNeedFourDifferentEntries_data() {
    QTest::addColumn<QByteArray>("book");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("one entry") << QByteArray("[W]a[M]1\r\n");
    QTest::addRow("three entries") << QByteArray("[W]a[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n");
    QTest::addRow("five copies, three different")
        << QByteArray("[W]a[M]1\r\n[W]A[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n[W]B[M]2\r\n");
}

void TestPlay::roundsNeedFourDifferentEntries() {
    QFETCH(QByteArray, book);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder, 8);
    TForm1 &f = *game;
    const QByteArray word = shownWord(f);
    const QByteArray first = f.choices.get(0);
    folder.write("wrd/1.wrd", book);
    f.Image21Click(); // reloads the short book and refuses the round
    QCOMPARE(game.errors.size(), 1);
    QCOMPARE(game.errors[0], QString::fromUtf8("这个单词表里不同的单词不到四个，无法出题。"));
    QCOMPARE(f.choices.get(0), first);
    QCOMPARE(shownWord(f), word);
    QVERIFY(f.Timer1->isEnabled());
    // Restart with the short book: refused the same way, never a hang.
    f.Image23Click();
    QCOMPARE(game.errors.size(), book.isEmpty() ? 1 : 2);
}

void TestPlay::wordLandsAfterTheRowsAboveTheBar_data() {
    QTest::addColumn<int>("bricks");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("top");
    QTest::addRow("empty stack") << 0 << 15 << 360;
    QTest::addRow("four bricks") << 4 << 11 << 264;
    QTest::addRow("nine bricks") << 9 << 6 << 144;
}

void TestPlay::wordLandsAfterTheRowsAboveTheBar() {
    QFETCH(int, bricks);
    QFETCH(int, ticks);
    QFETCH(int, top);
    ProgramFolder folder;
    folder.write("score.ini", "[GameSave]\r\nLevel=5\r\n");
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    for (int i = 0; i < bricks; ++i)
        game.answerWrong();
    QCOMPARE(f.bricks, bricks);
    QCOMPARE(f.Timer1->interval(), 360);
    QCOMPARE(f.Panel1->y(), top);
    while (f.wordcol < f.rightcol) // land right, so the game goes on
        f.FormKeyDown(Qt::Key_Right);
    const int before = f.donecount;
    for (int i = 1; i < ticks; ++i) {
        f.Timer1Timer();
        QCOMPARE(f.wordlabel->y(), 24 * i);
    }
    QCOMPARE(f.donecount, before);
    f.Timer1Timer(); // lands: judged, and the next word starts at the top
    QCOMPARE(f.donecount, before + 1);
    QCOMPARE(f.wordlabel->y(), 0);
}

void TestPlay::keysSteerTheWord_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("left");
    QTest::addRow("left in column 0") << QList<int>{Qt::Key_Left} << 0 << 1;
    QTest::addRow("right once") << QList<int>{Qt::Key_Right} << 1 << 145;
    QTest::addRow("right three times") << QList<int>(3, Qt::Key_Right) << 3 << 433;
    QTest::addRow("right four times stays in 3") << QList<int>(4, Qt::Key_Right) << 3 << 433;
    QTest::addRow("right, right, left")
        << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << 1 << 145;
    QTest::addRow("letter and space do nothing") << QList<int>{Qt::Key_A, Qt::Key_Space} << 0 << 1;
}

void TestPlay::keysSteerTheWord() {
    QFETCH(QList<int>, keys);
    QFETCH(int, column);
    QFETCH(int, left);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    f.Timer1Timer();
    for (int key : keys)
        f.FormKeyDown(key);
    QCOMPARE(f.wordcol, column);
    QCOMPARE(f.wordlabel->pos(), QPoint(left, 24)); // a key never changes the word's top
    QCOMPARE(toGbk(f.Label11->text()), entrymeaning(f.choices.get(column)));
    QVERIFY(!f.clueused);
}

void TestPlay::keysReachTheGameThroughTheFocusedControl() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    game->show();
    QTest::keyClick(f.Edit4, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.wordcol, 1);
    QTest::keyClick(f.Edit2, Qt::Key_Right, Qt::ControlModifier); // the score box previews too
    QCOMPARE(f.wordcol, 2);
    QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.Edit4));
    QTest::keyClick(f.Button2, Qt::Key_Left); // a push button keeps its arrow keys
    QCOMPARE(f.wordcol, 2);
}

void TestPlay::downDropsAtTheFastPace() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    const int before = f.donecount;
    QElapsedTimer clock;
    QList<qint64> ticks;
    QObject::connect(f.Timer1, &IntervalTimer::timeout, &f, [&] { ticks << clock.elapsed(); });
    clock.start();
    f.FormKeyDown(Qt::Key_Down);
    QCOMPARE(f.Timer1->interval(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.donecount, before + 1, 10000);
    const qint64 ms = clock.elapsed();
    // 15 rows at about 15 ms a row: a visible drop, far faster than 15 x 600 ms. Most rows
    // come at the timer's pace, whatever delays a busy machine adds to a few of them.
    QCOMPARE(ticks.size(), 15);
    QList<qint64> rowsApart{ticks[0]};
    for (int i = 1; i < ticks.size(); ++i)
        rowsApart << ticks[i] - ticks[i - 1];
    std::sort(rowsApart.begin(), rowsApart.end());
    const qint64 median = rowsApart.at(rowsApart.size() / 2);
    QVERIFY2(ms >= 15 * 10 && median <= 600 / 6,
             qPrintable(QStringLiteral("drop took %1 ms, median row %2 ms").arg(ms).arg(median)));
    QCOMPARE(f.Timer1->interval(), 600); // the next word falls at the level's pace
    QVERIFY(f.Timer1->isEnabled());
}

void TestPlay::playReportsFollowTheGame_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("reports");
    const QString game = "game book 1 level 1", review = "game review 1 level 1";
    QTest::addRow("a right answer") << QStringList{"new", "right"}
                                    << QStringList{game, "round", "judged right level 1", "round"};
    QTest::addRow("a wrong answer, then the right column after the clue")
        << QStringList{"new", "wrong", "clue"}
        << QStringList{
               game,   "round", "judged wrong level 1", "round", "judged wrong clue level 1",
               "round"};
    QTest::addRow("a brick round")
        << QStringList{"new", "wrong", "right", "right", "right", "right"}
        << QStringList{game,
                       "round",
                       "judged wrong level 1",
                       "round",
                       "judged right level 1",
                       "round",
                       "judged right level 1",
                       "round",
                       "judged right level 1",
                       "round brick",
                       "judged right level 1",
                       "round"};
    QStringList tenWrong{"new"}, tenWrongReports{game, "round"};
    for (int i = 1; i <= 10; ++i) {
        tenWrong << "wrong";
        tenWrongReports << "judged wrong level 1" << (i < 10 ? "round" : "ended 0 10");
    }
    QTest::addRow("game over without a record") << tenWrong << tenWrongReports;
    QStringList record = tenWrong, recordReports = tenWrongReports;
    record.insert(10, "score 1500");
    recordReports.last() = "ended 1500 10 record";
    QTest::addRow("game over with a record") << record << recordReports;
    QTest::addRow("a review game") << QStringList{"review", "right"}
                                   << QStringList{review, "round", "judged right level 1", "round"};
    QTest::addRow("a restart in a round, and a new game over a full stack")
        << (QStringList{"new", "restart"} + tenWrong.mid(1) + QStringList{"new", "right"})
        << (QStringList{game, "round", game} + tenWrongReports.mid(1) +
            QStringList{game, "round", "judged right level 1", "round"});
}

void TestPlay::playReportsFollowTheGame() {
    // The reports say what happened, once each, in order; a judgement names the word of the
    // round before it and the meaning it landed on; a brick round asks the bottom brick's word.
    QFETCH(QStringList, steps);
    QFETCH(QStringList, reports);
    ProgramFolder folder;
    folder.write("wrd/1.wrd", bookBytes(20));
    folder.write("wrd/err.wrd", bookBytes(6, "review"));
    Game game(folder);
    TForm1 &f = *game;
    PlayRecorder recorder;
    f.setPlayListener(&recorder);
    for (const QString &step : steps) {
        if (step == "new")
            f.Image21Click();
        else if (step == "review")
            f.Image24Click();
        else if (step == "restart")
            f.Image23Click();
        else if (step == "right")
            game.answerRight();
        else if (step == "wrong")
            game.answerWrong();
        else if (step == "clue") {
            f.FormKeyDown(Qt::Key_Up);
            game.answerRight();
        } else if (step == "score 1500")
            f.score = 1500;
    }
    f.setPlayListener(nullptr);
    QCOMPARE(game.errors, QStringList());
    QCOMPARE(recorder.shapes, reports);
    QByteArray asked;
    QList<QByteArray> bricks;
    for (int i = 0; i < recorder.shapes.size(); ++i) {
        const QString &shape = recorder.shapes[i];
        const QByteArray &entry = recorder.entries[i];
        if (shape.startsWith("game")) {
            bricks.clear(); // every game in these rows starts on an empty stack or restarts
        } else if (shape.startsWith("round")) {
            QVERIFY(!entry.isEmpty());
            if (shape == "round brick")
                QCOMPARE(entry, bricks.takeFirst());
            asked = entry;
        } else if (shape.startsWith("judged")) {
            QCOMPARE(entry, asked);
            const bool overTheWord = shape.startsWith("judged right") || shape.contains("clue");
            QCOMPARE(recorder.chosen[i] == entrymeaning(asked), overTheWord);
            if (shape.startsWith("judged wrong"))
                bricks << entry;
        }
    }
}

void TestPlay::everyLevelFallsAtItsInterval_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("interval");
    const int intervals[] = {600, 540, 480, 420, 360, 300, 240, 180, 120};
    for (int level = 1; level <= 9; ++level)
        QTest::addRow("level %d", level) << level << intervals[level - 1];
}

void TestPlay::everyLevelFallsAtItsInterval() {
    // The level chosen sets the pace at once, at each round start and after a drop's landing.
    QFETCH(int, level);
    QFETCH(int, interval);
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.ComboBox1->setCurrentIndex(level - 1);
    f.ComboBox1Change();
    QCOMPARE(f.Timer1->interval(), interval);
    startBook(game, folder);
    QCOMPARE(f.Timer1->interval(), interval);
    f.FormKeyDown(Qt::Key_Down);
    QCOMPARE(f.Timer1->interval(), 1);
    const int done = f.donecount;
    QCOMPARE(game.fallToLanding(), 15);
    QCOMPARE(f.donecount, done + 1);
    QCOMPARE(f.Timer1->interval(), interval);
    QCOMPARE(game.errors, QStringList());
}

void TestPlay::clueBlinksAndMakesTheAnswerWrong() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    const int right = f.rightcol;
    QLabel *meaning = f.answerlabels[size_t(right)];
    f.FormKeyDown(Qt::Key_Up);
    f.FormKeyDown(Qt::Key_Up);
    QVERIFY(f.clueused);
    QVERIFY(f.Timer3->isEnabled());
    const QColor red(255, 0, 0), white(255, 255, 255);
    QCOMPARE(meaning->palette().color(QPalette::WindowText), white);
    f.Timer3Timer();
    QCOMPARE(meaning->palette().color(QPalette::WindowText), red);
    f.Timer3Timer();
    QCOMPARE(meaning->palette().color(QPalette::WindowText), white);
    f.Timer3Timer();
    const QByteArray asked = f.choices.get(right);
    game.answer(right); // the right column, after the clue
    QCOMPARE(f.bricks, 1);
    QCOMPARE(f.brickpanels[0]->entry, asked);
    QCOMPARE(f.errwords.find(asked), 0);
    QCOMPARE(f.streak, 0);
    QCOMPARE(f.combo, 0);
    QVERIFY(!f.Timer3->isEnabled());
    // The new round shows its old right meaning white again.
    QCOMPARE(meaning->palette().color(QPalette::WindowText), white);
    // A clue asked, then a new game: the blink stops and the new answer is not pointed at.
    f.FormKeyDown(Qt::Key_Up);
    f.Image21Click();
    QVERIFY(!f.Timer3->isEnabled());
    QVERIFY(!f.clueused);
}

void TestPlay::scoringGrowsWithTheCombo_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("scores");
    QTest::addRow("level 1") << 1 << QList<int>{100, 220, 360, 520, 700};
    QTest::addRow("level 9") << 9 << QList<int>{900, 1980, 3240, 4680, 6300};
}

void TestPlay::scoringGrowsWithTheCombo() {
    QFETCH(int, level);
    QFETCH(QList<int>, scores);
    ProgramFolder folder;
    folder.write("score.ini", "[GameSave]\r\nLevel=" + QByteArray::number(level) + "\r\n");
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    for (int i = 0; i < scores.size(); ++i) {
        game.answerRight();
        QCOMPARE(f.score, scores[i]);
        QCOMPARE(f.Edit2->text(), QString::number(scores[i]));
        QCOMPARE(f.streak, i + 1);
        QCOMPARE(f.combo, i + 1);
        QCOMPARE(f.bricks, 0);
        QVERIFY(!f.Timer2->isEnabled()); // nothing blinks on an empty stack
    }
    game.answerWrong();
    QCOMPARE(f.score, scores.last());
    game.answerRight();
    QCOMPARE(f.score, scores.last() + 100 * level);
    QCOMPARE(f.Label9->text(), QString::fromUtf8("这次已做的单词数：7个"));
    QCOMPARE(f.Label10->text(), QString::fromUtf8("刚刚做对的单词数：6个"));
}

void TestPlay::scoreWrapsAround() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    f.score = 2147483600;
    f.combo = 2147483647;
    f.level = 9;
    game.answerRight();
    // 9 x (100 + 20 x 2147483647) added to 2147483600, modulo 2^32.
    const quint32 points = 9u * (2147483647u * 20u + 100u);
    QCOMPARE(f.score, qint32(2147483600u + points));
    QCOMPARE(f.combo, qint32(0x80000000u));
}

void TestPlay::wrongThenFourRightTakesABrickBack() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    game.answerWrong();
    const QByteArray brickEntry = f.brickpanels[0]->entry;
    QCOMPARE(f.score, 0);
    const QList<int> scores{100, 220, 360, 520};
    for (int i = 0; i < 4; ++i) {
        game.answerRight();
        QCOMPARE(f.score, scores[i]);
        if (i == 1) {
            QVERIFY(f.Timer2->isEnabled()); // the bottom brick warns
            QCOMPARE(f.brickColour(0), QColor(0, 0, 0));
            f.Timer2Timer();
            QCOMPARE(f.brickColour(0), QColor(255, 0, 0));
            f.Timer2Timer();
            QCOMPARE(f.brickColour(0), QColor(0, 0, 0));
            f.Timer2Timer();
        }
        if (i == 2) {
            QCOMPARE(f.bricks, 0);
            QCOMPARE(f.streak, 0);
            QCOMPARE(f.combo, 3);
            QVERIFY(!f.Timer2->isEnabled());
            QCOMPARE(f.Panel1->y(), 360);
            QCOMPARE(f.choices.get(f.rightcol), brickEntry); // asked again
        }
    }
    QCOMPARE(f.combo, 4);
}

void TestPlay::judgementsMakeTheBottomBrickBlack_data() {
    QTest::addColumn<int>("bricks");
    QTest::addColumn<QList<bool>>("answers"); // true: right
    QTest::addRow("a right answer") << 1 << QList<bool>{true};
    QTest::addRow("a wrong answer") << 1 << QList<bool>{false};
    QTest::addRow("the third right answer over two bricks") << 2 << QList<bool>{true, true, true};
}

void TestPlay::judgementsMakeTheBottomBrickBlack() {
    QFETCH(int, bricks);
    QFETCH(QList<bool>, answers);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    for (int i = 0; i < bricks; ++i)
        game.answerWrong();
    const QColor red(255, 0, 0), black(0, 0, 0);
    for (bool right : answers) {
        f.Timer2Timer(); // a blink tick turns the bottom brick red
        QCOMPARE(f.brickColour(0), red);
        right ? game.answerRight() : game.answerWrong();
        QVERIFY(f.bricks > 0);
        QCOMPARE(f.brickColour(0), black);
    }
}

void TestPlay::bricksLayUnderTheBar() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    const QByteArray entry = f.choices.get(f.rightcol);
    const QString word = f.wordlabel->text();
    const int previewTop = f.Label11->y();
    game.answerWrong();
    Brick *b = f.brickpanels[0];
    QVERIFY(b);
    QCOMPARE(b->geometry(), QRect(0, 365, 576, 24));
    QCOMPARE(b->parentWidget(), static_cast<QWidget *>(f.Panel3));
    QCOMPARE(b->text(), word + QStringLiteral("    -    ") + fromGbk(entrymeaning(entry)));
    QCOMPARE(b->entry, entry);
    QCOMPARE(b->textFormat(), Qt::PlainText);
    QCOMPARE(b->palette().color(QPalette::Window), QColor(180, 200, 250));
    QCOMPARE(f.Panel1->y(), 336);
    QCOMPARE(f.Label11->y(), previewTop - 24);
    QCOMPARE(f.bricks, 1);
    game.answerWrong();
    QCOMPARE(f.brickpanels[1]->y(), 341);
}

void TestPlay::declineMovesContentsDown_data() {
    QTest::addColumn<int>("bricks");
    QTest::addRow("one brick") << 1;
    QTest::addRow("three bricks") << 3;
}

void TestPlay::declineMovesContentsDown() {
    QFETCH(int, bricks);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    QList<QByteArray> words;
    QStringList texts;
    for (int i = 0; i < bricks; ++i) {
        game.answerWrong();
        words << f.brickpanels[size_t(i)]->entry;
        texts << f.brickpanels[size_t(i)]->text();
    }
    QPointer<Brick> top = f.brickpanels[size_t(bricks - 1)];
    f.decline();
    QCOMPARE(f.choices.get(f.rightcol), words[0]); // the bottom brick's word is asked again
    QCOMPARE(f.bricks, bricks - 1);
    QVERIFY(top.isNull()); // destroyed, not hidden
    for (int i = 0; i < bricks - 1; ++i) {
        QCOMPARE(f.brickpanels[size_t(i)]->entry, words[i + 1]);
        QCOMPARE(f.brickpanels[size_t(i)]->text(), texts[i + 1]);
        QCOMPARE(f.brickpanels[size_t(i)]->y(), 365 - 24 * i); // panels stay where they are
    }
    QCOMPARE(f.Panel1->y(), 360 - 24 * (bricks - 1));
    QCOMPARE(f.Label11->y(), f.Panel1->y() - 13 - 5);
}

void TestPlay::tenthBrickEndsTheGame_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("record");
    QTest::addRow("equal score writes nothing") << 0 << QByteArray() << "游戏结束"
                                                << "0";
    QTest::addRow("new record") << 1500 << QByteArray("[GameSave]\r\nBookFile=7\r\nScore7=1200\r\n")
                                << "打破纪录!"
                                << "1500";
    QTest::addRow("below the record")
        << 1000 << QByteArray("[GameSave]\r\nBookFile=7\r\nScore7=1200\r\n") << "游戏结束"
        << "1200";
}

void TestPlay::tenthBrickEndsTheGame() {
    QFETCH(int, score);
    QFETCH(QByteArray, ini);
    QFETCH(QString, caption);
    QFETCH(QString, record);
    ProgramFolder folder;
    if (!ini.isEmpty())
        folder.write("score.ini", ini);
    Game game(folder);
    TForm1 &f = *game;
    folder.write(QStringLiteral("wrd/%1.wrd").arg(f.bookindex), bookBytes(20));
    f.Image21Click();
    for (int i = 0; i < 9; ++i)
        game.answerWrong();
    f.score = score;
    const QByteArray lastChoices = f.choices.get(0);
    game.answerWrong();
    QCOMPARE(f.bricks, 10);
    QCOMPARE(f.brickpanels[9]->y(), 149);
    QCOMPARE(f.Panel1->y(), 120);
    QVERIFY(!f.Timer1->isEnabled());
    QCOMPARE(f.choices.get(0), lastChoices); // no new word
    QCOMPARE(f.Label21->text(), caption);
    QCOMPARE(f.Edit3->text(), record);
    QCOMPARE(f.slidepanel, static_cast<QWidget *>(f.Panel10));
    QVERIFY(f.Timer4->isEnabled());
    QCOMPARE(f.Label9->text(), QString::fromUtf8("这次已做的单词数：10个"));
    QCOMPARE(folder.read("score.ini"),
             ini.isEmpty() ? QByteArray("<missing>")
             : caption == QString::fromUtf8("打破纪录!")
                 ? QByteArray("[GameSave]\r\nBookFile=7\r\nScore7=1500\r\n")
                 : ini);
    // Steps after game over act on the last round without judging it.
    f.Timer1->setEnabled(true);
    for (int i = 0; i < 3; ++i)
        f.Timer1Timer();
    QCOMPARE(f.donecount, 10);
    // A new game with a full stack restarts at score 0 with an empty stack.
    f.Image21Click();
    QCOMPARE(f.bricks, 0);
    QCOMPARE(f.score, 0);
    QCOMPARE(f.Panel1->y(), 360);
}

void TestPlay::restartDropsTheRoundAndKeepsTheCombo() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    for (int i = 0; i < 5; ++i)
        game.answerRight();
    game.answerWrong();
    game.answerRight();
    game.answerRight(); // streak 2 with a brick: blinking
    QVERIFY(f.Timer2->isEnabled());
    for (int i = 0; i < 5; ++i)
        f.Timer1Timer();
    const QString stats = f.Label9->text();
    const int done = f.donecount;
    f.Image23Click();
    QCOMPARE(f.score, 0);
    QCOMPARE(f.bricks, 0);
    QVERIFY(f.brickpanels[0].isNull());
    QVERIFY(!f.Timer2->isEnabled()); // the blink went with its brick
    f.Timer2Timer();                 // and a stray tick touches nothing
    QCOMPARE(f.donecount, done);
    QCOMPARE(f.Label9->text(), stats);
    QCOMPARE(f.wordlabel->y(), 0);
    QCOMPARE(f.combo, 2);
    f.combo = 5;
    game.answerRight();
    QCOMPARE(f.score, 200);
}

void TestPlay::listsFollowTheAnswers() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    // The falling word's own entry is recorded, never the one it landed on.
    const QByteArray asked = f.choices.get(f.rightcol);
    const int landed = (f.rightcol + 1) % 4;
    const QByteArray other = f.choices.get(landed);
    game.answer(landed);
    QCOMPARE(f.errwords.count(), 1);
    QCOMPARE(f.errwords.get(0), asked);
    QCOMPARE(f.errwords.find(other), -1);
    // The same word wrong again, in other letter case: no second copy, but a brick all the same.
    QByteArray upper = asked;
    upper.replace("[W]w", "[W]W");
    f.errwords.clear();
    f.errwords.append(upper);
    f.choices.clear();
    for (int i = 0; i < 4; ++i)
        f.choices.append(i == f.rightcol ? asked : "[W]z" + QByteArray::number(i) + "[M]z");
    game.answer((f.rightcol + 1) % 4);
    QCOMPARE(f.errwords.count(), 1);
    QCOMPARE(f.bricks, 2);
    // A list holding an entry twice loses only the first copy on a right answer.
    const QByteArray e = f.choices.get(f.rightcol);
    f.errwords.clear();
    for (const QByteArray &x : {e, QByteArray("[W]q[M]q"), e})
        f.errwords.append(x);
    f.rightwords.clear();
    game.answerRight();
    QCOMPARE(f.errwords.count(), 2);
    QCOMPARE(f.errwords.find(e), 1);
    QCOMPARE(f.rightwords.count(), 1);
    QCOMPARE(f.Label7->text(), QString::fromUtf8("已经背会的单词数：1个"));
    QCOMPARE(f.Label8->text(), QString::fromUtf8("需要复习的单词数：2个"));
}

void TestPlay::reviewCopyDoesNotFollowTheAnswers() {
    ProgramFolder folder;
    folder.write("wrd/err.wrd", bookBytes(4, "review"));
    Game game(folder);
    TForm1 &f = *game;
    f.Image24Click();
    QCOMPARE(f.bookwords.count(), 4);
    game.answerRight();
    QCOMPARE(f.errwords.count(), 3);
    QCOMPARE(f.bookwords.count(), 4);
    for (int i = 0; i < 20; ++i) // the four still make every round
        game.answerRight();
    QCOMPARE(f.errwords.count(), 0);
    QCOMPARE(f.bookwords.count(), 4);
}

void TestPlay::nothingToSteerOrJudgeBeforeTheFirstRound() {
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down})
        f.FormKeyDown(key);
    QCOMPARE(f.wordcol, 0);
    QCOMPARE(f.wordlabel->x(), 1);
    QVERIFY(!f.Timer3->isEnabled());
    QCOMPARE(game.errors, QStringList());
    // Continue pressed twice before any game: the empty word falls and nothing is judged.
    f.Image22Click();
    f.Image22Click();
    QVERIFY(f.Timer1->isEnabled());
    for (int i = 0; i < 15; ++i)
        f.Timer1Timer();
    QVERIFY(!f.Timer1->isEnabled());
    QCOMPARE(f.donecount, 0);
    QCOMPARE(game.errors, QStringList());
}

void TestPlay::voiceSpeaksNewWordsAndStopsAtLandings() {
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    game.voice.calls.clear();
    game.answerRight();
    QCOMPARE(game.voice.calls,
             (QStringList{"StopSpeaking", QStringLiteral("Speak:%1:10").arg(f.wordlabel->text())}));
    // Sound off: neither the stop nor the next word.
    f.Image25Click();
    game.voice.calls.clear();
    game.answerRight();
    QCOMPARE(game.voice.calls, QStringList());
    f.Image25Click();
    // A restart mid-round speaks the new word with no stop before it.
    game.voice.calls.clear();
    f.Image23Click();
    QCOMPARE(game.voice.calls, QStringList{QStringLiteral("Speak:%1:10").arg(f.wordlabel->text())});
    // A failing engine never interrupts play.
    game.voice.throwOnSpeak = true;
    f.newwrd();
    QVERIFY(f.Timer1->isEnabled());
    QCOMPARE(game.errors, QStringList());
}

QTEST_MAIN(TestPlay)
#include "tst_play.moc"
