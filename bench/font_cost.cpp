// CPU time of the first use of each of the game's fonts in a fresh process: the first text
// measured with a font makes fontconfig resolve its family list and load the font files.
// The application's default font goes first, so the font database is set up before the
// game's fonts are timed.
#include "fonts.h"
#include "timing.h"

#include <QApplication>
#include <QFontMetrics>
#include <cstdio>
#include <iterator>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString text = QString::fromUtf8("已经背会的单词数：0个 Score");
    const std::pair<const char *, QFont> fonts[] = {{"default font", QApplication::font()},
                                                    {"sansFont(11)", sansFont(11)},
                                                    {"songFont(13)", songFont(13)},
                                                    {"heiFont(29)", heiFont(29)}};
    double gameFonts = 0;
    for (size_t i = 0; i < std::size(fonts); ++i) {
        const double t = bench::threadCpuNs();
        QFontMetrics(fonts[i].second).horizontalAdvance(text);
        const double ms = (bench::threadCpuNs() - t) / 1e6;
        if (i > 0)
            gameFonts += ms;
        std::printf("%s %.2f ms   ", fonts[i].first, ms);
    }
    std::printf("game's fonts together %.2f ms\n", gameFonts);
    return 0;
}
