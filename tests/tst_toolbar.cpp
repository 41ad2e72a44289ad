// The toolbar and the panel buttons: frames, hover highlight, the eight actions, the settings,
// about and game-over OK buttons, and the mail links.
#include "formfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <functional>

using Probe = std::function<bool(Game &)>;
// Registering Probe as a metatype lets a std::function go into a QTest data column and come back
// out through QFETCH in mouseClickRunsTheButton.
Q_DECLARE_METATYPE(Probe)

// Counts the close events a window receives: hiding is not closing.
class CloseCounter : public QObject {
  public:
    // Only counts upward; mouseClickRunsTheButton makes a fresh counter for each row, so a value
    // of 1 there means exactly one close event during that row.
    int closes = 0;
    // Returning false passes every event, Close included, on to the window unchanged; the filter
    // only watches.
    bool eventFilter(QObject *, QEvent *event) override {
        closes += event->type() == QEvent::Close ? 1 : 0;
        return false;
    }
};
// Set by each mouseClickRunsTheButton row to that row's local counter, so the exit probe, a lambda
// without captures, can read the count.
static CloseCounter *closeCounter = nullptr;

// Each slot with a _data twin runs once per row added there, and every row builds its own
// ProgramFolder and Game, so no form state carries from one row to the next.
class TestToolbar : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void startUpFrames_data();
    void startUpFrames();
    void onlyToolbarButtonsHaveHints();
    void hoverHighlightsOneButton_data();
    void hoverHighlightsOneButton();
    void clickKeepsTheHighlight_data();
    void clickKeepsTheHighlight();
    void mouseClickRunsTheButton_data();
    void mouseClickRunsTheButton();
    void pauseButtonFollowsTheGame_data();
    void pauseButtonFollowsTheGame();
    void newGame_data();
    void newGame();
    void review_data();
    void review();
    void focusAfterClick_data();
    void focusAfterClick();
    void soundButtonToggles_data();
    void soundButtonToggles();
    void pointerOnTheToolbarPreparesTheVoice_data();
    void pointerOnTheToolbarPreparesTheVoice();
    void settingsOkRestarts_data();
    void settingsOkRestarts();
    void okSlidesOutItsOwnPanel_data();
    void okSlidesOutItsOwnPanel();
    void mailLinks_data();
    void mailLinks();
};

// Toolbar buttons by index: Image21 is entry 0 (btnframe[1]), Image28 entry 7.
static const char *const buttonNames[] = {"Image21", "Image22", "Image23", "Image24",
                                          "Image25", "Image26", "Image27", "Image28"};
// The start-up frames in buttonNames order, so index 5 holds Image26 (exit) with frame 2. In the
// hover rows a highlighted button shows its start frame plus one, e.g. 4 becomes 5 and 2 becomes
// 3.
static const QList<int> startFrames{4, 6, 8, 10, 12, 2, 16, 18};

