// The game's INI reader and writer from the command line, printing as probe.exe does, so that
// compare.py can set them side by side with the desktop's functions.
//   compare get FILE SECTION KEY            the text iniValue gives, or <default>
//   compare set FILE SECTION KEY VALUE OUT  writes iniWithValue's bytes to OUT
#include "scorefile.h"

#include <QFile>
#include <cstdio>
#include <cstring>

static QByteArray load(const char *path) {
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int main(int argc, char **argv) {
    if (argc == 5 && !std::strcmp(argv[1], "get")) {
        const std::optional<std::string> value = iniValue(load(argv[2]), argv[3], argv[4]);
        if (!value)
            return std::puts("<default>") < 0;
        for (unsigned char c : *value)
            std::printf(c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
        return std::puts("") < 0;
    }
    if (argc == 7 && !std::strcmp(argv[1], "set")) {
        QFile out(QString::fromLocal8Bit(argv[6]));
        const QByteArray bytes = iniWithValue(load(argv[2]), argv[3], argv[4], argv[5]);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: compare get FILE SECTION KEY | set FILE SECTION KEY VALUE OUT\n");
    return 2;
}
