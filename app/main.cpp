// The main program: application object, the window, the event loop and the halt sequence.
#include "desktopvoice.h"
#include "error.h"
#include "mainwindow.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStyleHints>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// An error that escapes an event handler is reported and the loop goes on.
class VelmoraApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const VelmoraError &e) {
            QMessageBox::critical(nullptr, QStringLiteral("Velmora"), e.text());
        } catch (const std::exception &e) {
            QMessageBox::critical(nullptr, QStringLiteral("Velmora"),
                                  QString::fromLocal8Bit(e.what()));
        }
        return false;
    }
};

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only an async-signal-safe write here; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char **argv) {
    VelmoraApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/programicon.png")));
    // The only editable box is the hidden focus sink: a blinking caret there would wake the
    // idle program twice a second for nothing.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    std::unique_ptr<Voice> voice = makeDesktopVoice();
    auto form = std::make_unique<TForm1>(QCoreApplication::applicationDirPath(), voice.get());

    // SIGTERM, SIGINT and SIGHUP close the window the normal way, so the lists are saved.
    std::unique_ptr<QSocketNotifier> notifier;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, form.get(), [&] {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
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

    form->show();
    app.exec();
    // Halt: the window goes first (its lists are saved), then the voice.
    form.reset();
    voice.reset();
    return 0;
}
