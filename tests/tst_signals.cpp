// The real program under termination signals: SIGTERM, SIGINT and SIGHUP close the window
// through the event loop, so the review and mastered lists are saved; SIGKILL saves nothing.
// Also the real program where a save fails at shut-down (a file-size limit, a full file
// system), where its files are named pipes, and as a second copy on the same folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
const QByteArray errLf = "[W]apple[M]a\n[W]pear[M]b\n[W]plum[M]c\n";
const QByteArray rightLf = "[W]fig[M]d\n[W]lime[M]e\n";

QByteArray toCrLf(QByteArray lf) {
    return lf.replace("\n", "\r\n");
}

// The signals the process catches, from the SigCgt line of /proc/<pid>/status.
quint64 caughtSignals(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// Whether the thread `pid` sits in poll or ppoll, from /proc/<pid>/syscall (x86-64 and arm64
// numbers).
bool inPoll(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray number = file.readAll().split(' ').value(0).trimmed();
#if defined(__x86_64__)
    return number == "7" || number == "271";
#else
    return number == "73";
#endif
}

quint64 bit(int sig) {
    return quint64(1) << (sig - 1);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The real program in a program folder `dir` of its own (it finds wrd/ beside itself).
struct Program {
    QProcess process;
    qint64 pid = 0;
    explicit Program(const QString &dir, int fileSizeLimit = 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        if (fileSizeLimit > 0)
            process.setChildProcessModifier([fileSizeLimit] {
                const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        process.start(dir + "/velmora", {});
        if (process.waitForStarted(10000))
            pid = process.processId();
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // True once the program catches SIGTERM (bounded wait).
    bool ready() {
        QElapsedTimer clock;
        clock.start();
        while (!(caughtSignals(pid) & bit(SIGTERM)) && clock.elapsed() < 30000 &&
               process.state() == QProcess::Running)
            QThread::msleep(5);
        return (caughtSignals(pid) & bit(SIGTERM)) != 0;
    }
    // True once the program's main thread waits for events (in poll), its window or a report
    // box up (bounded wait).
    bool waitingForEvents() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
            if (inPoll(pid))
                return true;
            QThread::msleep(5);
        }
        return false;
    }
    // Sends SIGTERM; true when the program then ends normally with `code` within 20 s.
    bool terminate(int code = 0) {
        ::kill(pid_t(pid), SIGTERM);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == code;
    }
};

bool copyProgram(const QString &dir) {
    return QFile::copy(QStringLiteral(VELMORA_EXE), dir + "/velmora") && QDir(dir).mkpath("wrd");
}

// Waits until `path` holds `bytes` (at most 20 s).
bool waitForBytes(const QString &path, const QByteArray &bytes) {
    QElapsedTimer clock;
    clock.start();
    while (readFile(path) != bytes && clock.elapsed() < 20000)
        QThread::msleep(20);
    return readFile(path) == bytes;
}
} // namespace

class TestSignals : public QObject {
    Q_OBJECT
  private slots:
    void signalEndsTheProgram_data();
    void signalEndsTheProgram();
    void signalDuringShutdownReport_data();
    void signalDuringShutdownReport();
    void namedPipesDoNotHang_data();
    void namedPipesDoNotHang();
    void secondCopyIsRefused();
};

void TestSignals::signalDuringShutdownReport_data() {
    QTest::addColumn<bool>("fullFileSystem");
    QTest::addRow("file-size limit") << false;
    QTest::addRow("full file system") << true;
}

void TestSignals::signalDuringShutdownReport() {
    // err.wrd cannot be saved at shut-down, right.wrd can: the mastered list is on disk before
    // the report box opens, and a signal while the box is open just ends the program.
    QFETCH(bool, fullFileSystem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    QByteArray err;
    for (int i = 0; i < 400; ++i)
        err += "[W]word" + QByteArray::number(i) + "[M]m\n";
    const QByteArray right = "[W]fig[M]d\n[W]lime[M]e\n";
    int limit = 0;
    if (fullFileSystem) {
        const qint64 size = QFileInfo(QStringLiteral(VELMORA_EXE)).size() + 256 * 1024;
        const QByteArray options = "size=" + QByteArray::number(size);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) != 0)
            QSKIP("cannot mount a small tmpfs here (needs root); TestBadInput's "
                  "fullDiskKeepsEveryFile covers the same through the write seam");
    } else {
        limit = 2000; // err.wrd is larger, right.wrd smaller
    }
    auto unmount = qScopeGuard([&] {
        if (fullFileSystem)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    });
    QVERIFY(copyProgram(folder));
    QVERIFY(writeFile(folder + "/wrd/err.wrd", err));
    QVERIFY(writeFile(folder + "/wrd/right.wrd", right));
    if (fullFileSystem) {
        // Fill the disk, then free one page: room for the small list, not for the large one.
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        QVERIFY(filler.resize(filler.size() - 4096));
    }

    Program program(folder, limit);
    QVERIFY(program.ready());
    ::kill(pid_t(program.pid), SIGTERM);
    QVERIFY2(waitForBytes(folder + "/wrd/right.wrd", toCrLf(right)),
             "the mastered list was not saved before the report");
    // The report box opens: the program waits for the player.
    QVERIFY2(program.waitingForEvents(), "the report box never opened");
    QCOMPARE(program.process.state(), QProcess::Running);
    QVERIFY2(program.terminate(), "a signal during the report did not end the program cleanly");
    QCOMPARE(readFile(folder + "/wrd/err.wrd"), err);
    QCOMPARE(readFile(folder + "/wrd/right.wrd"), toCrLf(right));
    QCOMPARE(QDir(folder + "/wrd").entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestSignals::namedPipesDoNotHang_data() {
    QTest::addColumn<QString>("file");
    QTest::addRow("err.wrd") << "wrd/err.wrd";
    QTest::addRow("right.wrd") << "wrd/right.wrd";
    QTest::addRow("score.ini") << "score.ini";
}

void TestSignals::namedPipesDoNotHang() {
    // The program starts (the report of a list it cannot read is up, or the window is), takes
    // a signal, ends normally and leaves the pipe a pipe.
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(copyProgram(dir.path()));
    for (const char *name : {"wrd/err.wrd", "wrd/right.wrd"})
        if (file != QLatin1String(name))
            QVERIFY(writeFile(dir.filePath(name), rightLf));
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(file)).constData(), 0644) == 0);
    Program program(dir.path());
    QVERIFY2(program.ready(), "the program did not start");
    QVERIFY2(program.waitingForEvents(), "the program never waited for the player");
    QVERIFY2(program.terminate(), "the program did not end on SIGTERM");
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(dir.filePath(file)).constData(), &st) == 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void TestSignals::secondCopyIsRefused() {
    QTemporaryDir dir;
    QVERIFY(copyProgram(dir.path()));
    QVERIFY(writeFile(dir.filePath("wrd/err.wrd"), errLf));
    QVERIFY(writeFile(dir.filePath("wrd/right.wrd"), rightLf));
    Program first(dir.path());
    QVERIFY(first.ready());
    Program second(dir.path());
    QVERIFY(second.ready());
    // The second copy says why, on its box and on the terminal, and touches nothing.
    const QString refusal = QString::fromUtf8("维莫拉已经在运行：另一个维莫拉正在使用 %1 "
                                              "里的单词表和纪录。请回到那个窗口继续。")
                                .arg(QDir(dir.path()).absolutePath());
    QElapsedTimer clock;
    clock.start();
    QByteArray said;
    while (!QString::fromLocal8Bit(said).contains(refusal) && clock.elapsed() < 30000 &&
           second.process.state() == QProcess::Running) {
        second.process.waitForReadyRead(100);
        said += second.process.readAllStandardError();
    }
    said += second.process.readAllStandardError();
    QVERIFY2(QString::fromLocal8Bit(said).contains(refusal), said.constData());
    QVERIFY(second.terminate(1));
    QCOMPARE(readFile(dir.filePath("wrd/err.wrd")), errLf);
    QCOMPARE(first.process.state(), QProcess::Running);
    QVERIFY(first.terminate());
    QCOMPARE(readFile(dir.filePath("wrd/err.wrd")), toCrLf(errLf));
    // The lock went with the first copy: a new start is not refused.
    Program third(dir.path());
    QVERIFY(third.ready());
    QVERIFY(third.waitingForEvents());
    QVERIFY(third.terminate());
}

