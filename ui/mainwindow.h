#pragma once
// TForm1: the game's one window. It owns every control, the whole game state, the four word
// lists and the score file; its methods carry the game's steps and are implemented in the file
// of their concern, named above each group below.

#include "folders.h"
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

/// A brick of the stack: shows a missed word and its meaning and keeps the whole entry.
class Brick;

/// Signed 32-bit addition that wraps around, as the game's counters and score do.
inline qint32 wrapAdd(qint32 a, qint32 b) {
    return static_cast<qint32>(static_cast<quint32>(a) + static_cast<quint32>(b));
}
/// Top-left corner that centres a window of `client` size on a screen of `screen` size,
/// truncating toward zero (a 600-pixel-wide screen gives -20 for a 640-pixel window).
QPoint centredPosition(QSize screen, QSize client);
/// Fall interval in milliseconds for a speed level.
inline int fallInterval(int level, int speedunit) {
    return (11 - level) * speedunit;
}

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

    // --- Labels and bricks made at run time (game/state.cpp, game/bricks.cpp).
    QLabel *wordlabel = nullptr;
    std::array<QLabel *, 4> answerlabels{};
    std::array<QPointer<Brick>, 21> brickpanels{};

    // --- Game state (game/state.cpp): every field zero, false or empty until FormCreate.
    qint32 rightcount = 0, donecount = 0, speedunit = 0, slidestep = 0, bookindex = 0;
    qint32 score = 0, bestscore = 0, rightcol = 0, wordcol = 0, bricks = 0, streak = 0;
    qint32 combo = 0, level = 0, rows = 0, maxbricks = 0;
    bool slidein = false, soundon = false, clueused = false, speechok = false;
    std::unique_ptr<ScoreFile> scoreini;
    QString bookpath;
    WordList bookwords, choices, errwords, rightwords;
    std::array<qint32, 9> btnframe{}; ///< entries 1..8 by button index
    QLabel *hoverimage = nullptr;
    QWidget *slidepanel = nullptr;

    // --- Start-up and shut-down (mainwindow.cpp).
    void FormCreate();
    /// Saves both lists, then reports what failed; runs once (the destructor calls it too).
    void FormDestroy();
    QString programDir() const { return m_programDir; }
    /// A player's list in the player's wrd/ folder.
    QString wrdPath(const QString &fileName) const;
    /// The file of book `index`.
    QString bookPath(int index) const;
    /// Loads `bookpath` into `bookwords` (throws "Cannot open file %s").
    void loadBook();

    // --- Sliding panels (panels.cpp).
    void option();
    void Timer4Timer();
    /// Top of an overlay panel out of view: -434 for the 428-pixel panels.
    int hiddenTop(const QWidget *panel) const;

    // --- Toolbar (toolbar.cpp).
    void buttondown(QLabel *button);
    void Image21MouseMove(QLabel *sender);
    void Panel2MouseMove();
    void Image21Click();
    void Image22Click();
    void Image23Click();
    void Image24Click();
    void Image25Click();
    void Image26Click();
    void Image27Click();
    void Image28Click();
    /// Frame `frame` of the image strip, as drawn on a button.
    QPixmap buttonPicture(int frame) const;
    /// The frame a toolbar button shows now.
    int shownFrame(const QLabel *button) const;

    // --- Panel buttons and mail links (panelbuttons.cpp).
    void Button1Click();
    void Button2Click(QPushButton *sender);
    void Label18MouseDown();
    void Label19MouseDown();
    static const QString firstAuthorName, secondAuthorName, firstAuthorMail, secondAuthorMail;

    // --- Settings and records (settings.cpp).
    void readscorerecord();
    void ComboBox1Change();
    void ComboBox2Change();

    // --- Rounds (game/rounds.cpp).
    void newwrd();
    void declinenewwrd();

    // --- Brick stack, game over and restart (game/bricks.cpp).
    void laybrick();
    void decline();
    void Timer2Timer();
    void gameover();
    void replay();
    /// Sets the bottom brick's text colour.
    void setBottomBrickColour(const QColor &colour);
    QColor brickColour(int slot) const;

    // --- Judging and scoring (game/judging.cpp).
    void check();
    void answerright();
    void answerwrong();
    void writeStatistics();

    // --- The fall and the keys (game/fall.cpp).
    void Timer1Timer();
    void FormKeyDown(int key);
    void answerclue();
    void Timer3Timer();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    // Runs an event handler; an error that escapes it goes to the error report. Nested calls
    // (one handler calling another) let the error pass to the outermost handler.
    void guarded(const std::function<void()> &handler);
    void createControls();
    void layOut();
    void placePanels();
    void createPlayLabels();
    void connectHandlers();
    void drawButton(QLabel *button, int frame);
    int buttonIndex(const QLabel *button) const;
    void placePreview();
    /// The meaning preview shows the meaning in `column`, sized to its text.
    void showPreview(int column);
    void startRound(const QByteArray *brickEntry);
    void speak(const QString &text);
    /// A player's list as it was read at start-up, and whether it was read whole.
    struct ListOnDisk {
        WordList loaded;
        bool whole = true;
    };
    void loadList(WordList &list, const QString &fileName, ListOnDisk &disk);
    /// Saves `list` over its file when that was read whole; otherwise keeps the file and puts
    /// the entries added in this run into "<name>-added.wrd" beside it. Returns what to report.
    QStringList saveList(const WordList &list, const QString &fileName, const ListOnDisk &disk);
    void reseed();
    int randomBelow(int n);

    QString m_programDir; ///< the player's folder: score.ini, wrd/err.wrd, wrd/right.wrd
    QString m_booksDir;   ///< the books' folder
    Voice *m_voice;
    QPixmap m_strip;
    std::mt19937 m_random;
    std::optional<quint32> m_fixedSeed;
    int m_handlerDepth = 0;
    ListOnDisk m_errOnDisk, m_rightOnDisk;
    bool m_destroyed = false;
    std::array<int, 3> m_panelTarget{}; ///< where each overlay panel is headed
};
