#include "display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool isSet(const char *value) {
    return value && *value;
}

// X11 and Wayland need their display variable; every other platform plugin draws elsewhere.
bool needsDisplayVariable(const char *name, size_t length) {
    auto is = [&](const char *prefix) {
        return length >= std::strlen(prefix) &&
               std::strncmp(name, prefix, std::strlen(prefix)) == 0;
    };
    return length == 0 || is("xcb") || is("wayland");
}
} // namespace

bool hasDisplay(const char *platform, const char *display, const char *waylandDisplay) {
    if (isSet(display) || isSet(waylandDisplay))
        return true;
    if (!isSet(platform))
        return false;
    // The value may list plugins to try in turn, separated by ';'.
    for (const char *p = platform;;) {
        const char *end = std::strchr(p, ';');
        const size_t length = end ? size_t(end - p) : std::strlen(p);
        if (!needsDisplayVariable(p, length))
            return true;
        if (!end)
            return false;
        p = end + 1;
    }
}

bool checkDisplay() {
    if (hasDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                   std::getenv("WAYLAND_DISPLAY")))
        return true;
    std::fputs("维莫拉找不到显示器（没有设置 DISPLAY 或 WAYLAND_DISPLAY），请在桌面里启动它，或用 "
               "ssh -X 登录后启动。 Velmora found no display (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set): start it from a desktop session, or log in with ssh -X and start it "
               "there.\n",
               stderr);
    return false;
}