// A missing widget aborts the whole run through qFatal, so a renamed label fails at once with its
// name instead of as a null pointer later.
static QLabel *button(TForm1 &f, const QString &name) {
    QLabel *b = f.findChild<QLabel *>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

// The frames the eight buttons show, Image21..Image28; -1 where the picture is not the frame.
static QList<int> framesShown(TForm1 &f) {
    // For each button, takes the frame number the form records as shown, then checks that the
    // label's pixmap has the same pixels as that frame's picture.
    QList<int> frames;
    for (const char *name : buttonNames) {
        QLabel *b = button(f, name);
        const int frame = f.shownFrame(b);
        // Comparing as QImage compares content, so a stale picture with the right frame number
        // recorded still turns into -1 and fails the comparison.
        const bool drawn = b->pixmap().toImage() == f.buttonPicture(frame).toImage();
        frames << (drawn ? frame : -1);
    }
    return frames;
}

// Takes the list by value so the shared startFrames stays intact; withFrame(startFrames, 0, 5)
// gives {5, 6, 8, 10, 12, 2, 16, 18}.
static QList<int> withFrame(QList<int> frames, int index, int frame) {
    frames[index] = frame;
    return frames;
}

// The book must be on disk before the click, since the new-game handler reads wrd/1.wrd (newGame
// shows it reloads that file); n defaults to 20 entries.
static void startBook(Game &game, const ProgramFolder &folder, int n = 20) {
    folder.write("wrd/1.wrd", bookBytes(n));
    game->Image21Click();
}

// Runs the slide timer's handler by hand instead of waiting for it, stopping once the handler
// turns Timer4 off; the cap of 40 ticks keeps a slide that never ends from looping forever. Panels
// end at y 1 when in and -434 when out.
static void finishSlide(TForm1 &f) {
    for (int i = 0; i < 40 && f.Timer4->isEnabled(); ++i)
        f.Timer4Timer();
}

// QTest's real mouse and key events, and focusWidget checks, need the form shown and active.
static void showActive(TForm1 &f) {
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

// A click by name on a toolbar button or the settings OK, through its handler.
static void click(TForm1 &f, const QString &name) {
    // Button1 is the settings OK push button, which has its own handler outside the image table.
    if (name == "Button1")
        return f.Button1Click();
    using Click = void (TForm1::*)();
    // Indexed by the number after "Image" minus 21: "Image24" gives mid(5) = "24", so entry 3,
    // Image24Click.
    const Click clicks[] = {&TForm1::Image21Click, &TForm1::Image22Click, &TForm1::Image23Click,
                            &TForm1::Image24Click, &TForm1::Image25Click, &TForm1::Image26Click,
                            &TForm1::Image27Click, &TForm1::Image28Click};
    (f.*clicks[name.mid(5).toInt() - 21])();
}

void TestToolbar::initTestCase() {
    // The exit button closes the window; the test runner goes on regardless.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Each row gives a button's object name, its start-up frame and its tooltip text.
void TestToolbar::startUpFrames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("hint");
    // In the strip's order, top to bottom.
    QTest::addRow("new game") << "Image21" << 4 << "开始新游戏";
    QTest::addRow("pause") << "Image22" << 6 << "暂停";
    QTest::addRow("restart") << "Image23" << 8 << "重新开始";
    QTest::addRow("review") << "Image24" << 10 << "复习";
    QTest::addRow("sound") << "Image25" << 12 << "静音";
    QTest::addRow("settings") << "Image27" << 16 << "游戏设置";
    QTest::addRow("about") << "Image28" << 18 << "关于";
    QTest::addRow("exit") << "Image26" << 2 << "退出游戏";
}

void TestToolbar::startUpFrames() {
    QFETCH(QString, name);
    QFETCH(int, frame);
    QFETCH(QString, hint);
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    QLabel *b = button(f, name);
    // btnframe is indexed by the button's number minus 20: "Image27" gives slot 7, which must hold
    // 16.
    QCOMPARE(f.btnframe[size_t(name.mid(5).toInt() - 20)], frame);
    // Every row also checks the whole strip, so any button with a wrong start frame fails each
    // row.
    QCOMPARE(framesShown(f), startFrames);
    QCOMPARE(f.shownFrame(b), frame);
    QCOMPARE(b->toolTip(), hint);
    QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(b->parentWidget(), static_cast<QWidget *>(f.Panel2));
    QCOMPARE(b->size(), QSize(40, 40));
    // No button is highlighted before the pointer arrives.
    QVERIFY(!f.hoverimage);
}

void TestToolbar::onlyToolbarButtonsHaveHints() {
    ProgramFolder folder;
    Game game(folder);
    QStringList withHints;
    // Walks every descendant widget; only the eight toolbar labels may carry a tooltip.
    for (const QWidget *w : game->findChildren<QWidget *>())
        if (!w->toolTip().isEmpty())
            withHints << w->objectName();
    // Sorting makes the result independent of the order findChildren returns.
    withHints.sort();
    QCOMPARE(withHints, (QStringList{"Image21", "Image22", "Image23", "Image24", "Image25",
                                     "Image26", "Image27", "Image28"}));
}

// One pointer action: "ImageNN" moves over a button, "Panel2" over the strip's background,
// "click" clicks the button last moved over. With `events`, real mouse events go through the
// window; otherwise the handlers are called directly. `step` varies the position, since a
// move to the spot the pointer is already on is no move.
static void act(TForm1 &f, bool events, const QString &action, int step, QLabel *&last) {
    // Consecutive steps always differ in x, because step % 7 changes by one each time: step 0
    // gives (0,0), step 1 (1,1), step 5 (5,0), step 7 (0,2).
    const QPoint offset(step % 7, step % 5);
    if (action == "Panel2") {
        if (events)
            QTest::mouseMove(f.Panel2, QPoint(2, 2) + offset);
        else
            f.Panel2MouseMove();
    } else if (action == "click") {
        // A "click" uses last, so in the action lists it always follows a move over a button.
        if (events)
            QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(10, 10) + offset);
        else
            click(f, last->objectName());
    } else {
        // last keeps the latest button moved over; clickKeepsTheHighlight compares it with
        // hoverimage at the end.
        last = button(f, action);
        if (events)
            QTest::mouseMove(last, QPoint(10, 10) + offset);
        else
            f.Image21MouseMove(last);
    }
}

// Every row runs twice, through the handlers and through real mouse events, and must give the same
// result. The frames column is the whole strip: only the last button moved over shows start frame
// plus one, and a move onto Panel2 restores every start frame and clears the hover.
void TestToolbar::hoverHighlightsOneButton_data() {
    QTest::addColumn<bool>("events");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QString>("hover");
    for (bool events : {false, true}) {
        const char *how = events ? "mouse" : "handlers";
        QTest::addRow("%s: over new game", how)
            << events << QStringList{"Image21"} << withFrame(startFrames, 0, 5) << "Image21";
        QTest::addRow("%s: new game, then pause", how)
            << events << QStringList{"Image21", "Image22"} << withFrame(startFrames, 1, 7)
            << "Image22";
        QTest::addRow("%s: the same button twice", how)
            << events << QStringList{"Image25", "Image25"} << withFrame(startFrames, 4, 13)
            << "Image25";
        // The last button wins: each earlier highlight is undone, so only index 5, Image26,
        // differs with frame 3.
        QTest::addRow("%s: down the whole strip", how)
            << events << QStringList{"Image21", "Image22", "Image23", "Image24",
                                     "Image25", "Image27", "Image28", "Image26"}
            << withFrame(startFrames, 5, 3) << "Image26";
        QTest::addRow("%s: over and off", how)
            << events << QStringList{"Image24", "Panel2"} << startFrames << "";
        QTest::addRow("%s: off, then over", how)
            << events << QStringList{"Image27", "Panel2", "Image28"}
            << withFrame(startFrames, 7, 19) << "Image28";
        QTest::addRow("%s: strip only", how)
            << events << QStringList{"Panel2"} << startFrames << "";
    }
}

void TestToolbar::hoverHighlightsOneButton() {
    QFETCH(bool, events);
    QFETCH(QStringList, moves);
    QFETCH(QList<int>, frames);
    QFETCH(QString, hover);
    ProgramFolder folder;
    Game game(folder);
    // Handler rows need no window on screen; event rows need an active one for QTest::mouseMove.
    if (events)
        showActive(*game);
    QLabel *last = nullptr;
    for (int i = 0; i < moves.size(); ++i)
        act(*game, events, moves[i], i, last);
    QCOMPARE(framesShown(*game), frames);
    // A null hoverimage maps to an empty name, matching the rows that expect no highlight.
    QCOMPARE(game->hoverimage ? game->hoverimage->objectName() : QString(), hover);
}

// Lists the watched button's frame after each action. A click shows the button's new plain frame;
// another move over the same button leaves it plain, and only coming back from Panel2 or another
// button adds the one again: restart reads 9, 8, 8, 8, 9, and pause goes 7 to its paused frame 0,
// then 1 when highlighted.
void TestToolbar::clickKeepsTheHighlight_data() {
    QTest::addColumn<bool>("events");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("watched");
    QTest::addColumn<QList<int>>("frames"); // the watched button's frame after each action
    for (bool events : {false, true}) {
        const char *how = events ? "mouse" : "handlers";
        QTest::addRow("%s: restart under the pointer", how)
            << events << QStringList{"Image23", "click", "Image23", "Panel2", "Image23"}
            << "Image23" << QList<int>{9, 8, 8, 8, 9};
        QTest::addRow("%s: pause and continue under the pointer", how)
            << events << QStringList{"Image22", "click",   "Image22", "Panel2", "Image22",
                                     "click",   "Image22", "Panel2",  "Image22"}
            << "Image22" << QList<int>{7, 0, 0, 0, 1, 6, 6, 6, 7};
        // Sound goes 13 highlighted, 14 muted plain, still 14 after moving to Image24, 15 on
        // return, and 12 after the second click turns sound back on.
        QTest::addRow("%s: sound under the pointer", how)
            << events << QStringList{"Image25", "click", "Image24", "Image25", "click"} << "Image25"
            << QList<int>{13, 14, 14, 15, 12};
    }
}

void TestToolbar::clickKeepsTheHighlight() {
    QFETCH(bool, events);
    QFETCH(QStringList, actions);
    QFETCH(QString, watched);
    QFETCH(QList<int>, frames);
    ProgramFolder folder;
    Game game(folder);
    // A round must be running so pause and restart have a game to act on.
    startBook(game, folder);
    if (events)
        showActive(*game);
    QLabel *b = button(*game, watched);
    QLabel *last = nullptr;
    QList<int> seen;
    for (int i = 0; i < actions.size(); ++i) {
        act(*game, events, actions[i], i, last);
        seen << game->shownFrame(b);
    }
    QCOMPARE(seen, frames);
    QCOMPARE(game->hoverimage, last); // a click never drops the highlight's owner
    // The fixture collects error reports in game.errors; none may appear during these clicks.
    QCOMPARE(game.errors, QStringList());
}

// Each probe checks a visible effect of one button's handler, and must be false before the left
// click and true after.
void TestToolbar::mouseClickRunsTheButton_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Probe>("done");
    QTest::addRow("new game") << "Image21"
                              << Probe([](Game &g) { return g->choices.count() == 4; });
    QTest::addRow("pause") << "Image22" << Probe([](Game &g) {
        // Paused: the pause button's slot holds 0 and the fall timer is stopped.
        return g->btnframe[2] == 0 && !g->Timer1->isEnabled();
    });
    // The test sets the score to 500 first, so a zero shows that restart ran.
    QTest::addRow("restart") << "Image23" << Probe([](Game &g) { return g->score == 0; });
    // With no wrong words saved, review answers with a single message instead of starting.
    QTest::addRow("review") << "Image24" << Probe([](Game &g) { return g.messages.size() == 1; });
    QTest::addRow("sound") << "Image25" << Probe([](Game &g) { return !g->soundon; });
    QTest::addRow("exit") << "Image26" << Probe([](Game &g) {
        // Exit hides the form and delivers exactly one close event to it.
        return !g->isVisible() && closeCounter->closes == 1;
    });
    QTest::addRow("settings") << "Image27" << Probe([](Game &g) {
        // Settings and about start sliding in their own panels on Timer4.
        return g->slidein && g->slidepanel == g->Panel8 && g->Timer4->isEnabled();
    });
    QTest::addRow("about") << "Image28" << Probe([](Game &g) {
        return g->slidein && g->slidepanel == g->Panel9 && g->Timer4->isEnabled();
    });
}

