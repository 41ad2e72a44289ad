// A save killed at any instant leaves the whole old list or the whole new one, never a part.
// A worker process saves two lists alternately to one path; it is killed with SIGKILL at instants
// spread evenly over two cycles of saves (each kill at a random point of its own share), so the
// kills fall in every phase of a save and between saves; the file is checked after each kill.
// The workers are forked by one child that builds the lists once, so each kill is cheap.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <numeric>
#include <random>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

class TestKillSave : public QObject {
    Q_OBJECT
  private slots:
    void killedSaveLeavesAWholeList();
};

namespace {
// The child is started for the test alone and dies by SIGKILL, so no leak check ever runs in it;
// under AddressSanitizer its allocations then need no slow stack unwinding.
QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=1");
    return env;
}

// Runs the child to completion (one save of list A or B) and returns the file it wrote.
QByteArray referenceBytes(const QTemporaryDir &dir, const char *list) {
    const QString path = dir.filePath(QStringLiteral("reference-%1.wrd").arg(list));
    QProcess child;
    child.setProcessEnvironment(childEnvironment());
    child.start(QStringLiteral(KILLSAVE_CHILD), {QString::fromLatin1(list), path});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return QByteArray();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void TestKillSave::killedSaveLeavesAWholeList() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray a = referenceBytes(dir, "a"), b = referenceBytes(dir, "b");
    QVERIFY(a.endsWith("[M]first list, entry 19999\r\n"));
    QVERIFY(b.endsWith("[M]the second list's entry number 14999\r\n"));
    QVERIFY(a.size() != b.size());

    // One save of each list, timed: the kills spread over two such cycles, so they land in
    // either save and between them however fast this machine saves.
    qint64 cycle = 0;
    {
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(QStringLiteral(KILLSAVE_CHILD),
                    {QStringLiteral("loop"), dir.filePath("c.wrd")});
        QVERIFY(child.waitForReadyRead(30000) && child.read(1) == "R");
        QElapsedTimer clock;
        clock.start();
        QByteArray progress;
        while (!progress.contains('b') && child.waitForReadyRead(30000))
            progress += child.readAll();
        cycle = clock.elapsed();
        child.kill();
        child.waitForFinished(10000);
        QVERIFY2(progress.startsWith("ab"), progress.constData());
    }
    const int window = int(std::max<qint64>(60, 2 * cycle)) * 1000;

    QDir work(dir.filePath("work"));
    QVERIFY(work.mkpath("."));
    const QString path = work.filePath("list.wrd");
    std::mt19937 random(20240607);
    const int kills = 200;
    int sawA = 0, sawB = 0, sawNone = 0, leftovers = 0;
    QElapsedTimer clock;
    clock.start();
    // One child builds the lists once and forks a worker for each kill.
    QProcess server;
    server.setProcessEnvironment(childEnvironment());
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(KILLSAVE_CHILD), {QStringLiteral("serve"), path});
    QVERIFY2(server.waitForStarted(10000), qPrintable(server.errorString()));
    auto readLine = [&server]() -> QByteArray {
        while (!server.canReadLine())
            if (!server.waitForReadyRead(30000))
                return QByteArray();
        return server.readLine().trimmed();
    };
    QCOMPARE(readLine(), QByteArray("R"));
    // Each share of the window once, in a random order.
    std::vector<int> shares(kills);
    std::iota(shares.begin(), shares.end(), 0);
    std::shuffle(shares.begin(), shares.end(), random);
    pid_t live = 0; // a worker not yet killed, should a check fail
    const auto killLive = qScopeGuard([&live] {
        if (live > 0)
            ::kill(live, SIGKILL);
    });
    for (int run = 0; run < kills; ++run) {
        QCOMPARE(server.write("f"), qint64(1));
        QVERIFY(server.waitForBytesWritten(10000));
        // The worker saves from the moment it is forked.
        const pid_t worker = pid_t(readLine().toInt());
        QVERIFY2(worker > 0, "the child forked no worker");
        live = worker;
        // The worker is killed at a random point of its share of the window.
        const int share = window / kills;
        ::usleep(useconds_t(shares[size_t(run)] * share +
                            std::uniform_int_distribution<int>(0, share)(random)));
        QCOMPARE(::kill(worker, SIGKILL), 0);
        live = 0;
        QCOMPARE(readLine(), "d " + QByteArray::number(SIGKILL)); // died of the kill

        QFile f(path);
        if (!f.exists()) {
            // Only before the first save ever completed.
            QVERIFY2(sawA + sawB == 0, qPrintable(QStringLiteral("list gone in run %1").arg(run)));
            ++sawNone;
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(bytes == a || bytes == b,
                     qPrintable(QStringLiteral("run %1 left %2 bytes (A has %3, B has %4)")
                                    .arg(run)
                                    .arg(bytes.size())
                                    .arg(a.size())
                                    .arg(b.size())));
            ++(bytes == a ? sawA : sawB);
        }
        // Temporary files of an interrupted save may stay behind; clear them away.
        for (const QString &name : work.entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String("list.wrd") && work.remove(name))
                ++leftovers;
    }
    server.closeWriteChannel();
    QVERIFY(server.waitForFinished(10000));
    qInfo("one cycle of saves %lld ms; %d kills within %d ms of ready in %lld ms: list A %d, "
          "list B %d, no file yet %d, temporary files left %d",
          cycle, kills, window / 1000, clock.elapsed(), sawA, sawB, sawNone, leftovers);
    // The kills landed among the saves: both lists were seen whole.
    QVERIFY(sawA > 0 && sawB > 0);
}

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"
