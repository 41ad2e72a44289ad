// The main window: start-up and shut-down, the fixed layout, the sliding panels, the settings.
#include "booktable.h"
#include "error.h"
#include "formfixture.h"
#include "intervaltimer.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void startUpShowsListsAndSettings_data();
    void startUpShowsListsAndSettings();
    void layoutIsFixed_data();
    void layoutIsFixed();
    void shutDownSavesBothListsByteExactly();
    void missingListIsReportedAndCreatedAtShutDown();
    void unreadableListIsReportedAndNeverOverwritten();
    void panelSlidesInAndOutIn29Steps();
    void okWhileSlidingInTurnsTheSlideAround();
    void panelInViewCanAlwaysLeave();
    void slideIsSeenAsMotion();
    void levelChoiceWritesAndTakesEffect();
    void bookChoiceReadsRecordWritesAndLoads();
    void failedSettingsWriteIsReported_data();
    void failedSettingsWriteIsReported();
    void everyErrorFromAHandlerIsReported_data();
    void everyErrorFromAHandlerIsReported();
    void idleWindowRunsNoTimer();
};

static QStringList timersOn(TForm1 &f) {
    QStringList on;
    const IntervalTimer *timers[] = {f.Timer1, f.Timer2, f.Timer3, f.Timer4};
    for (int i = 0; i < 4; ++i)
        if (timers[i]->isEnabled())
            on << QStringLiteral("Timer%1").arg(i + 1);
    return on;
}

void TestMainWindow::startUpShowsListsAndSettings_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("errCount");
    QTest::addColumn<int>("rightCount");
    QTest::addColumn<QString>("bookName");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("errors");
    QTest::addRow("first run") << QByteArray() << 0 << 0 << bookTitle(1) << "0" << 600
                               << QStringList();
    QTest::addRow("book 7 with a record at level 5")
        << QByteArray("[GameSave]\r\nBookFile=7\r\nScore7=1500\r\nLevel=5\r\n") << 2 << 3
        << bookTitle(7) << "1500" << 360 << QStringList();
    QTest::addRow("hex values") << QByteArray("[gamesave]\r\nbookfile=$A\r\nlevel=0x9\r\n") << 0
                                << 0 << bookTitle(10) << "0" << 120 << QStringList();
    QTest::addRow("level above 9 is clamped") << QByteArray("[GameSave]\r\nLevel=12\r\n") << 0 << 0
                                              << bookTitle(1) << "0" << 120 << QStringList();
    QTest::addRow("level 0 is clamped") << QByteArray("[GameSave]\r\nLevel=0\r\n") << 0 << 0
                                        << bookTitle(1) << "0" << 600 << QStringList();
    QTest::addRow("book out of range keeps the designed name")
        << QByteArray("[GameSave]\r\nBookFile=99\r\n") << 0 << 0 << QString::fromUtf8("课本名称")
        << "0" << 600 << QStringList{"List index out of bounds (99)"};
}

void TestMainWindow::startUpShowsListsAndSettings() {
    QFETCH(QByteArray, ini);
    QFETCH(int, errCount);
    QFETCH(int, rightCount);
    QFETCH(QString, bookName);
    QFETCH(QString, record);
    QFETCH(int, interval);
    QFETCH(QStringList, errors);
    ProgramFolder folder;
    folder.write("wrd/err.wrd", bookBytes(errCount, "e"));
    folder.write("wrd/right.wrd", bookBytes(rightCount, "r"));
    if (!ini.isEmpty())
        folder.write("score.ini", ini);
    Game game(folder);
    TForm1 &f = *game;
    QCOMPARE(game.errors, errors);
    QCOMPARE(f.Label7->text(), QString::fromUtf8("已经背会的单词数：%1个").arg(rightCount));
    QCOMPARE(f.Label8->text(), QString::fromUtf8("需要复习的单词数：%1个").arg(errCount));
    QCOMPARE(f.Label9->text(), QString::fromUtf8("这次已做的单词数：0个"));
    QCOMPARE(f.Label10->text(), QString::fromUtf8("刚刚做对的单词数：0个"));
    QCOMPARE(f.Label4->text(), bookName);
    QCOMPARE(f.Edit3->text(), record);
    QCOMPARE(f.Edit2->text(), QStringLiteral("0"));
    QCOMPARE(f.Timer1->interval(), interval);
    QCOMPARE(f.bookwords.count(), 0);
    QCOMPARE(f.wordlabel->text(), QString());
    QVERIFY(f.speechok);
    QVERIFY(f.soundon);
    QCOMPARE(f.combobox2->currentRow(), -1);
    QCOMPARE(f.ComboBox1->currentIndex(), -1);
    QCOMPARE(f.ComboBox1->currentText(), QString());
    QCOMPARE(folder.exists("score.ini"), !ini.isEmpty()); // reading creates no file
    QCOMPARE(f.bookpath, folder.path("wrd/%1.wrd").arg(f.bookindex));
    QCOMPARE(game.voice.calls, (QStringList{"create", "Register:", "Speed:130"}));
}