void TestToolbar::mouseClickRunsTheButton() {
    QFETCH(QString, name);
    QFETCH(Probe, done);
    ProgramFolder folder;
    // The book is written before the form is built, unlike startBook, and no round is started.
    folder.write("wrd/1.wrd", bookBytes(20));
    Game game(folder);
    TForm1 &f = *game;
    f.score = 500;
    f.Image22Click(); // paused before any game, so the pause button's click is seen
    // The second click resumes, so the pause slot is no longer 0 and the left click in the pause
    // row can set it to 0 again.
    f.Image22Click();
    // Turned on by hand so the pause probe's check that it stops cannot already be true before the
    // left click.
    f.Timer1->setEnabled(true);
    CloseCounter counter;
    closeCounter = &counter;
    f.installEventFilter(&counter);
    showActive(f);
    QLabel *b = button(f, name);
    // A right click must leave every probe false and the window still visible.
    QTest::mouseClick(b, Qt::RightButton);
    QVERIFY(!done(game)); // only the left button clicks
    QVERIFY(f.isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(done(game));
    // After the handler runs, the picture on the clicked button must match the frame recorded in
    // its slot.
    const int index = name.mid(5).toInt() - 20;
    QCOMPARE(f.shownFrame(b), f.btnframe[size_t(index)]);
}

// shown is the frame on screen, frame the one recorded in btnframe[2], hint the tooltip and
// falling whether Timer1 runs. The two frames can differ: after settings alone the picture stays 6
// while the slot holds 0.
void TestToolbar::pauseButtonFollowsTheGame_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("falling");
    const QString pause = QString::fromUtf8("暂停"), resume = QString::fromUtf8("继续");
    QTest::addRow("pause") << QStringList{"Image22"} << 0 << 0 << resume << false;
    QTest::addRow("pause, continue")
        << QStringList{"Image22", "Image22"} << 6 << 6 << pause << true;
    QTest::addRow("pause, new game")
        << QStringList{"Image22", "Image21"} << 0 << 0 << resume << true;
    QTest::addRow("pause, new game, pause button")
        << QStringList{"Image22", "Image21", "Image22"} << 6 << 6 << pause << true;
    QTest::addRow("pause, restart")
        << QStringList{"Image22", "Image23"} << 6 << 6 << resume << true;
    QTest::addRow("pause, restart, pause button")
        << QStringList{"Image22", "Image23", "Image22"} << 0 << 0 << resume << false;
    QTest::addRow("settings") << QStringList{"Image27"} << 6 << 0 << pause << false;
    QTest::addRow("settings, OK") << QStringList{"Image27", "Button1"} << 6 << 6 << pause << true;
    QTest::addRow("settings, pause button")
        << QStringList{"Image27", "Image22"} << 6 << 6 << pause << true;
    QTest::addRow("pause, settings")
        << QStringList{"Image22", "Image27"} << 0 << 0 << resume << false;
    QTest::addRow("pause, settings, OK")
        << QStringList{"Image22", "Image27", "Button1"} << 6 << 6 << resume << true;
    QTest::addRow("about") << QStringList{"Image28"} << 6 << 6 << pause << true;
    QTest::addRow("review") << QStringList{"Image24"} << 6 << 6 << pause << true;
}

