// The main program: application object, the window, the event loop and the halt sequence.
#include "desktopvoice.h"
#include "error.h"
#include "errorreport.h"
#include "extras.h"
#include "folders.h"
#include "importcommand.h"
#include "mainwindow.h"
#include "programlock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStyleHints>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/socket.h>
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

void onSignal(int) {
    // Only an async-signal-safe write here; the event loop does the rest. The write end never
    // blocks: a full pipe already holds a pending request.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

Folders folders() {
    return locateFolders(QCoreApplication::applicationDirPath(),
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
            .arg(f.installed ? QStringLiteral("installed") : QStringLiteral("portable"), f.books,
                 f.player);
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
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    if (argc > 1) {
        // Answered without a display.
        QCoreApplication core(argc, argv);
        if (lists::importRequested(QCoreApplication::arguments()))
            return lists::runImportCommand(QCoreApplication::arguments(), folders());
        return commandLine();
    }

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
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &action, nullptr);
    }
    // A write past a file-size limit fails with an error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    const Folders where = folders();
    if (where.installed && !preparePlayerFolder(where.player)) {
        showErrorReport(nullptr, VelmoraError::cannotCreate(where.player).text());
        return 1;
    }
    // Two copies on one set of lists would overwrite each other's words at quit.
    ProgramLock lock;
    if (lock.acquire(where.player) == ProgramLock::Result::HeldElsewhere) {
        const QString text = QString::fromUtf8("维莫拉已经在运行：另一个维莫拉正在使用 %1 "
                                               "里的单词表和纪录。请回到那个窗口继续。")
                                 .arg(where.player);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (!quitEarly)
            QMessageBox::information(nullptr, QStringLiteral("Velmora"), text);
        return 1;
    }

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

    if (!quitEarly) {
        form->show();
        app.exec();
    }

    // Halt: both lists are saved before anything is reported, then the window goes, then
    // the voice. A signal from here on closes the open report and ends the rest of them.
    halting = true;
    QStringList problems;
    form->reportError = [&problems](const QString &text) { problems << text; };
    form->FormDestroy();
    form->hide();
    for (const QString &text : problems) {
        if (quitEarly)
            break;
        showErrorReport(nullptr, text);
    }
    // The report refers to the window and to variables that go before the application.
    app.report = nullptr;
    form.reset();
    voice.reset();
    return 0;
}
