// CPU time of the game's per-tick work on a shown window: one fall tick with the play field
// repainted, and one judgement (the landing tick: check, the list updates, the next round).
#include "entries.h"
#include "intervaltimer.h"
#include "mainwindow.h"
#include "timing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <set>

namespace {

constexpr int bookEntries = 300;
constexpr int listEntries = 10000;
constexpr int hitFromEnd = 10; // the round's entry sits this far from the end of a list

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Samples {
    std::vector<double> logic, paint, total;
    void add(double a, double b, double c) {
        logic.push_back(b - a);
        paint.push_back(c - b);
        total.push_back(c - a);
    }
    void print(const char *what) const {
        std::printf("%s\n", what);
        bench::printRow("  handler", logic, 1e3, "us");
        bench::printRow("  repaint of the play field", paint, 1e3, "us");
        bench::printRow("  both", total, 1e3, "us");
    }
};

// A list of `listEntries`: `base` with `entry` (if any) placed `hitFromEnd` from the end.
WordList listWith(const std::vector<QByteArray> &base, const QByteArray *entry) {
    WordList list;
    const int before = listEntries - (entry ? hitFromEnd : 0);
    for (int i = 0; i < before; ++i)
        list.append(base[size_t(i)]);
    if (entry) {
        list.append(*entry);
        for (int i = before; i < listEntries - 1; ++i)
            list.append(base[size_t(i)]);
    }
    return list;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath("wrd");
    bench::EntryMaker maker;
    QByteArray book;
    for (int i = 0; i < bookEntries; ++i)
        book += maker.make(i) + "\r\n";
    // Review and mastered lists: entries distinct from the book's and from each other.
    std::vector<QByteArray> errBase, rightBase;
    std::set<QByteArray> seen;
    for (int i = 0; i < listEntries; ++i) {
        errBase.push_back(maker.make(100000 + i));
        rightBase.push_back(maker.make(200000 + i));
        seen.insert(errBase.back());
        seen.insert(rightBase.back());
    }
    const QString bookPath = dir.filePath("wrd/1.wrd");
    if (seen.size() != 2 * listEntries || !writeFile(dir.filePath("wrd/err.wrd"), {}) ||
        !writeFile(dir.filePath("wrd/right.wrd"), {}) || !writeFile(bookPath, book)) {
        std::fprintf(stderr, "cannot set up the program folder\n");
        return 1;
    }

    QStringList errors;
    TForm1 form(dir.path(), nullptr, nullptr, [&](const QString &text) { errors << text; });
    form.showMessage = [&](const QString &text) { errors << text; };
    form.seedRandom(7);
    form.show();
    for (int i = 0; i < 20; ++i)
        app.processEvents();
    form.bookwords.load(bookPath);
    form.newwrd();

    // Two passes over the same seeded rounds: with 10,000 entries in each list, and with
    // empty lists, so the lists' share of a judgement shows.
    for (const bool fullLists : {true, false}) {
        form.seedRandom(7);
        form.replay(); // no bricks, a fresh round
        Samples fall, right, wrong;
        for (int r = 0; r < rounds; ++r) {
            const QByteArray entry = form.choices.get(form.rightcol);
            const bool answerRight = r % 2 == 0;
            // The entry is found near the end of the list it leaves, and missed in the other.
            form.errwords =
                fullLists ? listWith(errBase, answerRight ? &entry : nullptr) : WordList();
            form.rightwords =
                fullLists ? listWith(rightBase, answerRight ? nullptr : &entry) : WordList();
            const int target = answerRight ? form.rightcol : (form.rightcol + 1) % 4;
            while (form.wordcol != target)
                form.FormKeyDown(form.wordcol < target ? Qt::Key_Right : Qt::Key_Left);
            QCoreApplication::sendPostedEvents();
            form.Panel3->repaint();

            const int bricksBefore = form.bricks;
            for (;;) {
                const bool lands =
                    form.wordlabel->y() + form.wordlabel->height() == form.Panel1->y();
                const double a = bench::threadCpuNs();
                form.Timer1Timer();
                const double b = bench::threadCpuNs();
                form.Panel3->repaint();
                QCoreApplication::sendPostedEvents();
                const double c = bench::threadCpuNs();
                if (!lands) {
                    fall.add(a, b, c);
                    continue;
                }
                (answerRight ? right : wrong).add(a, b, c);
                break;
            }
            const bool judged = answerRight ? form.rightcount > 0 && form.bricks <= bricksBefore
                                            : form.bricks == bricksBefore + 1;
            const int expectedErr = (fullLists ? listEntries : 0) + (answerRight ? -fullLists : 1);
            if (!judged || form.errwords.count() != expectedErr || !errors.isEmpty()) {
                std::fprintf(stderr, "round %d went wrong (%s)\n", r,
                             qPrintable(errors.join(" / ")));
                return 1;
            }
            if (form.bricks >= 5)
                form.replay();
        }
        std::printf("\n%s lists of review and mastered words, %d rounds; thread CPU time\n",
                    fullLists ? "10,000-entry" : "empty", rounds);
        fall.print("fall tick (Timer1Timer, no landing)");
        right.print("judgement, right answer (landing tick: check, answerright, newwrd)");
        wrong.print("judgement, wrong answer (landing tick: check, answerwrong, brick, newwrd)");
    }
    return 0;
}