void TestMainWindow::layoutIsFixed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addRow("play field") << "Panel3" << QRect(10, 30, 566, 389);
    QTest::addRow("answer bar") << "Panel1" << QRect(-1, 360, 576, 29);
    QTest::addRow("danger line") << "Panel5" << QRect(-8, 120, 576, 1);
    QTest::addRow("toolbar strip") << "Panel2" << QRect(576, 0, 64, 480);
    QTest::addRow("top bar") << "Panel4" << QRect(0, 0, 576, 30);
    QTest::addRow("banner") << "panel6" << QRect(0, 419, 576, 61);
    QTest::addRow("left strip") << "Panel7" << QRect(0, 24, 10, 399);
    QTest::addRow("settings panel") << "Panel8" << QRect(1, -434, 638, 428);
    QTest::addRow("about panel") << "Panel9" << QRect(1, -434, 638, 428);
    QTest::addRow("game-over panel") << "Panel10" << QRect(1, -434, 638, 428);
    QTest::addRow("focus sink") << "Edit4" << QRect(0, 351, 57, 21);
    QTest::addRow("score box") << "Edit2" << QRect(392, 5, 55, 21);
    QTest::addRow("record box") << "Edit3" << QRect(508, 5, 55, 21);
    QTest::addRow("book name") << "Label4" << QRect(8, 9, 217, 13);
    QTest::addRow("first statistics line") << "Label7" << QRect(389, 14, 166, 13);
    QTest::addRow("last statistics line") << "Label10" << QRect(389, 78, 166, 13);
    QTest::addRow("book list") << "combobox2" << QRect(86, 26, 195, 354);
    QTest::addRow("level list") << "ComboBox1" << QRect(389, 29, 87, 21);
    QTest::addRow("settings group box") << "GroupBox1" << QRect(16, 16, 605, 398);
    QTest::addRow("about group box") << "GroupBox2" << QRect(16, 16, 605, 395);
    QTest::addRow("game-over group box") << "GroupBox3" << QRect(16, 16, 605, 395);
    QTest::addRow("about version") << "Label17" << QRect(107, 66, 186, 13);
    QTest::addRow("about wish") << "Label20" << QRect(111, 171, 349, 13);
    QTest::addRow("settings OK") << "Button1" << QRect(547, 380, 56, 21);
    QTest::addRow("about OK") << "Button2" << QRect(531, 363, 56, 21);
    QTest::addRow("game-over OK") << "Button3" << QRect(298, 249, 56, 21);
    QTest::addRow("gradient") << "Image1" << QRect(-1, 11, 442, 131);
    QTest::addRow("title") << "Image2" << QRect(0, 18, 281, 42);
    QTest::addRow("meaning 0") << "answerlabel0" << QRect(0, 1, 143, 28);
    QTest::addRow("meaning 1") << "answerlabel1" << QRect(144, 1, 143, 28);
    QTest::addRow("meaning 2") << "answerlabel2" << QRect(288, 1, 143, 28);
    QTest::addRow("meaning 3") << "answerlabel3" << QRect(432, 1, 143, 28);
    const char *buttons[] = {"Image21", "Image22", "Image23", "Image24",
                             "Image25", "Image27", "Image28", "Image26"};
    const int tops[] = {35, 82, 129, 176, 223, 270, 317, 365};
    for (int i = 0; i < 8; ++i)
        QTest::addRow("%s", buttons[i]) << buttons[i] << QRect(11, tops[i], 40, 40);
}

void TestMainWindow::layoutIsFixed() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ProgramFolder folder;
    Game game(folder);
    auto *w = game->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(game->size(), QSize(640, 480));
    QVERIFY(game->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(game->windowTitle(), QStringLiteral("Velmora"));
    QCOMPARE(game->wordlabel->geometry().topLeft(), QPoint(1, 0));
    QCOMPARE(game->wordlabel->height(), 24);
    QCOMPARE(game->Label11->y(), 342);
}

