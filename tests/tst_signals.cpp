// The real program under termination signals: SIGTERM, SIGINT and SIGHUP close the window
// through the event loop, so the review and mastered lists are saved; SIGKILL saves nothing.
// Also the real program where a save fails at shut-down (a file-size limit, a full file
// system), where its files are named pipes, as a second copy on the same folder, and where
// it cannot lock the folder at all.
#include "processstate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <functional>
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

constexpr int noLimit = -1;

// The real program in a program folder `dir` of its own (it finds wrd/ beside itself).
struct Program {
    QProcess process;
    qint64 pid = 0;
    /// `fileSizeLimit`: RLIMIT_FSIZE in bytes for the program, or noLimit.
    /// `user`: a user id to run as (root's tests run the program as another user), or -1.
    /// `display`: an X display to run on instead of the offscreen platform.
    /// `childSetup`: more to do in the child before the program starts.
    explicit Program(const QString &dir, int fileSizeLimit = noLimit, int user = -1,
                     const QString &display = QString(), std::function<void()> childSetup = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([fileSizeLimit, user, childSetup] {
            if (childSetup)
                childSetup();
            if (fileSizeLimit >= 0) {
                const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (user >= 0 && (::setgid(gid_t(user)) != 0 || ::setuid(uid_t(user)) != 0))
                ::_exit(99);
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
        while (!catchesTerm(pid) && clock.elapsed() < 30000 &&
               process.state() == QProcess::Running)
            QThread::msleep(5);
        return catchesTerm(pid);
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
    /// What the program wrote on stderr so far, gathered by waitForError.
    QString said;
    // True once the program has written `text` on stderr (bounded wait).
    bool waitForError(const QString &text) {
        QElapsedTimer clock;
        clock.start();
        while (!said.contains(text) && clock.elapsed() < 30000 &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            said += QString::fromLocal8Bit(process.readAllStandardError());
        }
        said += QString::fromLocal8Bit(process.readAllStandardError());
        return said.contains(text);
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
    void secondCopyIsRefused_data();
    void displayGoesAway_data();
    void oddSetups_data();
    void oddSetups();
    void displayGoesAway();
    void secondCopyIsRefused();
    void lockCannotBeHad();
};

enum SaveFails { SizeLimit, SizeLimitZero, FullFileSystem };

void TestSignals::signalDuringShutdownReport_data() {
    QTest::addColumn<int>("how");
    QTest::addRow("file-size limit") << int(SizeLimit);
    QTest::addRow("file-size limit 0 from the start") << int(SizeLimitZero);
    QTest::addRow("full file system") << int(FullFileSystem);
}

void TestSignals::signalDuringShutdownReport() {
    // err.wrd cannot be saved at shut-down, right.wrd can (except under a file-size limit of 0):
    // the mastered list is on disk before the report opens, the report is on the terminal and
    // in a box, and a signal while the box is open just ends the program.
    QFETCH(int, how);
    const bool fullFileSystem = how == FullFileSystem;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    QByteArray err;
    for (int i = 0; i < 400; ++i)
        err += "[W]word" + QByteArray::number(i) + "[M]m\n";
    const QByteArray right = "[W]fig[M]d\n[W]lime[M]e\n";
    int limit = noLimit;
    if (fullFileSystem) {
        const qint64 size = QFileInfo(QStringLiteral(VELMORA_EXE)).size() + 256 * 1024;
        const QByteArray options = "size=" + QByteArray::number(size);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) != 0)
            QSKIP("cannot mount a small tmpfs here (needs root); TestBadInput's "
                  "fullDiskKeepsEveryFile covers the same through the write seam");
    } else {
        limit = how == SizeLimit ? 2000 : 0; // 2000: err.wrd is larger, right.wrd smaller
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
    // Nothing at start-up ends the program, whatever it cannot write (a write past the limit
    // fails instead of raising SIGXFSZ): it waits for the player.
    QVERIFY2(program.waitingForEvents(), "the window never came up");
    ::kill(pid_t(program.pid), SIGTERM);
    const QByteArray rightAfter = how == SizeLimitZero ? right : toCrLf(right);
    if (how != SizeLimitZero)
        QVERIFY2(waitForBytes(folder + "/wrd/right.wrd", rightAfter),
                 "the mastered list was not saved before the report");
    // The report names the list it could not save, on the terminal and in a box, which keeps
    // the program waiting for the player.
    const QString errPath = QDir(folder).absoluteFilePath("wrd/err.wrd");
    QVERIFY2(program.waitForError(errPath), qPrintable(program.said));
    QVERIFY2(program.waitingForEvents(), "the report box never opened");
    QCOMPARE(program.process.state(), QProcess::Running);
    QVERIFY2(program.terminate(), "a signal during the report did not end the program cleanly");
    QCOMPARE(readFile(folder + "/wrd/err.wrd"), err);
    QCOMPARE(readFile(folder + "/wrd/right.wrd"), rightAfter);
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

enum AtLock { Nothing, OtherUsersFile, Folder, Fifo, Link, Deleted };

void TestSignals::secondCopyIsRefused_data() {
    // What stands at velmora.lock, an old lock file's place in the player's folder.
    QTest::addColumn<int>("atLock");
    QTest::addRow("nothing") << int(Nothing);
    QTest::addRow("a file of another user, read-only to the player") << int(OtherUsersFile);
    QTest::addRow("a folder") << int(Folder);
    QTest::addRow("a named pipe") << int(Fifo);
    QTest::addRow("a link to a file outside") << int(Link);
    QTest::addRow("the lock file deleted while the first copy runs") << int(Deleted);
}

void TestSignals::secondCopyIsRefused() {
    QFETCH(int, atLock);
    QTemporaryDir dir, outside;
    QVERIFY(copyProgram(dir.path()));
    QVERIFY(writeFile(dir.filePath("wrd/err.wrd"), errLf));
    QVERIFY(writeFile(dir.filePath("wrd/right.wrd"), rightLf));
    const QByteArray lockPath = QFile::encodeName(dir.filePath("velmora.lock"));
    int user = -1;
    if (atLock == OtherUsersFile) {
        // The lock file belongs to root (an earlier run with sudo); the player is another user.
        if (::geteuid() != 0)
            QSKIP("needs root, to play a second user against a file root owns");
        user = 65534;
        for (const char *path : {"", "/wrd"})
            QVERIFY(::chmod(QFile::encodeName(dir.path() + path).constData(), 0777) == 0);
        for (const char *name : {"wrd/err.wrd", "wrd/right.wrd"})
            QVERIFY(::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0666) == 0);
        QVERIFY(writeFile(dir.filePath("velmora.lock"), QByteArray()));
        QVERIFY(::chmod(lockPath.constData(), 0644) == 0);
    } else if (atLock == Folder) {
        QVERIFY(QDir(dir.path()).mkdir("velmora.lock"));
    } else if (atLock == Fifo) {
        QVERIFY(::mkfifo(lockPath.constData(), 0644) == 0);
    } else if (atLock == Link) {
        QVERIFY(writeFile(outside.filePath("lock"), QByteArray()));
        QVERIFY(::symlink(QFile::encodeName(outside.filePath("lock")).constData(),
                          lockPath.constData()) == 0);
    }
    Program first(dir.path(), noLimit, user);
    QVERIFY(first.ready());
    if (atLock == Deleted)
        ::unlink(lockPath.constData());
    Program second(dir.path(), noLimit, user);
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
    Program third(dir.path(), noLimit, user);
    QVERIFY(third.ready());
    QVERIFY(third.waitingForEvents());
    QVERIFY(third.terminate());
}

void TestSignals::lockCannotBeHad() {
    // The player can run the program and read its lists, but can neither open the program
    // folder to lock it nor make velmora.lock there: the program says so, on its box and on the
    // terminal, does not start, and leaves the lists as they were.
    QTemporaryDir dir;
    QVERIFY(copyProgram(dir.path()));
    QVERIFY(writeFile(dir.filePath("wrd/err.wrd"), errLf));
    QVERIFY(writeFile(dir.filePath("wrd/right.wrd"), rightLf));
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(::chmod(folder.constData(), 0111) == 0); // search only
    auto restore = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });
    // Root passes any permission: the program then runs as another user.
    const int user = ::geteuid() == 0 ? 65534 : -1;
    if (user < 0 && ::access(folder.constData(), R_OK) == 0)
        QSKIP("the permissions of the folder do not hold for this user");
    Program program(dir.path(), noLimit, user);
    const QString refusal =
        QString::fromUtf8("维莫拉无法锁定 %1，").arg(QDir(dir.path()).absolutePath());
    QVERIFY2(program.waitForError(refusal), qPrintable(program.said));
    QVERIFY(program.terminate(1));
    QCOMPARE(readFile(dir.filePath("wrd/err.wrd")), errLf);
    QCOMPARE(readFile(dir.filePath("wrd/right.wrd")), rightLf);
    QVERIFY(::chmod(folder.constData(), 0700) == 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"velmora", "wrd"}));
}

