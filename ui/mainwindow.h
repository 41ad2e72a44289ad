#pragma once
// TForm1: the game's one window. It owns every control, the whole game state, the four word
// lists and the score file; its methods carry the game's steps and are implemented in the file
// of their concern, named above each group below. The steps read fields, ask the rules in
// game/ and write fields and controls.

#include "folders.h"
#include "game/field.h"
#include "ownbooks.h"
#include "game/playreport.h"
#include "game/round.h"
#include "game/rules.h"
#include "scorefile.h"
#include "voice.h"
#include "wordlist.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>

class IntervalTimer;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

/// A brick of the stack: shows a missed word and its meaning and keeps the whole entry
/// (brick.h).
class Brick;

/// Frames of the toolbar's image strip; a hovered button shows the frame after its own.
namespace frames {
constexpr qint32 exitGame = 2, newGame = 4, restart = 8, review = 10, settings = 16, about = 18;
/// The pause button: "continue" while paused, "pause" while a game may run.
constexpr qint32 continueGame = 0, pauseGame = 6;
/// The sound button: words spoken, or muted.
constexpr qint32 soundOn = 12, soundOff = 14;
/// Each button's frame at start-up, by button index 1..8 (entry 0 unused).
constexpr std::array<qint32, 9> initial = {0,       newGame,  pauseGame, restart, review,
                                           soundOn, exitGame, settings,  about};
} // namespace frames

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    /// `programDir` holds wrd/ and score.ini; `voice` may be null (no speech) and must outlive
    /// the window. `report` replaces the error report's message box from start-up on.
    explicit TForm1(const QString &programDir, Voice *voice = nullptr, QWidget *parent = nullptr,
                    std::function<void(const QString &)> report = {});
    /// The same with the books in `folders.books` and the player's files in `folders.player`.
    TForm1(const Folders &folders, Voice *voice, QWidget *parent = nullptr,
           std::function<void(const QString &)> report = {});
    ~TForm1() override;

    // --- Seams for tests: error report, the game's own message box, opening a mail address.
    std::function<void(const QString &)> reportError;
    std::function<void(const QString &)> showMessage;
    std::function<void(const QString &)> openMailTo;
    /// Fixes the random source: rounds no longer reseed from the clock.
    void seedRandom(quint32 seed);
    /// Hears of every game, round and judgement from now on (null: nobody); must outlive the
    /// window or be unset first.
    void setPlayListener(play::Listener *listener) { m_playListener = listener; }
    /// Chooses the asked word of review rounds (null: drawn as always); must outlive the
    /// window or be unset first.
    void setReviewPicker(play::ReviewPicker *picker) { m_reviewPicker = picker; }

    // --- Controls (mainwindow.cpp), in creation order, which is the stacking order.
    QLineEdit *Edit4; ///< focus sink, hidden under the play field
    QFrame *Panel3;   ///< play field
    QFrame *panel6;   ///< banner
    QFrame *Panel7;   ///< left strip
    QFrame *Panel2;   ///< toolbar strip
    QFrame *Panel4;   ///< top bar
    QFrame *Panel8;   ///< settings panel
    QFrame *Panel9;   ///< about panel
    QFrame *Panel10;  ///< game-over panel
    QLabel *Label4, *Label2, *Label3;
    QLineEdit *Edit2, *Edit3;                   ///< score box, record box
    QLabel *Label11;                            ///< meaning preview
    QLabel *Label7, *Label8, *Label9, *Label10; ///< statistics lines
    QFrame *Panel5;                             ///< danger line
    QFrame *Panel1;                             ///< answer bar
    QLabel *Image1, *Image2;                    ///< banner gradient and title
    QGroupBox *GroupBox1;
    QLabel *Label1, *Label5, *Label6;
    QListWidget *combobox2; ///< book list
    QFrame *Bevel1, *Bevel2, *Bevel3;
    QComboBox *ComboBox1; ///< level list
    QSlider *TrackBar1;
    QPushButton *Button1, *Button2, *Button3;
    QGroupBox *GroupBox2, *GroupBox3;
    QLabel *Label17, *Label13, *Label20, *Label14, *Label15, *Label16, *Label18, *Label19;
    QLabel *Label21; ///< game-over caption
    QLabel *Image21, *Image22, *Image23, *Image24, *Image25, *Image26, *Image27, *Image28;
    /// The four interval timers: fall, warning blink, clue blink, panel slide.
    IntervalTimer *Timer1, *Timer2, *Timer3, *Timer4;

    // --- Labels and bricks made at run time (state.cpp, bricks.cpp).
    /// The falling word; a round start puts it at the top, each fall tick one row down.
    QLabel *wordlabel = nullptr;
    /// The meanings on the answer bar, by column; a round start fills them.
    std::array<QLabel *, rules::columns> answerlabels{};
    /// The stack, slot 0 the bottom brick; laybrick fills slot `bricks`, decline and replay
    /// destroy bricks.
    std::array<QPointer<Brick>, rules::brickSlots> brickpanels{};

    // --- Game state (state.cpp): every field zero, false or empty until FormCreate.
    /// Right answers since start-up; answerright adds 1.
    qint32 rightcount = 0;
    /// Words judged since start-up; check adds 1.
    qint32 donecount = 0;
    /// Milliseconds per speed step of the fall; set once at start-up.
    qint32 speedunit = 0;
    /// Pixels an overlay panel moves per slide tick; set once at start-up.
    qint32 slidestep = 0;
    /// The current book, 0..78; read from score.ini, changed by the book choice.
    qint32 bookindex = 0;
    /// The current score; answerright adds the points, replay sets 0.
    qint32 score = 0;
    /// The current book's record; read with the book, raised by gameover.
    qint32 bestscore = 0;
    /// The column of the right meaning, 0..3; each round start draws it.
    qint32 rightcol = 0;
    /// The column the word is over, 0..3; a round start sets 0, Left and Right step it.
    qint32 wordcol = 0;
    /// Bricks in the stack; laybrick adds 1, decline takes 1, replay sets 0.
    qint32 bricks = 0;
    /// Right answers in a row since the last wrong answer or brick taken back: counts toward
    /// taking a brick back. answerright adds 1; answerwrong and decline set 0.
    qint32 streak = 0;
    /// Right answers in a row since the last wrong answer: the score multiplier, which a brick
    /// taken back leaves alone. answerright adds 1; answerwrong sets 0.
    qint32 combo = 0;
    /// The speed level, 1..9; read from score.ini, changed by the level choice.
    qint32 level = 0;
    /// Rows the word falls through on an empty stack; set once at start-up.
    qint32 rows = 0;
    /// Bricks that end a game; set once at start-up.
    qint32 maxbricks = 0;
    /// Whether `slidepanel` slides in (true) or out; set with it before option.
    bool slidein = false;
    /// Whether words are spoken; the sound button toggles it.
    bool soundon = false;
    /// Whether the clue was asked for in this round; Up sets it, a round start clears it.
    bool clueused = false;
    /// Whether the voice was set up at start-up; never changed after.
    bool speechok = false;
    /// score.ini: settings and records, each written when it changes.
    std::unique_ptr<ScoreFile> scoreini;
    /// The current book's file; the book choice sets it, a new game loads it.
    QString bookpath;
    /// The words rounds are drawn from: a loaded book, or a copy of the review list.
    WordList bookwords;
    /// The round's four entries by column; each round start draws them.
    WordList choices;
    /// The review list: a wrong answer adds the word, a right one takes it out.
    WordList errwords;
    /// The mastered list: a right answer adds the word, a wrong one takes it out.
    WordList rightwords;
    /// The frame each toolbar button shows, by button index 1..8; entry 2 is also the pause
    /// state (frames::pauseGame while a game may run) and entry 5 the sound state.
    std::array<qint32, 9> btnframe{};
    /// The toolbar button under the mouse, shown highlighted; null when none.
    QLabel *hoverimage = nullptr;
    /// The overlay panel the next slide moves; set with `slidein` before option.
    QWidget *slidepanel = nullptr;

    // --- The play field as values (state.cpp): the steps decide from these and then draw the
    // widgets from them; no state is read back from a widget.
    /// Pixels of one row: the word's height, a brick's height and the answer bar's step.
    qint32 rowheight = 0;
    /// Rows the word has fallen from the top; a round start sets 0, each fall tick adds 1.
    qint32 wordrow = 0;
    /// The bricks as values, bottom first, one for each of the `bricks` bricks.
    rules::BrickStack stack;
    /// Whether the bottom brick's warning blink shows red now.
    bool warnred = false;
    /// Whether the right meaning's clue blink shows red now.
    bool cluered = false;
    /// The frame each toolbar button shows now, by button index 1..8.
    std::array<qint32, 9> shownframe{};
    /// The toolbar buttons by button index 1..8 (entry 0 unused).
    std::array<QLabel *, 9> toolbar{};

    // --- Start-up and shut-down (mainwindow.cpp).
    /// The start-up sequence: lists, layout, voice, settings, the play labels.
    void FormCreate();
    /// Saves both lists, then reports what failed; runs once. main calls it after the event
    /// loop ends; the destructor calls it for a window that never had one.
    void FormDestroy();
    QString programDir() const { return m_programDir; }
    /// The folder of the shipped books.
    QString booksDir() const { return m_booksDir; }
    /// A player's list in the player's wrd/ folder.
    QString wrdPath(const QString &fileName) const;
    /// The file of book `index`.
    QString bookPath(int index) const;
    /// Loads `bookpath` into `bookwords` (throws "Cannot open file %s").
    void loadBook();

    // --- Sliding panels (panels.cpp).
    /// Starts the slide of `slidepanel` (in or out as `slidein` says).
    void option();
    /// One slide step of every panel that is not where it is headed; stops when none moves.
    void Timer4Timer();
    /// Top of an overlay panel out of view: -434 for the 428-pixel panels.
    int hiddenTop(const QWidget *panel) const;

    // --- Toolbar (toolbar.cpp).
    /// Draws `button` in its own frame (the pressed look ends the highlight).
    void buttondown(QLabel *button);
    /// The mouse over a toolbar button: it is highlighted, the one before is not.
    void Image21MouseMove(QLabel *sender);
    /// The mouse over the strip between buttons: the highlight goes.
    void Panel2MouseMove();
    /// New game: loads the current book and starts a round, or restarts over a full stack.
    void Image21Click();
    /// Pause or continue: switches the fall and the pause button's frame.
    void Image22Click();
    /// Restart: the pause button shows "pause" again, then replay.
    void Image23Click();
    /// Review: plays the review list, or refuses fewer than four words.
    void Image24Click();
    /// Sound on or off.
    void Image25Click();
    /// Exit: closes the window.
    void Image26Click();
    /// Settings: pauses the fall and slides the settings panel in.
    void Image27Click();
    /// About: slides the about panel in.
    void Image28Click();
    /// Frame `frame` of the image strip, as drawn on a button.
    QPixmap buttonPicture(int frame) const;
    /// The frame a toolbar button shows now.
    int shownFrame(const QLabel *button) const;

    // --- Panel buttons and mail links (panelbuttons.cpp).
    /// The settings panel's OK: slides it out and restarts.
    void Button1Click();
    /// The about or game-over panel's OK: slides its own panel out.
    void Button2Click(QPushButton *sender);
    /// The first author's mail link: opens the address, the link turns purple.
    void Label18MouseDown();
    /// The second author's mail link.
    void Label19MouseDown();
    static const QString firstAuthorName, secondAuthorName, firstAuthorMail, secondAuthorMail;

    // --- Settings and records (settings.cpp).
    /// Reads the book, its record and the level from score.ini.
    void readscorerecord();
    /// The level choice: writes it and sets the fall interval.
    void ComboBox1Change();
    /// The book choice: reads its record, writes it and loads the book.
    void ComboBox2Change();

    // --- The player's own books after the 79 (ownbooks.cpp); none: the book list as shipped.
    /// Reads the own books' index and adds a row for each own book not yet in the book list.
    void addOwnBookRows();
    /// The title of book `index`, shipped or own; throws "List index out of bounds" otherwise.
    QString bookName(int index) const;
    /// Whether `index` names an own book.
    bool isOwnBook(int index) const;
    /// The own books in the book list, in order: book 79 + k is ownbooks[k].
    std::vector<lists::OwnBook> ownbooks;

    // --- Rounds (rounds.cpp).
    /// Starts a round drawn from `bookwords`.
    void newwrd();
    /// Starts a brick round: the bottom brick's word is asked again.
    void declinenewwrd();

    // --- Brick stack, game over and restart (bricks.cpp).
    /// Lays a brick for the round's word on top of the stack and lifts the answer bar.
    void laybrick();
    /// Takes a brick back: a brick round asks the bottom brick's word, the stack moves down.
    void decline();
    /// The warning blink: the bottom brick's text between red and black.
    void Timer2Timer();
    /// Ends the game: records a new best score and slides the game-over panel in.
    void gameover();
    /// Restart: score 0, the stack emptied, a new round when a book is loaded.
    void replay();
    /// Sets the bottom brick's warning phase (red or not) and draws it, when a brick stands.
    void setWarning(bool red);
    /// The text colour of the brick in `slot`; invalid when there is none.
    QColor brickColour(int slot) const;

    // --- Judging and scoring (judging.cpp).
    /// Judges the landed word, then rewrites the statistics lines.
    void check();
    /// A right answer: the lists, the streak, the combo and the score, then what follows.
    void answerright();
    /// A wrong answer: a brick, the lists, streak and combo 0, then a round or game over.
    void answerwrong();
    /// Rewrites the four statistics lines.
    void writeStatistics();

    // --- The fall and the keys (fall.cpp).
    /// The fall tick: one row down; at the answer bar the fall stops and check judges.
    void Timer1Timer();
    /// The arrow keys: steer, clue, drop; the focus goes back to the focus sink.
    void FormKeyDown(int key);
    /// Starts the clue blink.
    void answerclue();
    /// The clue blink: the right meaning between red and white.
    void Timer3Timer();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    // Runs an event handler; an error that escapes it, of whatever type, goes to the error
    // report. Nested calls (one handler calling another) let the error pass to the outermost
    // handler.
    void guarded(const std::function<void()> &handler);
    void createControls();
    void layOut();
    void placePanels();
    void createPlayLabels();
    void connectHandlers();
    void drawButton(QLabel *button, int frame);
    int buttonIndex(const QLabel *button) const;
    void placePreview();
    /// Draws the falling word at `wordrow` over `wordcol`.
    void drawWord();
    /// Draws the answer bar, the preview and the bricks from `bricks` and `stack`.
    void drawStack();
    /// The meaning preview shows the meaning in `column`, sized to its text.
    void showPreview(int column);
    /// Draws a round with `entry` (if given) asked, and starts it; a brick round asks the
    /// bottom brick's entry.
    void startRound(const QByteArray *entry, bool brickRound);
    void speak(const QString &text);
    /// A player's list as it was read at start-up: the file, whether it was read whole, and
    /// its side file "<name>-added.wrd" (words kept beside a file that could not be rewritten).
    struct ListOnDisk {
        WordList loaded;
        bool whole = true;
        WordList sideLoaded;
        bool sideExists = false;
        bool sideWhole = true;
    };
    /// Loads the list from its file and adds the words of its side file not already in it.
    void loadList(WordList &list, const QString &fileName, ListOnDisk &disk);
    /// Saves `list` over its file when that was read whole, and folds the side file back in;
    /// what the file limits do not take goes to the side file. Otherwise keeps the file and
    /// puts the entries not in it into the side file. Returns what to report.
    QStringList saveList(const WordList &list, const QString &fileName, const ListOnDisk &disk);
    /// Reseeds the random source from the clock, unless a test fixed its seed.
    void reseed();
    /// Hands a report to the play listener, if any; whatever the listener throws stays there.
    template <class Report>
    void tell(void (play::Listener::*what)(const Report &), const Report &report);
    /// Reports the start of a game from the words in `bookwords`.
    void tellGameStarted();
    /// The record key of book `book` in score.ini.
    static QString recordKey(int book);

    QString m_programDir; ///< the player's folder: score.ini, wrd/err.wrd, wrd/right.wrd
    QString m_booksDir;   ///< the books' folder
    Voice *m_voice;
    QPixmap m_strip;
    rules::RandomSource m_random;
    std::optional<quint32> m_fixedSeed;
    int m_handlerDepth = 0;
    ListOnDisk m_errOnDisk, m_rightOnDisk;
    bool m_destroyed = false;
    play::Listener *m_playListener = nullptr;
    play::ReviewPicker *m_reviewPicker = nullptr;
    play::Source m_source = play::Source::Book; ///< where the words in play came from
    std::array<int, 3> m_panelTarget{};         ///< where each overlay panel is headed
};

template <class Report>
void TForm1::tell(void (play::Listener::*what)(const Report &), const Report &report) {
    if (!m_playListener)
        return;
    try {
        (m_playListener->*what)(report);
    } catch (...) {
        // A listener beside the game never interrupts play.
    }
}