void TestToolbar::pauseButtonFollowsTheGame() {
    QFETCH(QStringList, clicks);
    QFETCH(int, shown);
    QFETCH(int, frame);
    QFETCH(QString, hint);
    QFETCH(bool, falling);
    ProgramFolder folder;
    // Four entries in wrd/err.wrd are enough for the review row to start a review rather than
    // refuse, as focusAfterClick shows with four versus three.
    folder.write("wrd/err.wrd", bookBytes(4, "e"));
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    for (const QString &c : clicks)
        click(f, c);
    QCOMPARE(f.shownFrame(f.Image22), shown);
    QCOMPARE(f.btnframe[2], frame);
    QCOMPARE(f.Image22->toolTip(), hint);
    QCOMPARE(f.Timer1->isEnabled(), falling);
    // Whatever the sequence, four choices remain on offer.
    QCOMPARE(f.choices.count(), 4);
    // A running fall moves the word down a row a tick.
    if (falling) {
        // One tick of the fall timer moves the word label down by its own height.
        const int top = f.wordlabel->y();
        f.Timer1Timer();
        QCOMPARE(f.wordlabel->y(), top + f.wordlabel->height());
    }
    QCOMPARE(game.errors, QStringList());
}

// wrongs is how many wrong answers are given, one brick each. Fewer than ten bricks make a new
// game reload wrd/1.wrd and keep score, streak and combo; ten bricks keep the words already loaded
// and reset score and bricks.
void TestToolbar::newGame_data() {
    QTest::addColumn<int>("wrongs");
    QTest::addColumn<int>("reviewAfter"); // the review button before this wrong answer, or -1
    QTest::addColumn<bool>("reload");
    QTest::addColumn<int>("bricks");
    QTest::addColumn<int>("score");
    QTest::addRow("empty stack reloads the book") << 0 << -1 << true << 0 << 777;
    QTest::addRow("three bricks reload the book") << 3 << -1 << true << 3 << 777;
    QTest::addRow("six bricks in review reload the book") << 6 << 4 << true << 6 << 777;
    QTest::addRow("ten bricks restart from the loaded words") << 10 << -1 << false << 0 << 0;
    QTest::addRow("ten bricks in review keep the review copy") << 10 << 5 << false << 0 << 0;
}

