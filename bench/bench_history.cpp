// The learning history's costs: a judgement heard by the recorder on the UI thread (the
// listener's own work and the whole landing tick of the game with and without it), and the
// progress window opened on a generated year of play (100,000 judged words).
//   bench_history [rounds, default 2000] [window opens, default 10] [where to keep the year]
#include "entries.h"
#include "history/database.h"
#include "history/recorder.h"
#include "intervaltimer.h"
#include "mainwindow.h"
#include "progresswindow.h"
#include "timing.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A year of daily play: `judgements` answers over 365 days on 20 books of 300 words, about
// 30 words a game, two answers in three right.
void generate(const QString &path, int judgements, qint64 now) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "generate");
        db.setDatabaseName(path);
        db.open();
        QString error;
        history::migrate(db, history::currentSchemaVersion(), &error);
        std::mt19937 random(5);
        bench::EntryMaker maker;
        std::vector<QString> entries, words, meanings;
        for (int i = 0; i < 6000; ++i) {
            const QByteArray e = maker.make(i);
            entries.push_back(fromGbk(e));
            words.push_back(fromGbk(e.mid(3, e.indexOf("[T]") - 3)));
            meanings.push_back(fromGbk(e.mid(e.indexOf("[M]") + 3)));
        }
        db.transaction();
        QSqlQuery g(db), j(db), w(db);
        w.prepare("INSERT INTO words (id, entry) VALUES (?, ?)");
        for (size_t i = 0; i < entries.size(); ++i) {
            w.addBindValue(qlonglong(i + 1));
            w.addBindValue(entries[i]);
            w.exec();
        }
        g.prepare("INSERT INTO games (started, ended, source, book, level, score, bricks, record)"
                  " VALUES (?, ?, 'book', ?, 3, ?, 10, 0)");
        j.prepare(
            "INSERT INTO judgements (game, at, source, book, entry, word, meaning, chosen, "
            "right, clue, level, brick, ms, word_id) VALUES (?, ?, 'book', ?, ?, ?, ?, ?, ?, 0, "
            "3, 0, ?, ?)");
        const qint64 start = now - 365 * qint64(86400000);
        const qint64 step = 365 * qint64(86400000) / judgements;
        qint64 game = 0;
        int book = 0;
        for (int i = 0; i < judgements; ++i) {
            const qint64 at = start + i * step;
            if (i % 30 == 0) {
                book = int(random() % 20);
                g.addBindValue(at);
                g.addBindValue(at + 30 * step);
                g.addBindValue(book);
                g.addBindValue(int(random() % 20000));
                g.exec();
                game = g.lastInsertId().toLongLong();
            }
            const size_t n = size_t(book * 300 + int(random() % 300));
            j.addBindValue(game);
            j.addBindValue(at);
            j.addBindValue(book);
            j.addBindValue(entries[n]);
            j.addBindValue(words[n]);
            j.addBindValue(meanings[n]);
            j.addBindValue(meanings[n]);
            j.addBindValue(random() % 3 != 0 ? 1 : 0);
            j.addBindValue(int(2000 + random() % 4000));
            j.addBindValue(qlonglong(n + 1));
            j.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("generate");
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int opens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath("wrd");
    writeFile(dir.filePath("wrd/err.wrd"), "");
    writeFile(dir.filePath("wrd/right.wrd"), "");
    bench::EntryMaker maker;
    QByteArray book;
    for (int i = 0; i < 300; ++i)
        book += maker.make(i) + "\r\n";
    writeFile(dir.filePath("wrd/1.wrd"), book);

    // 1. The recorder alone: roundStarted and judged as the window calls them, while the
    // writer commits beside.
    {
        history::Recorder recorder(dir.filePath("listener.sqlite"), {});
        std::vector<double> wall, cpu;
        for (int i = 0; i < rounds; ++i) {
            const QByteArray e = maker.make(i % 300);
            const double w0 = bench::wallNs(), c0 = bench::threadCpuNs();
            recorder.roundStarted(play::RoundStarted{e, false});
            recorder.judged(play::Judged{e, e.mid(e.indexOf("[M]") + 3), i % 3 != 0, false, 3});
            cpu.push_back(bench::threadCpuNs() - c0);
            wall.push_back(bench::wallNs() - w0);
            QCoreApplication::processEvents();
        }
        recorder.sync();
        std::printf("recorder on the UI thread, one round's calls (%d rounds)\n", rounds);
        bench::printRow("  wall", wall, 1e3, "us");
        bench::printRow("  thread CPU", cpu, 1e3, "us");
        const auto most = std::max_element(cpu.begin(), cpu.end());
        std::printf("  max wall %.3f us, max thread CPU %.3f us (round %d)\n",
                    *std::max_element(wall.begin(), wall.end()) / 1e3, *most / 1e3,
                    int(most - cpu.begin()) + 1);
        std::vector<double> later(cpu.begin() + 1, cpu.end());
        std::printf("  max thread CPU after the first round %.3f us\n",
                    *std::max_element(later.begin(), later.end()) / 1e3);
    }

    // 2. The landing tick of the game (check, the lists, the next round), without and with
    // the recorder listening.
    for (int withHistory = 0; withHistory < 2; ++withHistory) {
        TForm1 form(dir.path(), nullptr);
        form.reportError = [](const QString &) {};
        form.showMessage = [](const QString &) {};
        form.seedRandom(9);
        std::unique_ptr<history::Recorder> recorder;
        if (withHistory) {
            recorder = std::make_unique<history::Recorder>(dir.filePath("game.sqlite"),
                                                           [](const QString &) {});
            form.setPlayListener(recorder.get());
        }
        form.show();
        form.Image21Click();
        std::vector<double> landing;
        for (int i = 0; i < rounds; ++i) {
            const int column = i % 4 == 3 ? (form.rightcol + 1) % 4 : form.rightcol;
            while (form.wordcol < column)
                form.FormKeyDown(Qt::Key_Right);
            const int before = form.donecount;
            for (int t = 0; t < 20 && form.donecount == before; ++t) {
                const double c0 = bench::threadCpuNs();
                form.Timer1Timer();
                if (form.donecount != before)
                    landing.push_back(bench::threadCpuNs() - c0);
            }
            if (form.bricks >= 5)
                form.replay();
            QCoreApplication::processEvents();
        }
        if (recorder)
            recorder->sync();
        std::printf("landing tick (judgement and next round), thread CPU, %s\n",
                    withHistory ? "with the history" : "without the history");
        bench::printRow("  landing", landing, 1e3, "us");
        form.FormDestroy();
    }

    // 3. The progress window on 100,000 judged words.
    const QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath("year.sqlite");
    QFile::remove(path);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    double t0 = bench::wallNs();
    generate(path, 100000, now);
    std::printf("generated 100,000 judged words over 365 days in %.0f ms, %lld bytes\n",
                (bench::wallNs() - t0) / 1e6, static_cast<long long>(QFile(path).size()));
    std::vector<double> read, build, shown, readCpu, buildCpu, shownCpu;
    for (int i = 0; i < opens; ++i) {
        {
            // The history read alone, on a connection of its own.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "read");
            db.setDatabaseName(path);
            db.open();
            QString error;
            const double a = bench::wallNs(), ac = bench::threadCpuNs();
            history::readProgress(db, now, ProgressWindow::shownDays, ProgressWindow::forecastDays,
                                  &error);
            read.push_back(bench::wallNs() - a);
            readCpu.push_back(bench::threadCpuNs() - ac);
            db.close();
        }
        QSqlDatabase::removeDatabase("read");
        const double a = bench::wallNs(), ac = bench::threadCpuNs();
        auto *w = new ProgressWindow(path, now);
        const double b = bench::wallNs(), bc = bench::threadCpuNs();
        w->show();
        w->repaint();
        QCoreApplication::sendPostedEvents();
        const double c = bench::wallNs(), cc = bench::threadCpuNs();
        build.push_back(b - a);
        shown.push_back(c - a);
        buildCpu.push_back(bc - ac);
        shownCpu.push_back(cc - ac);
        if (i == 0)
            std::printf("  %lld judgements read, %lld books\n",
                        static_cast<long long>(w->progress().judgements),
                        static_cast<long long>(w->progress().books.size()));
        delete w;
        QCoreApplication::processEvents();
    }
    std::printf("progress window on 100,000 judged words (%d opens)\n", opens);
    bench::printRow("  history read alone, wall", read, 1e6, "ms");
    bench::printRow("  history read alone, thread CPU", readCpu, 1e6, "ms");
    bench::printRow("  read and charts built, wall", build, 1e6, "ms");
    bench::printRow("  read and charts built, thread CPU", buildCpu, 1e6, "ms");
    bench::printRow("  until shown and painted, wall", shown, 1e6, "ms");
    bench::printRow("  until shown and painted, thread CPU", shownCpu, 1e6, "ms");
    return 0;
}
