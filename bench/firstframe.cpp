// Preloaded into a Qt program to report when its first frame is painted: the first call of
// QBackingStore::endPaint (made by Qt Widgets once a repaint is done, just before the frame is
// flushed) writes CLOCK_MONOTONIC nanoseconds to the file descriptor named in
// VELMORA_FRAME_FD. Nothing else in the program changes.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {
std::atomic<bool> reported{false};
using EndPaint = void (*)(void *);
} // namespace

extern "C" void endPaintHook(void *store) __asm__("_ZN13QBackingStore8endPaintEv");

extern "C" void endPaintHook(void *store) {
    static const EndPaint real = [] {
        void *f = dlvsym(RTLD_NEXT, "_ZN13QBackingStore8endPaintEv", "Qt_6");
        return reinterpret_cast<EndPaint>(f ? f
                                            : dlsym(RTLD_NEXT, "_ZN13QBackingStore8endPaintEv"));
    }();
    real(store);
    if (reported.exchange(true))
        return;
    const char *fdText = std::getenv("VELMORA_FRAME_FD");
    if (!fdText)
        return;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n",
                                static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    const int fd = std::atoi(fdText);
    [[maybe_unused]] const ssize_t written = write(fd, line, static_cast<size_t>(n));
    close(fd);
}