void TestToolbar::newGame() {
    QFETCH(int, wrongs);
    QFETCH(int, reviewAfter);
    QFETCH(bool, reload);
    QFETCH(int, bricks);
    QFETCH(int, score);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    for (int i = 0; i < wrongs; ++i) {
        // Review is clicked just before wrong answer number reviewAfter; -1 never matches, so
        // those rows never review.
        if (i == reviewAfter)
            f.Image24Click();
        game.answerWrong();
    }
    QCOMPARE(f.bricks, wrongs);
    // Values no start-up would give, so it shows which ones the new game keeps and which it
    // resets.
    f.score = 777;
    f.streak = 2;
    f.combo = 5;
    // The loaded words are saved and the book rewritten with "fresh" entries, so the comparison
    // below tells a reload from a reuse.
    const QByteArray loaded = f.bookwords.serialize();
    folder.write("wrd/1.wrd", bookBytes(20, "fresh"));
    f.Image21Click();
    QCOMPARE(f.bricks, bricks);
    QCOMPARE(f.score, score);
    QCOMPARE(f.bookwords.serialize(), reload ? bookBytes(20, "fresh") : loaded);
    if (reload) {
        QCOMPARE(f.streak, 2);
        QCOMPARE(f.combo, 5);
    } else {
        // The restart path puts Panel1 back at 360 and the score field at "0", as
        // settingsOkRestarts also checks.
        QCOMPARE(f.Panel1->y(), 360);
        QCOMPARE(f.Edit2->text(), QStringLiteral("0"));
    }
    QVERIFY(f.Timer1->isEnabled());
    QCOMPARE(f.wordlabel->y(), 0);
    // Every choice must come from the words now in use.
    for (int i = 0; i < 4; ++i)
        QVERIFY(f.bookwords.find(f.choices.get(i)) >= 0);
    // After a new game the pause and new-game buttons show their plain start frames.
    QCOMPARE(f.shownFrame(f.Image22), 6);
    QCOMPARE(f.shownFrame(f.Image21), 4);
    QCOMPARE(game.errors, QStringList());
}