enum Setup { Umask077, Umask022, StaleTemporaries, FewDescriptors };

void TestSignals::oddSetups_data() {
    QTest::addColumn<int>("setup");
    QTest::addRow("umask 077: new files only for the player") << int(Umask077);
    QTest::addRow("umask 022: new files readable by all") << int(Umask022);
    QTest::addRow("temporary files of a killed save") << int(StaleTemporaries);
    QTest::addRow("too few file descriptors") << int(FewDescriptors);
}

void TestSignals::oddSetups() {
    QFETCH(int, setup);
    QTemporaryDir dir;
    QVERIFY(copyProgram(dir.path()));
    QVERIFY(writeFile(dir.filePath("wrd/1.wrd"), "[W]a[M]b\n"));
    std::function<void()> childSetup;
    if (setup == Umask077 || setup == Umask022)
        childSetup = [setup] { ::umask(setup == Umask077 ? 077 : 022); };
    if (setup == FewDescriptors)
        childSetup = [] {
            const rlimit limit{20, 20};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        };
    // Ours: "." + a file's name + "." + six letters or digits. Anything else stays.
    const QStringList stale{"wrd/.err.wrd.a1B2c3", "wrd/.right-added.wrd.XyZ789",
                            ".score.ini.000000"};
    const QStringList kept{"wrd/.err.wrd.keep", "wrd/.err.wrd.a1B2c3d", "wrd/.1.wrd.a1B2c3",
                           "wrd/err.wrd.a1B2c3"};
    if (setup == StaleTemporaries) {
        QVERIFY(writeFile(dir.filePath("wrd/err.wrd"), errLf));
        for (const QString &name : stale + kept)
            QVERIFY(writeFile(dir.filePath(name), "x"));
    }
    Program program(dir.path(), noLimit, -1, QString(), childSetup);
    if (setup == FewDescriptors) {
        QVERIFY2(program.process.waitForFinished(20000), "the program did not end");
        QCOMPARE(program.process.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(program.process.readAllStandardError())
                    .contains(QString::fromUtf8("可以打开的文件太少")));
        return;
    }
    QVERIFY(program.ready());
    QVERIFY(program.terminate());
    if (setup == StaleTemporaries) {
        for (const QString &name : stale)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
        QCOMPARE(readFile(dir.filePath("wrd/err.wrd")), toCrLf(errLf));
        return;
    }
    // The lists did not exist: the quit made them, with the umask's mode.
    const QFileDevice::Permissions mode = QFile::permissions(dir.filePath("wrd/err.wrd"));
    QCOMPARE(bool(mode & QFileDevice::ReadOther), setup == Umask022);
    QCOMPARE(bool(mode & QFileDevice::ReadOwner), true);
    QCOMPARE(QFile::permissions(dir.filePath("wrd/right.wrd")), mode);
}