void TestMainWindow::shutDownSavesBothListsByteExactly() {
    ProgramFolder folder;
    folder.write("wrd/err.wrd", "[W]a[M]" + gbk("甲") + "\n[W]b[M]" + gbk("乙"));
    folder.write("wrd/right.wrd", "\r\n[W]c[M]x\r");
    { Game game(folder); }
    QCOMPARE(folder.read("wrd/err.wrd"),
             "[W]a[M]" + gbk("甲") + "\r\n[W]b[M]" + gbk("乙") + "\r\n");
    QCOMPARE(folder.read("wrd/right.wrd"), QByteArray("\r\n[W]c[M]x\r\n"));
}

void TestMainWindow::missingListIsReportedAndCreatedAtShutDown() {
    ProgramFolder folder(false);
    folder.write("wrd/right.wrd", "[W]c[M]x\r\n");
    {
        Game game(folder);
        QCOMPARE(game.errors, QStringList{"Cannot open file " + folder.path("wrd/err.wrd")});
        QCOMPARE(game->errwords.count(), 0);
        QCOMPARE(game->Label7->text(), QString::fromUtf8("已经背会的单词数：1个"));
        game->errwords.append("[W]new[M]y");
    }
    QCOMPARE(folder.read("wrd/err.wrd"), QByteArray("[W]new[M]y\r\n"));
    QCOMPARE(folder.read("wrd/right.wrd"), QByteArray("[W]c[M]x\r\n"));
}

void TestMainWindow::unreadableListIsReportedAndNeverOverwritten() {
    ProgramFolder folder(false);
    QDir(folder.dir.path()).mkpath("wrd/err.wrd"); // exists, but is no readable file
    folder.write("wrd/right.wrd", "[W]c[M]x\r\n");
    {
        Game game(folder);
        QCOMPARE(game.errors, QStringList{"Cannot open file " + folder.path("wrd/err.wrd")});
        game->rightwords.append("[W]d[M]z");
    }
    QVERIFY(QFileInfo(folder.path("wrd/err.wrd")).isDir());
    // The other list is saved all the same.
    QCOMPARE(folder.read("wrd/right.wrd"), QByteArray("[W]c[M]x\r\n[W]d[M]z\r\n"));
}

static QList<int> slideTops(TForm1 &f, QWidget *panel, int limit = 40) {
    QList<int> tops;
    while (f.Timer4->isEnabled() && tops.size() < limit) {
        f.Timer4Timer();
        tops << panel->y();
    }
    return tops;
}

void TestMainWindow::panelSlidesInAndOutIn29Steps() {
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.Image28Click(); // about
    QCOMPARE(f.slidepanel, static_cast<QWidget *>(f.Panel9));
    QList<int> in;
    for (int top = -419; top <= 1; top += 15)
        in << top;
    QCOMPARE(slideTops(f, f.Panel9), in);
    QVERIFY(!f.Timer4->isEnabled());
    f.Button2Click(f.Button2);
    QList<int> out;
    for (int top = -14; top >= -434; top -= 15)
        out << top;
    QCOMPARE(slideTops(f, f.Panel9), out);
    QCOMPARE(f.Panel8->y(), -434); // the other panels never moved
    QCOMPARE(f.Panel10->y(), -434);
}

void TestMainWindow::okWhileSlidingInTurnsTheSlideAround() {
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.Image27Click(); // settings
    for (int i = 0; i < 20; ++i)
        f.Timer4Timer();
    QCOMPARE(f.Panel8->y(), -434 + 20 * 15);
    f.option(); // while running: nothing changes
    QVERIFY(f.Timer4->isEnabled());
    f.slidein = false; // the OK's effect on the slide
    const QList<int> back = slideTops(f, f.Panel8);
    QCOMPARE(back.size(), 20);
    QCOMPARE(back.last(), -434);
}

void TestMainWindow::panelInViewCanAlwaysLeave() {
    // The game ends while the about panel is in view: the game-over panel slides in over it
    // and out again; then the about panel's OK still takes the about panel away.
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.Image28Click();
    slideTops(f, f.Panel9);
    f.gameover();
    slideTops(f, f.Panel10);
    QCOMPARE(f.Panel10->y(), 1);
    f.Button2Click(f.Button3);
    slideTops(f, f.Panel10);
    QCOMPARE(f.Panel10->y(), -434);
    QCOMPARE(f.Panel9->y(), 1);
    f.Button2Click(f.Button2);
    const QList<int> tops = slideTops(f, f.Panel9);
    QCOMPARE(tops.size(), 29);
    QCOMPARE(f.Panel9->y(), -434);
    QVERIFY(!f.Timer4->isEnabled());
    // A slide toward a place the panel already holds ends at the next tick.
    f.slidein = false;
    f.option();
    QCOMPARE(slideTops(f, f.Panel9).size(), 1);
    QCOMPARE(f.Panel9->y(), -434);
}