void TestToolbar::review_data() {
    QTest::addColumn<int>("errCount");
    QTest::addColumn<bool>("fullStack");
    QTest::addRow("three wrong words") << 3 << false;
    QTest::addRow("three wrong words on a full stack") << 3 << true;
    QTest::addRow("four wrong words") << 4 << false;
    QTest::addRow("four wrong words on a full stack") << 4 << true;
}

void TestToolbar::review() {
    QFETCH(int, errCount);
    QFETCH(bool, fullStack);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    // Ten wrong answers fill the brick stack before review is asked for.
    if (fullStack)
        for (int i = 0; i < 10; ++i)
            game.answerWrong();
    WordList wrong;
    for (const QByteArray &e : splitLines(bookBytes(errCount, "e")))
        wrong.append(e);
    // The saved wrong words are replaced by a known list of errCount entries prefixed "e".
    f.errwords.clear();
    f.errwords.appendAll(wrong);
    // Snapshots taken so a refused review can be shown to change nothing.
    const QByteArray book = f.bookwords.serialize();
    const QByteArray round = f.choices.serialize();
    const bool falling = f.Timer1->isEnabled();
    f.Image24Click();
    QCOMPARE(f.shownFrame(f.Image24), 10);
    // Fewer than four wrong words: review only shows its message and leaves book, round, timer and
    // bricks as they were.
    if (errCount < 4) {
        QCOMPARE(game.messages, QStringList{QString::fromUtf8("不够四个错,不用复习了")});
        QCOMPARE(f.bookwords.serialize(), book);
        QCOMPARE(f.choices.serialize(), round);
        QCOMPARE(f.Timer1->isEnabled(), falling);
        QCOMPARE(f.bricks, fullStack ? 10 : 0);
        return;
    }
    QCOMPARE(game.messages, QStringList());
    // With four or more, the wrong words become the book, and bricks and score are reset.
    QCOMPARE(f.bookwords.serialize(), wrong.serialize());
    QCOMPARE(f.bricks, 0);
    QCOMPARE(f.score, 0);
    QVERIFY(f.Timer1->isEnabled());
    // Every round draws only the four wrong words, in every column.
    for (int r = 0; r < 30; ++r) {
        for (int i = 0; i < 4; ++i)
            QVERIFY(wrong.find(f.choices.get(i)) >= 0);
        game.answerRight();
    }
    QCOMPARE(f.bookwords.serialize(), wrong.serialize()); // a copy: the list emptied, not it
    // After these rounds the saved wrong-word list is empty, while the book keeps its copy.
    QCOMPARE(f.errwords.count(), 0);
    QCOMPARE(game.errors, QStringList());
}

void TestToolbar::focusAfterClick_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("errCount");
    QTest::addColumn<bool>("toGame");
    QTest::addRow("new game") << "Image21" << 0 << true;
    QTest::addRow("pause") << "Image22" << 0 << true;
    QTest::addRow("restart") << "Image23" << 0 << true;
    QTest::addRow("review of four") << "Image24" << 4 << true;
    QTest::addRow("review refused") << "Image24" << 3 << false;
    QTest::addRow("sound") << "Image25" << 0 << true;
    QTest::addRow("settings") << "Image27" << 0 << false;
    QTest::addRow("about") << "Image28" << 0 << false;
}

void TestToolbar::focusAfterClick() {
    QFETCH(QString, name);
    QFETCH(int, errCount);
    QFETCH(bool, toGame);
    ProgramFolder folder;
    // errCount entries in wrd/err.wrd decide whether review starts (four) or is refused (three).
    folder.write("wrd/err.wrd", bookBytes(errCount, "e"));
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    showActive(f);
    // Focus is put on Edit2 first, so a move to Edit4 can be seen.
    f.Edit2->setFocus();
    QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.Edit2));
    click(f, name);
    // Handlers that return to play give Edit4 the focus; settings, about and a refused review
    // leave it on Edit2.
    QCOMPARE(f.focusWidget(), toGame ? static_cast<QWidget *>(f.Edit4) : f.Edit2);
}