enum DisplayEnd { ServerEnds, WindowKilled, ServerFrozen };

void TestSignals::displayGoesAway_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("exitCode");
    // The X backend ends the process with exit(1) on a broken connection.
    QTest::addRow("the X server ends") << int(ServerEnds) << 1;
    QTest::addRow("the window system kills the window") << int(WindowKilled) << 1;
    QTest::addRow("the X server frozen, then SIGTERM") << int(ServerFrozen) << 0;
}

void TestSignals::displayGoesAway() {
    QFETCH(int, how);
    QFETCH(int, exitCode);
    const QString xvfbPath = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfbPath.isEmpty() || xdotool.isEmpty())
        QSKIP("needs Xvfb and xdotool (scripts/setup.sh --tests)");
    QProcess xvfb;
    xvfb.start(xvfbPath, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    auto stopServer = qScopeGuard([&] {
        ::kill(pid_t(xvfb.processId()), SIGCONT);
        xvfb.kill();
        xvfb.waitForFinished(5000);
    });
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < 30000) {
        xvfb.waitForReadyRead(100);
        number += xvfb.readAllStandardOutput();
    }
    QVERIFY2(number.contains('\n'), "Xvfb did not start");
    const QString display = ":" + QString::fromLatin1(number.trimmed());

    QTemporaryDir dir;
    QVERIFY(copyProgram(dir.path()));
    QVERIFY(writeFile(dir.filePath("wrd/err.wrd"), errLf));
    QVERIFY(writeFile(dir.filePath("wrd/right.wrd"), rightLf));
    Program program(dir.path(), noLimit, -1, display);
    QVERIFY(program.ready());
    // The window is up once the window system knows it.
    QByteArray window;
    clock.restart();
    while (window.isEmpty() && clock.elapsed() < 30000) {
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        search.setProcessEnvironment(env);
        search.start(xdotool, {"search", "--name", "^Velmora$"});
        search.waitForFinished(10000);
        window = search.readAllStandardOutput().trimmed().split('\n').value(0);
    }
    QVERIFY2(!window.isEmpty(), "the window never showed");
    if (how == ServerEnds) {
        xvfb.terminate();
    } else if (how == WindowKilled) {
        QProcess kill;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        kill.setProcessEnvironment(env);
        kill.start(xdotool, {"windowkill", QString::fromLatin1(window)});
        QVERIFY(kill.waitForFinished(10000));
    } else {
        QCOMPARE(::kill(pid_t(xvfb.processId()), SIGSTOP), 0);
        QCOMPARE(::kill(pid_t(program.pid), SIGTERM), 0);
    }
    QVERIFY2(program.process.waitForFinished(20000), "the program did not end");
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), exitCode);
    // Both lists were saved: the program writes them with CR LF.
    QCOMPARE(readFile(dir.filePath("wrd/err.wrd")), toCrLf(errLf));
    QCOMPARE(readFile(dir.filePath("wrd/right.wrd")), toCrLf(rightLf));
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