void TestMainWindow::slideIsSeenAsMotion() {
    ProgramFolder folder;
    Game game(folder);
    QElapsedTimer clock;
    QList<qint64> ticks;
    QObject::connect(game->Timer4, &IntervalTimer::timeout, game.form.get(),
                     [&] { ticks << clock.elapsed(); });
    clock.start();
    game->Image28Click();
    QTRY_VERIFY_WITH_TIMEOUT(!game->Timer4->isEnabled(), 10000);
    const qint64 ms = clock.elapsed();
    QCOMPARE(game->Panel9->y(), 1);
    // Long enough to be seen, and at the timer's pace: most steps come about 15 ms apart,
    // whatever delays a busy machine adds to a few of them.
    QVERIFY2(ms >= 290, qPrintable(QStringLiteral("slide took %1 ms").arg(ms)));
    QVERIFY(ticks.size() >= 29);
    QList<qint64> steps;
    for (int i = 1; i < ticks.size(); ++i)
        steps << ticks[i] - ticks[i - 1];
    std::sort(steps.begin(), steps.end());
    const qint64 median = steps.at(steps.size() / 2);
    QVERIFY2(median <= 50, qPrintable(QStringLiteral("%1 steps in %2 ms, median %3 ms")
                                          .arg(ticks.size())
                                          .arg(ms)
                                          .arg(median)));
}

void TestMainWindow::levelChoiceWritesAndTakesEffect() {
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.ComboBox1->setCurrentIndex(4);
    f.ComboBox1Change();
    QCOMPARE(f.level, 5);
    QCOMPARE(f.Timer1->interval(), 360);
    QCOMPARE(folder.read("score.ini"), QByteArray("[GameSave]\r\nLevel=5\r\n"));
    QVERIFY(!f.Timer1->isEnabled()); // a choice starts nothing
}

void TestMainWindow::bookChoiceReadsRecordWritesAndLoads() {
    ProgramFolder folder;
    folder.write("score.ini", "[GameSave]\r\nScore3=900\r\n");
    folder.write("wrd/12.wrd", bookBytes(5, "twelve"));
    folder.write("wrd/3.wrd", bookBytes(6, "three"));
    Game game(folder);
    TForm1 &f = *game;
    const struct {
        int book, count;
        const char *record;
    } steps[] = {{12, 5, "0"}, {3, 6, "900"}, {12, 5, "0"}};
    for (const auto &s : steps) {
        f.combobox2->setCurrentRow(s.book); // the list's change calls ComboBox2Change
        QCOMPARE(f.bookindex, s.book);
        QCOMPARE(f.Label4->text(), bookTitle(s.book));
        QCOMPARE(f.Edit3->text(), QString::fromLatin1(s.record));
        QCOMPARE(f.bookwords.count(), s.count);
        QCOMPARE(f.bookpath, folder.path("wrd/%1.wrd").arg(s.book));
        QCOMPARE(ScoreFile(folder.path("score.ini")).readInteger("GameSave", "BookFile", -1),
                 s.book);
    }
    QVERIFY(game.errors.isEmpty());
    // A book whose file is missing: the choice stands, the list is empty, the error reported.
    f.combobox2->setCurrentRow(40);
    QCOMPARE(f.bookindex, 40);
    QCOMPARE(f.bookwords.count(), 0);
    QCOMPARE(game.errors, QStringList{"Cannot open file " + folder.path("wrd/40.wrd")});
}

void TestMainWindow::failedSettingsWriteIsReported_data() {
    QTest::addColumn<QString>("step");
    QTest::addRow("level choice") << "level";
    QTest::addRow("book choice") << "book";
    QTest::addRow("record at game over") << "record";
}

