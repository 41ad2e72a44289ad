// The main program: application object, the window, the event loop and the halt sequence.
#include "desktopvoice.h"
#include "display.h"
#include "error.h"
#include "errorreport.h"
#include "extras.h"
#include "folders.h"
#include "importcommand.h"
#include "mainwindow.h"
#include "programlock.h"
#include "safefile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStyleHints>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// An error that escapes an event handler is reported and the loop goes on.
class VelmoraApplication : public QApplication {
  public:
    using QApplication::QApplication;
    /// Where such an error goes: the window's own report once there is one.
    std::function<void(const QString &)> report;
    bool notify(QObject *receiver, QEvent *event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            const QString text = currentErrorText();
            if (report)
                report(text);
            else
                showErrorReport(nullptr, text);
        }
        return false;
    }
};

int signalPipe[2] = {-1, -1};
int watchPipe[2] = {-1, -1}; // wakes the watchdog below

void onSignal(int) {
    // Only an async-signal-safe write here; the event loop does the rest. The write end never
    // blocks: a full pipe already holds a pending request.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    [[maybe_unused]] const ssize_t w = ::write(watchPipe[1], &byte, 1);
    errno = saved;
}

constexpr int neededDescriptors = 64;

// Descriptors this process may still open, after raising its limit as far as it may.
int freeDescriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return neededDescriptors;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 4096)
        return 4096; // plenty, whatever a start inherited
    int open = 0;
    for (int fd = 0; fd < int(limit.rlim_cur); ++fd)
        if (::fcntl(fd, F_GETFD) != -1)
            ++open;
    return int(limit.rlim_cur) - open;
}

// Both lists are saved once per run, whichever way the process ends: the halt below, exit()
// called by the X backend when the display goes away, or the watchdog when a signal finds the
// user-interface thread stuck on a frozen display.
TForm1 *listOwner = nullptr;
std::atomic<int> saveState{0}; // 0 not yet, 1 saving, 2 saved
std::atomic<bool> ending{false};

void toTerminal(const QString &text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void saveListsOnce(const std::function<void(const QString &)> &report) {
    int expected = 0;
    if (!listOwner || !saveState.compare_exchange_strong(expected, 1))
        return;
    listOwner->reportError = report;
    listOwner->FormDestroy();
    saveState = 2;
}

// exit() called by a library, without the halt: there is no display to report on. The lists
// are saved, then the process ends with the status it was given, skipping the teardown of the
// libraries: a speech thread or the history's writer may still be using them.
void saveAtExit(int status, void *) {
    if (ending)
        return;
    saveListsOnce(toTerminal);
    std::fflush(nullptr);
    ::_exit(status);
}

// The X backend warns with this text when the connection to the display breaks, then calls
// exit(1). Saving here, before exit() runs any handler, keeps the other threads away from
// libraries that the handlers registered after ours would already have torn down.
QtMessageHandler previousMessageHandler = nullptr;
void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    previousMessageHandler(type, context, text);
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")))
        saveAtExit(1, nullptr);
}