// The frame alternates between 12 with sound on and 14 muted; the hint is the same at start-up and
// after odd counts, and changes after two and four clicks.
void TestToolbar::soundButtonToggles_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("hint");
    QTest::addRow("start-up") << 0 << 12 << true << "静音";
    QTest::addRow("one click") << 1 << 14 << false << "静音";
    QTest::addRow("two clicks") << 2 << 12 << true << "发声";
    QTest::addRow("three clicks") << 3 << 14 << false << "静音";
    QTest::addRow("four clicks") << 4 << 12 << true << "发声";
}

void TestToolbar::soundButtonToggles() {
    QFETCH(int, clicks);
    QFETCH(int, frame);
    QFETCH(bool, sound);
    QFETCH(QString, hint);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    for (int i = 0; i < clicks; ++i)
        f.Image25Click();
    QCOMPARE(f.btnframe[5], frame);
    QCOMPARE(f.shownFrame(f.Image25), frame);
    QCOMPARE(f.soundon, sound);
    QCOMPARE(f.Image25->toolTip(), hint);
    // The recorded voice calls are cleared so only the next word's speech is counted.
    game.voice.calls.clear();
    f.newwrd();
    // newwrd speaks the new word once when sound is on and not at all when muted.
    QCOMPARE(game.voice.calls.size(), sound ? 1 : 0); // the new word is spoken or not
}

void TestToolbar::pointerOnTheToolbarPreparesTheVoice_data() {
    QTest::addColumn<bool>("speech");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("speech and sound on") << true << true << true;
    QTest::newRow("sound off") << true << false << false;
    QTest::newRow("no speech engine") << false << true << false;
}

// The voice is built on its first use; the pointer on the toolbar, heading for a game, asks
// for it early, unless no word would be spoken.
void TestToolbar::pointerOnTheToolbarPreparesTheVoice() {
    QFETCH(bool, speech);
    QFETCH(bool, sound);
    QFETCH(bool, prepared);
    ProgramFolder folder;
    Game game(folder);
    if (!speech) {
        // make rebuilds the form with voice creation failing, so speechok comes out false.
        game.voice.failCreate = true;
        game.make(folder);
    }
    TForm1 &f = *game;
    if (!sound)
        f.Image25Click();
    QCOMPARE(f.soundon, sound);
    QCOMPARE(f.speechok, speech);
    QVERIFY(!game.voice.calls.contains("prepare")); // nothing before the pointer comes
    // Both a real mouse move and a direct handler call go over Image21; prepare must then be
    // recorded exactly when speech and sound are both on.
    QTest::mouseMove(button(f, "Image21"), QPoint(10, 10));
    f.Image21MouseMove(button(f, "Image21"));
    QCOMPARE(game.voice.calls.contains("prepare"), prepared);
}

void TestToolbar::settingsOkRestarts_data() {
    QTest::addColumn<bool>("playing");
    // Row 5 of combobox2 picks the book written as wrd/5.wrd, whose entries begin "[W]five"; the
    // entries of startBook's wrd/1.wrd begin "[W]w".
    QTest::addColumn<int>("book");          // chosen in the settings, or -1
    QTest::addColumn<QByteArray>("prefix"); // of the next round's words, empty for no round
    QTest::addRow("first start, nothing loaded") << false << -1 << QByteArray();
    QTest::addRow("first start, a book chosen") << false << 5 << QByteArray("[W]five");
    QTest::addRow("during a game, nothing changed") << true << -1 << QByteArray("[W]w");
    QTest::addRow("during a game, another book") << true << 5 << QByteArray("[W]five");
}