void TestMainWindow::failedSettingsWriteIsReported() {
    // Each write of score.ini that fails is reported, and the handler stops at the write.
    QFETCH(QString, step);
    ProgramFolder folder;
    QDir(folder.dir.path()).mkpath("score.ini"); // cannot be written
    folder.write("wrd/1.wrd", bookBytes(20, "one"));
    folder.write("wrd/12.wrd", bookBytes(5, "twelve"));
    Game game(folder);
    TForm1 &f = *game;
    const QStringList refused{"Unable to write to " + folder.path("score.ini")};
    if (step == "level") {
        f.ComboBox1->setCurrentIndex(6);
        f.ComboBox1Change();
        QCOMPARE(game.errors, refused);
        QCOMPARE(f.level, 7);
        QCOMPARE(f.Timer1->interval(), 600); // the handler stopped before the interval
    } else if (step == "book") {
        f.combobox2->setCurrentRow(12); // the list's change calls ComboBox2Change
        QCOMPARE(game.errors, refused);
        QCOMPARE(f.bookindex, 12);
        QCOMPARE(f.Label4->text(), bookTitle(12));
        QCOMPARE(f.bookpath, folder.path("wrd/12.wrd"));
        QCOMPARE(f.Edit3->text(), QStringLiteral("0"));
        QCOMPARE(f.bookwords.count(), 0); // the handler stopped before the load
    } else {
        f.Image21Click();
        for (int i = 0; i < 9; ++i)
            game.answerWrong();
        const QString done = f.Label9->text(), caption = f.Label21->text();
        f.score = 1500;
        game.answerWrong();
        QCOMPARE(game.errors, refused);
        QCOMPARE(f.bricks, 10);
        QVERIFY(!f.Timer1->isEnabled());
        QCOMPARE(f.Edit3->text(), QStringLiteral("1500")); // shown before the write
        QCOMPARE(f.bestscore, 0);
        QCOMPARE(f.Label21->text(), caption);
        QVERIFY(!f.Timer4->isEnabled()); // the game-over panel stays out of view
        QCOMPARE(f.Panel10->y(), -434);
        QCOMPARE(f.donecount, 10);
        QCOMPARE(f.Label9->text(), done); // the statistics wait for the next judgement
    }
}

void TestMainWindow::everyErrorFromAHandlerIsReported_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The program's errors say what and where; the window words them.
    QTest::addRow("the program's error") << 0 << QStringLiteral("Cannot open file x.wrd");
    QTest::addRow("a file not created") << 3 << QStringLiteral("Cannot create file /p/err.wrd");
    QTest::addRow("a position before the list")
        << 4 << QStringLiteral("List index out of bounds (-1)");
    QTest::addRow("a position past the list")
        << 5 << QStringLiteral("List index out of bounds (7)");
    QTest::addRow("a settings write") << 6 << QStringLiteral("Unable to write to /p/score.ini");
    QTest::addRow("too few entries for a round")
        << 7 << QString::fromUtf8("这个单词表里不同的单词不到四个，无法出题。");
    QTest::addRow("an error with its own text") << 8 << QStringLiteral("own text");
    QTest::addRow("a standard exception") << 1 << QStringLiteral("bad thing");
    QTest::addRow("not a standard exception") << 2 << QStringLiteral("Unknown error");
}

void TestMainWindow::everyErrorFromAHandlerIsReported() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    // The review button's refusal goes through the message seam, inside the handler.
    f.showMessage = [kind](const QString &) {
        switch (kind) {
        case 0:
            throw VelmoraError::cannotOpen("x.wrd");
        case 1:
            throw std::runtime_error("bad thing");
        case 3:
            throw VelmoraError::cannotCreate("/p/err.wrd");
        case 4:
            throw VelmoraError::indexOutOfBounds(-1);
        case 5:
            throw VelmoraError::indexOutOfBounds(7);
        case 6:
            throw VelmoraError::unableToWrite("/p/score.ini");
        case 7:
            throw VelmoraError::tooFewEntries();
        case 8:
            throw VelmoraError(QStringLiteral("own text"));
        default:
            throw 42;
        }
    };
    // Twice: the first error must not leave the handler depth behind, or the second would
    // escape the handler unreported.
    f.Image24Click();
    f.Image24Click();
    QCOMPARE(game.errors, QStringList({text, text}));
}

void TestMainWindow::idleWindowRunsNoTimer() {
    ProgramFolder folder;
    Game game(folder);
    game->show();
    QVERIFY(QTest::qWaitForWindowExposed(game.form.get()));
    // A few ticks of a timer of our own: the window's timers had as long to start.
    IntervalTimer reference(20);
    QSignalSpy referenceTicks(&reference, &IntervalTimer::timeout);
    reference.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(referenceTicks.count() >= 3, 10000);
    QCOMPARE(timersOn(*game), QStringList());
    QCOMPARE(game->focusWidget(), static_cast<QWidget *>(game->Edit4));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