// Waits for a termination signal, then watches the user-interface thread: while it answers, the
// normal shut-down (or a report it shows) goes on; once it has not answered for a few seconds,
// the lists are saved here and the process ends.
void watchAfterSignal() {
    char byte;
    while (::read(watchPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    for (;;) {
        if (ending)
            return;
        auto answered = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
        for (int waited = 0; waited < 3000 && !*answered; waited += 50)
            ::poll(nullptr, 0, 50);
        if (!*answered)
            break;
        ::poll(nullptr, 0, 500);
    }
    saveListsOnce(toTerminal);
    for (int waited = 0; waited < 5000 && saveState != 2; waited += 50)
        ::poll(nullptr, 0, 50);
    std::fflush(nullptr);
    ::_exit(0);
}

Folders folders() {
    return locateFolders(programFolder(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// The program takes no arguments to play; --help and --version say which folders it uses.
int commandLine() {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmora (维莫拉): a vocabulary game for Chinese-speaking learners of "
                       "English. It takes no arguments to play."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const bool parsed = parser.parse(QCoreApplication::arguments());
    const Folders f = folders();
    const QString where =
        QStringLiteral("\nMode: %1\nBooks: %2\nPlayer's files (score.ini, wrd/err.wrd, "
                       "wrd/right.wrd): %3\n")
            .arg(f.installed ? QStringLiteral("installed") : QStringLiteral("portable"),
                 displayPath(f.books), displayPath(f.player));
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return 1;
    }
    if (parser.isSet(version))
        std::printf("velmora %s\n%s", qPrintable(QCoreApplication::applicationVersion()),
                    qPrintable(where));
    else
        std::printf("%s%s", qPrintable(parser.helpText()), qPrintable(where));
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    // A write past a file-size limit fails with an error instead of ending the program, from
    // the first byte anything writes.
    std::signal(SIGXFSZ, SIG_IGN);
    // A relative data folder is ignored, as the desktop's folder rules ask.
    if (const char *dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] != '/')
        ::unsetenv("XDG_DATA_HOME");
    // The window system, fonts and files need descriptors; with too few the window would be
    // shown but never drawn.
    if (const int free = freeDescriptors(); free < neededDescriptors) {
        const QString text =
            QString::fromUtf8("维莫拉无法启动：可以打开的文件太少（还剩 %1 个，至少需要 %2 个）。")
                .arg(free)
                .arg(neededDescriptors);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return 1;
    }
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    if (argc > 1) {
        // Answered without a display.
        QCoreApplication core(argc, argv);
        if (lists::importRequested(QCoreApplication::arguments()))
            return lists::runImportCommand(QCoreApplication::arguments(), folders());
        return commandLine();
    }
    if (!checkDisplay())
        return 1;

    VelmoraApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/programicon.png")));
    // The only editable box is the hidden focus sink: a blinking caret there would wake the
    // idle program twice a second for nothing.
    QGuiApplication::styleHints()->setCursorFlashTime(0);

    // SIGTERM, SIGINT and SIGHUP close the window the normal way, so the lists are saved.
    // Before the window exists and during the halt they only close a report that is open: the
    // program then ends as it would anyway.
    std::unique_ptr<TForm1> form;
    bool halting = false, quitEarly = false;
    std::unique_ptr<QSocketNotifier> notifier;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0 &&
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK) == 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&] {
            char bytes[64];
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], bytes, sizeof bytes);
            if (halting || !form) {
                quitEarly = true;
                if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    box->reject();
                return;
            }
            form->close();
            QCoreApplication::quit();
        });
        if (::pipe2(watchPipe, O_CLOEXEC) == 0 && ::fcntl(watchPipe[1], F_SETFL, O_NONBLOCK) == 0)
            std::thread(watchAfterSignal).detach();
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &action, nullptr);
    }
    const Folders where = folders();
    if (where.installed && !preparePlayerFolder(where.player)) {
        const QString text = VelmoraError::cannotCreateFolder(unmadeFolder(where.player)).text();
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (!quitEarly)
            showErrorReport(nullptr, text);
        return 1;
    }
    // Two copies on one set of lists would overwrite each other's words at quit.
    ProgramLock lock;
    const ProgramLock::Result locked = lock.acquire(where.player);
    if (locked != ProgramLock::Result::Acquired) {
        const QString text =
            locked == ProgramLock::Result::HeldElsewhere
                ? QString::fromUtf8("维莫拉已经在运行：另一个维莫拉正在使用 %1 "
                                    "里的单词表和纪录。请回到那个窗口继续。")
                      .arg(displayPath(where.player))
                : QString::fromUtf8("维莫拉无法锁定 %1，不能确定只有一个维莫拉在使用 %2 "
                                    "里的单词表和纪录。为了不让两个维莫拉互相改写单词，"
                                    "维莫拉没有启动。")
                      .arg(displayPath(lock.path()), displayPath(where.player));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (!quitEarly)
            QMessageBox::information(nullptr, QStringLiteral("Velmora"), text);
        return 1;
    }

    // Temporary files of a save that was killed part-way; the lock keeps another copy's away.
    for (const char *name :
         {"score.ini", "wrd/err.wrd", "wrd/right.wrd", "wrd/err-added.wrd", "wrd/right-added.wrd"})
        safefile::removeStaleTemporaries(where.player + QLatin1Char('/') + QLatin1String(name));

    // A report waits for the player, unless a signal already asked the program to end.
    auto report = [&quitEarly, &form](const QString &text) {
        if (!quitEarly)
            showErrorReport(form.get(), text);
    };
    std::unique_ptr<Voice> voice = makeDesktopVoice();
    form = std::make_unique<TForm1>(where, voice.get(), nullptr, report);
    form->reportError = report;
    installExtras(form.get());
    app.report = report;
    listOwner = form.get();
    ::on_exit(saveAtExit, nullptr);
    previousMessageHandler = qInstallMessageHandler(onQtMessage);

    if (!quitEarly) {
        form->show();
        app.exec();
    }

    // Halt: both lists are saved before anything is reported, then the window goes, then
    // the voice. A signal from here on closes the open report and ends the rest of them.
    halting = true;
    QStringList problems;
    saveListsOnce([&problems](const QString &text) { problems << text; });
    form->hide();
    // On the terminal too: a box that a logout or a second signal closes may never be read.
    for (const QString &text : problems)
        toTerminal(text);
    for (const QString &text : problems) {
        if (quitEarly)
            break;
        showErrorReport(nullptr, text);
    }
    // The report refers to the window and to variables that go before the application.
    app.report = nullptr;
    form.reset();
    // The voice goes with the process, which ends here without the exit handlers: a speech
    // thread that a frozen sound server holds must neither keep the quit waiting nor meet a
    // sound library that they tear down. The lists are on disk.
    ending = true;
    voice.release();
    std::fflush(nullptr);
    ::_exit(0);
}
