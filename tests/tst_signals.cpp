// The real program under termination signals: SIGTERM, SIGINT and SIGHUP close the window
// through the event loop, so the review and mastered lists are saved; SIGKILL saves nothing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/types.h>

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

quint64 bit(int sig) {
    return quint64(1) << (sig - 1);
}
} // namespace

class TestSignals : public QObject {
    Q_OBJECT
  private slots:
    void signalEndsTheProgram_data();
    void signalEndsTheProgram();
};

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
        waitForHandler(sig, 1000);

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