void TestToolbar::settingsOkRestarts() {
    QFETCH(bool, playing);
    QFETCH(int, book);
    QFETCH(QByteArray, prefix);
    ProgramFolder folder;
    folder.write("wrd/5.wrd", bookBytes(8, "five"));
    Game game(folder);
    TForm1 &f = *game;
    if (playing) {
        startBook(game, folder);
        // Three wrong answers and one right leave bricks and a positive score, so OK's reset is
        // visible.
        for (int i = 0; i < 3; ++i)
            game.answerWrong();
        game.answerRight();
        QVERIFY(f.score > 0);
    }
    f.Image27Click();
    finishSlide(f);
    // The settings panel is fully in at y 1 before OK is pressed.
    QCOMPARE(f.Panel8->y(), 1);
    if (book >= 0)
        f.combobox2->setCurrentRow(book);
    f.Button1Click();
    // OK starts sliding Panel8 back out on Timer4.
    QVERIFY(!f.slidein);
    QCOMPARE(f.slidepanel, static_cast<QWidget *>(f.Panel8));
    QVERIFY(f.Timer4->isEnabled());
    finishSlide(f);
    // Fully out at y -434.
    QCOMPARE(f.Panel8->y(), -434);
    QCOMPARE(f.score, 0);
    QCOMPARE(f.Edit2->text(), QStringLiteral("0"));
    QCOMPARE(f.bricks, 0);
    QCOMPARE(f.Panel1->y(), 360);
    QCOMPARE(f.btnframe[2], 6);
    QCOMPARE(f.shownFrame(f.Image22), 6);
    // The fall restarts only when there is a round to play; first start with no book chosen leaves
    // no choices.
    QCOMPARE(f.Timer1->isEnabled(), !prefix.isEmpty());
    if (prefix.isEmpty()) {
        QCOMPARE(f.choices.count(), 0);
    } else {
        QCOMPARE(f.wordlabel->y(), 0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(f.choices.get(i).startsWith(prefix));
    }
    QCOMPARE(game.errors, QStringList());
}

void TestToolbar::okSlidesOutItsOwnPanel_data() {
    QTest::addColumn<QString>("ok");
    QTest::addRow("about OK") << "Button2";
    QTest::addRow("game-over OK") << "Button3";
}

void TestToolbar::okSlidesOutItsOwnPanel() {
    QFETCH(QString, ok);
    ProgramFolder folder;
    Game game(folder);
    startBook(game, folder);
    TForm1 &f = *game;
    // Each OK button belongs to its own panel: Button2 to Panel9 (about), Button3 to Panel10 (game
    // over).
    QFrame *panel = ok == "Button2" ? f.Panel9 : f.Panel10;
    auto *b = f.findChild<QPushButton *>(ok);
    if (ok == "Button2")
        f.Image28Click();
    else
        f.gameover();
    // The panel is slid fully in at y 1 before its OK is clicked.
    finishSlide(f);
    QCOMPARE(panel->y(), 1);
    showActive(f);
    // A real left click goes through the push button's clicked signal.
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(!f.slidein);
    QCOMPARE(f.slidepanel, static_cast<QWidget *>(panel));
    finishSlide(f);
    QCOMPARE(panel->y(), -434);
    QVERIFY(!f.Timer4->isEnabled());
    // Focus stays on the OK button after the panel leaves.
    QCOMPARE(f.focusWidget(), static_cast<QWidget *>(b));
    // Arrow keys to the focused push button do not steer the word.
    QTest::keyClick(b, Qt::Key_Right);
    // The word stays in column 0 at x 1, so the key press never reached the steering code.
    QCOMPARE(f.wordcol, 0);
    QCOMPARE(f.wordlabel->x(), 1);
}

void TestToolbar::mailLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("other");
    QTest::addRow("first author") << "Label18" << TForm1::firstAuthorMail << "Label19";
    QTest::addRow("second author") << "Label19" << TForm1::secondAuthorMail << "Label18";
}

void TestToolbar::mailLinks() {
    QFETCH(QString, link);
    QFETCH(QString, address);
    QFETCH(QString, other);
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.Image28Click();
    finishSlide(f);
    showActive(f);
    QLabel *l = f.findChild<QLabel *>(link);
    QLabel *o = f.findChild<QLabel *>(other);
    // Links start blue and turn purple once clicked.
    const QColor blue(0, 0, 255), purple(128, 0, 128);
    QCOMPARE(l->palette().color(QPalette::WindowText), blue);
    QTest::mouseClick(l, Qt::LeftButton);
    // The fixture records each mail request; one click gives one entry with that link's address.
    QCOMPARE(game.mails, QStringList{address});
    QCOMPARE(l->palette().color(QPalette::WindowText), purple);
    // Clicking one link leaves the other blue.
    QCOMPARE(o->palette().color(QPalette::WindowText), blue);
    QTest::mouseClick(l, Qt::LeftButton);
    QCOMPARE(game.mails, (QStringList{address, address}));
    QCOMPARE(l->palette().color(QPalette::WindowText), purple); // stays purple
}

// QTEST_MAIN creates the QApplication and runs every private slot in declaration order; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
