#include "mainwindow.h"

#include "booktable.h"
#include "brick.h"
#include "colours.h"
#include "error.h"
#include "errorreport.h"
#include "fonts.h"
#include "intervaltimer.h"
#include "panellook.h"
#include "safefile.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QUrl>

namespace {
const QColor frameColour(49, 106, 197);
const QColor skyBlue(166, 202, 240);

QFrame *flatPanel(QWidget *parent, const char *name, const QColor &colour) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    paint(f, colour);
    return f;
}

// An opaque label painted in its parent's colour; text from files never becomes markup.
QLabel *label(QWidget *parent, const char *name, QRect geometry, const QString &text,
              const QFont &font, const QColor &textColour = Qt::black) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paint(l, parent->palette().color(QPalette::Window), textColour);
    return l;
}

QFrame *bevel(QWidget *parent, const char *name, QRect geometry, bool vertical) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(geometry);
    return f;
}

QPushButton *okButton(QWidget *parent, const char *name, QRect geometry) {
    auto *b = new QPushButton(QString::fromUtf8("确定"), parent);
    b->setObjectName(name);
    b->setFont(sansFont(11));
    b->setGeometry(geometry);
    return b;
}

QLineEdit *scoreBox(QWidget *parent, const char *name, QRect geometry, const QColor &digits) {
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setGeometry(geometry);
    e->setFont(sansFont(11, true));
    QPalette p = e->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, digits);
    e->setPalette(p);
    return e;
}
} // namespace

TForm1::TForm1(const QString &programDir, Voice *voice, QWidget *parent,
               std::function<void(const QString &)> report)
    : TForm1(Folders{programDir + QStringLiteral("/wrd"), programDir, false}, voice, parent,
             std::move(report)) {}

TForm1::TForm1(const Folders &folders, Voice *voice, QWidget *parent,
               std::function<void(const QString &)> report)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_programDir(folders.player),
      m_booksDir(folders.books), m_voice(voice) {
    reportError =
        report ? std::move(report) : [this](const QString &text) { showErrorReport(this, text); };
    showMessage = [this](const QString &text) {
        QMessageBox::information(this, QStringLiteral("Velmora"), text);
    };
    openMailTo = [](const QString &address) {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
    };
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(QIcon(QStringLiteral(":/windowicon.png")));
    setFont(sansFont(11));
    Timer1 = new IntervalTimer(1000, this);
    Timer2 = new IntervalTimer(rules::blinkInterval, this);
    Timer3 = new IntervalTimer(rules::blinkInterval, this);
    Timer4 = new IntervalTimer(1, this);
    m_strip = QPixmap(QStringLiteral(":/buttons.png"));
    createControls();
    connectHandlers();
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
}

QString TForm1::wrdPath(const QString &fileName) const {
    return m_programDir + QStringLiteral("/wrd/") + fileName;
}

QString TForm1::bookPath(int index) const {
    if (isOwnBook(index))
        return lists::ownBookPath(m_programDir, ownbooks[size_t(index - bookCount)]);
    return m_booksDir + QLatin1Char('/') + QString::number(index) + QStringLiteral(".wrd");
}

void TForm1::loadBook() {
    bookwords.clear();
    bookwords.load(bookpath, isOwnBook(bookindex) ? m_programDir : m_booksDir);
}

void TForm1::guarded(const std::function<void()> &handler) {
    if (m_handlerDepth > 0) {
        handler();
        return;
    }
    // The depth goes back down however the handler ends, before the report opens.
    struct Depth {
        int &depth;
        explicit Depth(int &d) : depth(++d) {}
        ~Depth() { --depth; }
    };
    try {
        const Depth depth(m_handlerDepth);
        handler();
    } catch (...) {
        reportError(currentErrorText());
    }
}

