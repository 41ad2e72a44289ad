// Plays the game with the learning history on a program folder, for the tests that kill it or
// fill its disk.
//   history_child <folder> <rounds> [file size limit in bytes]
// The folder holds wrd/1.wrd. Prints "J <n>" when the n-th word is judged, "C <n>" once n judged
// words are committed, "R" for each report of the history, and "DONE <judged>" at the end.
// The answers alternate in runs drawn from a fixed seed.
#include "history/recorder.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/resource.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <rounds> [file size limit]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = std::atoi(argv[2]);
    if (argc > 3) {
        // A disk that fills: writes past the limit fail instead of ending the program.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(std::atoll(argv[3])), rlim_t(std::atoll(argv[3]))};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    TForm1 form(folder, nullptr, nullptr,
                [](const QString &t) { std::printf("E %s\n", qPrintable(t)); });
    form.reportError = [](const QString &t) { std::printf("E %s\n", qPrintable(t)); };
    form.showMessage = [](const QString &) { std::printf("R\n"); };
    form.seedRandom(7);
    bool reported = false;
    history::Recorder recorder(QDir(folder).filePath(QStringLiteral("history.sqlite")),
                               [&reported](const QString &) {
                                   reported = true;
                                   std::printf("R\n");
                               });
    QObject::connect(&recorder, &history::Recorder::committed,
                     [](qint64 n) { std::printf("C %lld\n", static_cast<long long>(n)); });
    form.setPlayListener(&recorder);

    std::mt19937 random(11);
    form.Image21Click();
    int judged = 0;
    for (int round = 0; round < rounds; ++round) {
        const int column = random() % 3 == 0 ? (form.rightcol + 1) % 4 : form.rightcol;
        while (form.wordcol < column)
            form.FormKeyDown(Qt::Key_Right);
        const int before = form.donecount;
        for (int tick = 0; tick < 20 && form.donecount == before; ++tick)
            form.Timer1Timer();
        if (form.donecount != before)
            std::printf("J %d\n", ++judged);
        if (!form.Timer1->isEnabled())
            form.Image23Click(); // game over: start again
        // Until a filling disk is reported, play at a player's pace: the writer commits every
        // few words, as it does when words take seconds each. Left to run ahead, a busy machine
        // may hand it the whole game as one batch, which fails whole and leaves nothing
        // committed to check.
        if (argc > 3 && !reported && round % 5 == 4)
            recorder.sync();
        QCoreApplication::processEvents();
    }
    recorder.sync();
    QCoreApplication::processEvents();
    std::printf("DONE %d\n", judged);
    return 0;
}