void TestSignals::signalEndsTheProgram_data() {
    QTest::addColumn<int>("sig");
    QTest::addColumn<bool>("saves");
    QTest::addRow("SIGTERM") << int(SIGTERM) << true;
    QTest::addRow("SIGINT") << int(SIGINT) << true;
    QTest::addRow("SIGHUP") << int(SIGHUP) << true;
    QTest::addRow("SIGKILL") << int(SIGKILL) << false;
}

void TestSignals::signalEndsTheProgram() {
    QFETCH(int, sig);
    QFETCH(bool, saves);
    // A program folder of its own: the executable finds wrd/ beside itself.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath("velmora");
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_EXE), exe));
    QVERIFY(QDir(dir.path()).mkpath("wrd"));
    for (const auto &[name, bytes] :
         {std::pair{"wrd/err.wrd", errLf}, {"wrd/right.wrd", rightLf}}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(exe, {});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    const qint64 pid = program.processId();

    // Ready once the program sets up its signal handling (SIGTERM's handler is in place), with
    // a moment more for the handler of the signal under test: a program that does not catch it
    // then dies of it, which the checks below show. The event loop takes a caught signal up
    // whenever it runs. The wait is bounded; a slow start under a sanitizer fits in it.
    auto waitForHandler = [&](int handled, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!(caughtSignals(pid) & bit(handled)) && clock.elapsed() < ms &&
               program.state() == QProcess::Running)
            QThread::msleep(5);
        return (caughtSignals(pid) & bit(handled)) != 0;
    };
    QVERIFY2(waitForHandler(SIGTERM, 30000), "the program never set up its signal handling");
    if (sig != SIGKILL)
        waitForHandler(sig, 30000);

    QCOMPARE(::kill(pid_t(pid), sig), 0);
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished(5000);
        QFAIL("the program did not end within 20 s of the signal");
    }
    auto read = [&](const char *name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    if (saves) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(read("wrd/err.wrd"), toCrLf(errLf)); // rewritten by the shut-down
        QCOMPARE(read("wrd/right.wrd"), toCrLf(rightLf));
    } else {
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(read("wrd/err.wrd"), errLf);
        QCOMPARE(read("wrd/right.wrd"), rightLf);
    }
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