void TForm1::createControls() {
    Edit4 = new QLineEdit(QStringLiteral("Edit4"), this);
    Edit4->setObjectName("Edit4");
    Edit4->setGeometry(0, 351, 57, 21);

    Panel3 = flatPanel(this, "Panel3", Qt::black);
    Panel3->setFont(sansFont(11));
    panel6 = flatPanel(this, "panel6", frameColour);
    panel6->setGeometry(0, 419, 576, 61);
    Panel7 = flatPanel(this, "Panel7", frameColour);
    Panel7->setGeometry(0, 24, 10, 399);
    Panel2 = flatPanel(this, "Panel2", frameColour);
    Panel2->setGeometry(576, 0, 64, 480);
    Panel2->setMouseTracking(true);
    Panel4 = flatPanel(this, "Panel4", frameColour);
    Panel4->setGeometry(0, 0, 576, 30);
    Panel8 = flatPanel(this, "Panel8", skyBlue);
    Panel8->setGeometry(1, -434, 638, 428);
    Panel9 = flatPanel(this, "Panel9", skyBlue);
    Panel10 = flatPanel(this, "Panel10", skyBlue);

    // Top bar.
    const QColor yellow(255, 255, 0);
    Label4 = label(Panel4, "Label4", {8, 9, 217, 13}, QString::fromUtf8("课本名称"), sansFont(11),
                   yellow);
    Label2 = label(Panel4, "Label2", {349, 10, 36, 13}, QString::fromUtf8("得分："), sansFont(11),
                   yellow);
    Label2->adjustSize();
    Edit2 = scoreBox(Panel4, "Edit2", {392, 5, 55, 21}, QColor(0, 255, 0));
    Label3 = label(Panel4, "Label3", {465, 9, 36, 13}, QString::fromUtf8("纪录："), sansFont(11),
                   yellow);
    Label3->adjustSize();
    Edit3 = scoreBox(Panel4, "Edit3", {508, 5, 55, 21}, QColor(255, 0, 0));

    // Play field.
    const QColor green(0, 128, 0);
    Label11 = label(Panel3, "Label11", {6, 342, 0, 13}, QString(), songFont(13), green);
    const char *statNames[] = {"Label7", "Label8", "Label9", "Label10"};
    const rules::Statistic statLines[] = {rules::Statistic::Learned, rules::Statistic::ToReview,
                                          rules::Statistic::Done, rules::Statistic::Right};
    const int statTops[] = {14, 35, 56, 78};
    QLabel **stats[] = {&Label7, &Label8, &Label9, &Label10};
    for (int i = 0; i < 4; ++i)
        *stats[i] = label(Panel3, statNames[i], {389, statTops[i], 166, 13},
                          rules::statisticsLine(statLines[i], 0), songFont(13), green);
    Panel5 = flatPanel(Panel3, "Panel5", QColor(255, 0, 0));
    Panel5->setGeometry(-8, 120, 576, 1);
    Panel1 = flatPanel(Panel3, "Panel1", frameColour);
    Panel1->setGeometry(-1, 360, 576, 29);
    Panel1->setFont(sansFont(13));
    setTextColour(Panel1, Qt::white);

    // Banner.
    Image1 = new QLabel(panel6);
    Image1->setObjectName("Image1");
    Image1->setGeometry(-1, 11, 442, 131);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/gradient.png")));
    Image2 = new QLabel(panel6);
    Image2->setObjectName("Image2");
    Image2->setGeometry(0, 18, 281, 42);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(QPixmap(QStringLiteral(":/title.png")));

    // Settings panel.
    GroupBox1 = new QGroupBox(QString::fromUtf8("游戏设置"), Panel8);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(16, 16, 605, 398);
    clearGroupBoxTint(GroupBox1);
    Label1 =
        label(GroupBox1, "Label1", {13, 32, 60, 13}, QString::fromUtf8("选择课本："), sansFont(11));
    combobox2 = new QListWidget(GroupBox1);
    combobox2->setObjectName("combobox2");
    combobox2->setGeometry(86, 26, 195, 354);
    // The window's face: its 13-pixel line fills a 13-pixel row.
    combobox2->setFont(sansFont(11));
    combobox2->setUniformItemSizes(true);
    setRowHeight(combobox2, 13);
    combobox2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int i = 0; i < bookCount; ++i)
        combobox2->addItem(bookTitle(i));
    addOwnBookRows();
    combobox2->setCurrentRow(-1);
    Bevel1 = bevel(GroupBox1, "Bevel1", {302, 36, 2, 336}, true);
    Label5 = label(GroupBox1, "Label5", {317, 35, 65, 13}, QString::fromUtf8("速度设定："),
                   sansFont(11));
    Label6 = label(GroupBox1, "Label6", {317, 76, 65, 13}, QString::fromUtf8("语音速度："),
                   sansFont(11));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(389, 29, 87, 21);
    ComboBox1->setFont(sansFont(11));
    setRowHeight(ComboBox1->view(), 13);
    for (int i = rules::minLevel; i <= rules::maxLevel; ++i)
        ComboBox1->addItem(QString::number(i) + QString::fromUtf8("级"));
    ComboBox1->setCurrentIndex(-1);
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox1);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setGeometry(314, 95, 271, 22);
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(0);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBothSides);
    TrackBar1->setTickInterval(1);
    TrackBar1->setEnabled(false);
    Bevel2 = bevel(GroupBox1, "Bevel2", {315, 350, 273, 2}, false);
    Button1 = okButton(Panel8, "Button1", {547, 380, 56, 21});

    // About panel.
    GroupBox2 = new QGroupBox(QString::fromUtf8("关于"), Panel9);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(16, 16, 605, 395);
    clearGroupBoxTint(GroupBox2);
    Label17 = label(GroupBox2, "Label17", {107, 66, 186, 13},
                    QString::fromUtf8("Velmora  -  维莫拉  版本:1.0"), sansFont(11));
    Label13 = label(GroupBox2, "Label13", {111, 147, 244, 13},
                    QString::fromUtf8("维莫拉很快将推出网络版，敬请关注。"), sansFont(11));
    Label20 = label(GroupBox2, "Label20", {111, 171, 349, 13},
                    QString::fromUtf8("衷心希望这个软件能为您带来学习的乐趣..."), sansFont(11));
    Label14 =
        label(GroupBox2, "Label14", {352, 258, 27, 13}, QString::fromUtf8("作者:"), sansFont(11));
    Label14->adjustSize();
    Label15 = label(GroupBox2, "Label15", {400, 258, 28, 13}, firstAuthorName, sansFont(11));
    Label16 = label(GroupBox2, "Label16", {401, 282, 28, 13}, secondAuthorName, sansFont(11));
    QFont link = sansFont(11);
    link.setUnderline(true);
    Label18 = label(GroupBox2, "Label18", {432, 258, 95, 13}, firstAuthorMail, link, Qt::blue);
    Label19 = label(GroupBox2, "Label19", {433, 282, 87, 13}, secondAuthorMail, link, Qt::blue);
    for (QLabel *l : {Label18, Label19}) {
        l->adjustSize();
        l->setCursor(Qt::PointingHandCursor);
    }
    Bevel3 = bevel(GroupBox2, "Bevel3", {34, 332, 538, 2}, false);
    Button2 = okButton(Panel9, "Button2", {531, 363, 56, 21});

    // Game-over panel.
    GroupBox3 = new QGroupBox(Panel10);
    GroupBox3->setObjectName("GroupBox3");
    GroupBox3->setGeometry(16, 16, 605, 395);
    clearGroupBoxTint(GroupBox3);
    Label21 = label(GroupBox3, "Label21", {247, 178, 120, 29}, QString::fromUtf8("游戏结束"),
                    heiFont(29), QColor(255, 0, 0));
    // Sized to its text by gameover(), before the panel first shows it: measuring it here
    // would load the heavy face, which no start-up frame draws.
    Button3 = okButton(Panel10, "Button3", {298, 249, 56, 21});

    // Toolbar buttons, top to bottom.
    struct ButtonRow {
        QLabel **button;
        int index;
        const char *name;
        int top;
        const char *hint;
    };
    const ButtonRow rows[] = {
        {&Image21, 1, "Image21", 35, "开始新游戏"}, {&Image22, 2, "Image22", 82, "暂停"},
        {&Image23, 3, "Image23", 129, "重新开始"},  {&Image24, 4, "Image24", 176, "复习"},
        {&Image25, 5, "Image25", 223, "静音"},      {&Image27, 7, "Image27", 270, "游戏设置"},
        {&Image28, 8, "Image28", 317, "关于"},      {&Image26, 6, "Image26", 365, "退出游戏"},
    };
    for (const ButtonRow &r : rows) {
        auto *b = new QLabel(Panel2);
        b->setObjectName(r.name);
        b->setGeometry(11, r.top, 40, 40);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QString::fromUtf8(r.hint));
        b->setMouseTracking(true);
        *r.button = b;
        toolbar[static_cast<size_t>(r.index)] = b;
    }
}

