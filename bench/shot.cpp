// Preloaded into a Qt program to take a picture of its start-up window: one second after the
// first finished repaint (the first call of QBackingStore::endPaint), the top-level window as
// the platform holds it (the offscreen backing store, or the X server's pixels under xcb) is
// saved as PNG to the path in VELMORA_SHOT, and the program is asked to quit.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {
std::atomic<bool> armed{false};
using EndPaint = void (*)(void *);

void takePicture() {
    const QByteArray path = qgetenv("VELMORA_SHOT");
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible() || w->width() < 100)
            continue;
        const QPixmap picture = w->screen()->grabWindow(w->winId());
        if (!picture.save(QString::fromLocal8Bit(path), "PNG"))
            std::fprintf(stderr, "shot: cannot write %s\n", path.constData());
        break;
    }
    QCoreApplication::quit();
}
} // namespace

extern "C" void endPaintHook(void *store) __asm__("_ZN13QBackingStore8endPaintEv");

extern "C" void endPaintHook(void *store) {
    static const EndPaint real = [] {
        void *f = dlvsym(RTLD_NEXT, "_ZN13QBackingStore8endPaintEv", "Qt_6");
        return reinterpret_cast<EndPaint>(f ? f
                                            : dlsym(RTLD_NEXT, "_ZN13QBackingStore8endPaintEv"));
    }();
    real(store);
    if (!armed.exchange(true) && qEnvironmentVariableIsSet("VELMORA_SHOT"))
        QTimer::singleShot(1000, QCoreApplication::instance(), takePicture);
}