void TForm1::connectHandlers() {
    connect(Timer1, &IntervalTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    connect(Timer2, &IntervalTimer::timeout, this, [this] { guarded([this] { Timer2Timer(); }); });
    connect(Timer3, &IntervalTimer::timeout, this, [this] { guarded([this] { Timer3Timer(); }); });
    connect(Timer4, &IntervalTimer::timeout, this, [this] { guarded([this] { Timer4Timer(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button2Click(Button3); });
    connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { ComboBox1Change(); });
    connect(combobox2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ComboBox2Change();
    });
    for (QLabel *b : {Image21, Image22, Image23, Image24, Image25, Image26, Image27, Image28})
        b->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(Panel2), static_cast<QWidget *>(Label18),
                       static_cast<QWidget *>(Label19)})
        w->installEventFilter(this);
    // Key preview: arrow keys reach FormKeyDown before the control that has the focus.
    for (QWidget *w : {static_cast<QWidget *>(Edit4), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(Edit3), static_cast<QWidget *>(combobox2),
                       static_cast<QWidget *>(ComboBox1)})
        w->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched->isWidgetType() && !qobject_cast<QLabel *>(watched))
            FormKeyDown(static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::MouseMove:
        if (watched == Panel2) {
            guarded([this] { Panel2MouseMove(); });
        } else if (auto *b = qobject_cast<QLabel *>(watched); b && b->parent() == Panel2) {
            guarded([this, b] { Image21MouseMove(b); });
            return true; // a label would pass the move on to the strip, clearing the highlight
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == Label18)
            Label18MouseDown();
        else if (watched == Label19)
            Label19MouseDown();
        break;
    case QEvent::MouseButtonRelease: {
        auto *b = qobject_cast<QLabel *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (b && b->parent() == Panel2 && mouse->button() == Qt::LeftButton &&
            b->rect().contains(mouse->position().toPoint())) {
            // Each button's click handler, by button index.
            static void (TForm1::*const clicks[])() = {nullptr,
                                                       &TForm1::Image21Click,
                                                       &TForm1::Image22Click,
                                                       &TForm1::Image23Click,
                                                       &TForm1::Image24Click,
                                                       &TForm1::Image25Click,
                                                       &TForm1::Image26Click,
                                                       &TForm1::Image27Click,
                                                       &TForm1::Image28Click};
            if (const int index = buttonIndex(b); index > 0) {
                (this->*clicks[index])();
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent *event) {
    // Keys sent to the window itself, when no control holds the focus.
    if (!focusWidget() || focusWidget() == this)
        FormKeyDown(event->key());
    QWidget::keyPressEvent(event);
}

void TForm1::layOut() {
    paint(this, frameColour);
    setFixedSize(640, 480);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        move(rules::centredPosition(screen->geometry().size(), size()));
    const int topBarHeight = 30, bannerHeight = 61, leftStripWidth = 10, toolbarWidth = 64;
    Panel3->move(leftStripWidth, topBarHeight);
    Panel3->resize(width() - toolbarWidth - leftStripWidth, height() - topBarHeight - bannerHeight);
    Panel1->resize(Panel3->width() + 10, Panel1->height());
    Panel2->setGeometry(width() - toolbarWidth, 0, toolbarWidth, height());
    Panel4->resize(leftStripWidth + Panel3->width(), Panel4->height());
    Panel5->resize(Panel3->width() + 10, Panel5->height());
    panel6->setGeometry(0, height() - bannerHeight, Panel3->width() + 10, bannerHeight);
    Panel7->resize(Panel7->width(), Panel3->height() + 10);
}

namespace {
QString sideFileName(const QString &fileName) {
    return QFileInfo(fileName).completeBaseName() + QStringLiteral("-added.wrd");
}

QSet<QByteArray> keysOf(const WordList &list) {
    QSet<QByteArray> keys;
    keys.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        keys.insert(entryKey(list.get(i)));
    return keys;
}

// The entries of `list` whose keys are not in `keys`, in order.
WordList without(const WordList &list, const QSet<QByteArray> &keys) {
    WordList out;
    for (int i = 0; i < list.count(); ++i)
        if (!keys.contains(entryKey(list.get(i))))
            out.append(list.get(i));
    return out;
}
} // namespace

void TForm1::loadList(WordList &list, const QString &fileName, ListOnDisk &disk) {
    const QString path = wrdPath(fileName);
    list.clear();
    disk = ListOnDisk();
    // A missing list starts empty and is created at shut-down. A list that exists but is not
    // read whole (unreadable, a link, a pipe, too large, cut by a zero byte) is never
    // overwritten, so the player's words are not lost.
    disk.whole = safefile::kindOf(path) == safefile::Kind::Missing;
    try {
        disk.whole = list.load(path, m_programDir);
        disk.loaded = list;
    } catch (const VelmoraError &e) {
        reportError(e.text());
    }
    // Words an earlier run kept beside the list belong to it.
    const QString side = wrdPath(sideFileName(fileName));
    disk.sideExists = safefile::kindOf(side) != safefile::Kind::Missing;
    if (!disk.sideExists)
        return;
    try {
        disk.sideWhole = disk.sideLoaded.load(side, m_programDir);
    } catch (const VelmoraError &e) {
        disk.sideWhole = false;
        reportError(e.text());
    }
    list.appendAll(without(disk.sideLoaded, keysOf(list)));
}

QStringList TForm1::saveList(const WordList &list, const QString &fileName,
                             const ListOnDisk &disk) {
    const QString path = wrdPath(fileName);
    const QString side = wrdPath(sideFileName(fileName));
    if (disk.whole) {
        // The file takes what a later start reads back; the rest waits in the side file.
        const int fits = list.countWithinLimits();
        const WordList rest = list.slice(fits, list.count());
        QStringList problems;
        if (rest.count() > 0) {
            try {
                if (!disk.sideWhole || rest.countWithinLimits() < rest.count())
                    throw VelmoraError::cannotCreate(side);
                rest.save(side, m_programDir);
            } catch (const VelmoraError &e) {
                problems << e.text();
            }
        }
        try {
            (fits < list.count() ? list.slice(0, fits) : list).save(path, m_programDir);
        } catch (const VelmoraError &e) {
            return problems << e.text();
        }
        // The side file's words are in the list now: it goes once the list is on disk.
        if (rest.count() == 0 && disk.sideExists && disk.sideWhole &&
            safefile::kindOf(side) == safefile::Kind::Regular)
            QFile::remove(side);
        return problems;
    }
    // The file is kept as it is; the words not in it go into the side file.
    const WordList rest = without(list, keysOf(disk.loaded));
    const int added = without(rest, keysOf(disk.sideLoaded)).count();
    if (rest.serialize() == disk.sideLoaded.serialize())
        return {};
    try {
        // A side file not read whole is never shortened either.
        if (!disk.sideWhole || rest.countWithinLimits() < rest.count())
            throw VelmoraError::cannotCreate(side);
        rest.save(side, m_programDir);
    } catch (const VelmoraError &) {
        return {VelmoraError::cannotCreate(side).text()};
    }
    if (added == 0)
        return {};
    return {QString::fromUtf8("%1 没有完整读入，为保护它没有改写；本次新加的 %2 个单词存在 %3 里。")
                .arg(path)
                .arg(added)
                .arg(side)};
}

void TForm1::FormCreate() {
    // 1. The four word lists exist empty as members.
    // 2. Frame table and toolbar pictures.
    btnframe = frames::initial;
    for (int i = 1; i <= rules::toolbarButtons; ++i)
        drawButton(toolbar[static_cast<size_t>(i)], btnframe[static_cast<size_t>(i)]);
    // 3. Window colour, size, position and layout.
    layOut();
    // 4. Overlay panels above the window.
    placePanels();
    // 5. Review and mastered lists.
    loadList(errwords, QStringLiteral("err.wrd"), m_errOnDisk);
    loadList(rightwords, QStringLiteral("right.wrd"), m_rightOnDisk);
    // 6. The first two statistics lines.
    Label7->setText(rules::statisticsLine(rules::Statistic::Learned, rightwords.count()));
    Label8->setText(rules::statisticsLine(rules::Statistic::ToReview, errwords.count()));
    // 7. Speech.
    speechok = true;
    try {
        if (!m_voice || !m_voice->create() ||
            !m_voice->Register(QString(), QCoreApplication::applicationFilePath()) ||
            !m_voice->setSpeed(130))
            speechok = false;
    } catch (...) {
        speechok = false;
    }
    // 8. Sound and counters.
    soundon = true;
    score = donecount = rightcount = 0;
    // 9. Settings and record.
    readscorerecord();
    // 10.-13. Constants, fall interval, the word and meaning labels.
    createPlayLabels();
    // 14. The current book's file and name.
    bookpath = bookPath(bookindex);
    guarded([this] { Label4->setText(bookName(bookindex)); });
    Edit4->setFocus();
}

void TForm1::FormDestroy() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    scoreini.reset();
    // Both lists are saved before anything is reported: a report box can be the last thing
    // the process does (a logout, a lost display), and a failure on one list never costs the
    // other.
    QStringList problems = saveList(errwords, QStringLiteral("err.wrd"), m_errOnDisk);
    problems += saveList(rightwords, QStringLiteral("right.wrd"), m_rightOnDisk);
    for (const QString &text : problems)
        reportError(text);
}
