// The desktop voice against a real engine and a real sound server: the test runs its own
// PulseAudio with a null sink, records the sink's monitor and measures what was heard.
// Building a voice against servers that never answer runs in a child process, so the engine
// threads left waiting there cannot disturb the rest of the test. Last, the real program quits
// while the server is frozen.

#include "qtvoice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kRate = 16000;                  // recording: s16le, mono, 16 kHz
constexpr int kBytesPerMs = kRate * 2 / 1000; // 32
constexpr double kSilenceRms = 30.0;          // about -61 dBFS; the null sink gives exact zeros
constexpr double kSpeechRms = 300.0;          // flite's words peak at 1500-1700 (50 ms RMS)
// The speech module as built, which the voice would otherwise look for beside the executable.
const QString kModule = QStringLiteral(VELMORA_SPEECH_MODULE_PATH);
const char kLongText[] =
    "apple banana cherry grape lemon mango orange peach pear plum apricot melon "
    "walnut almond chestnut coconut olive pepper tomato potato carrot onion garlic";

bool ciIsSet() {
    const QByteArray ci = qgetenv("CI").toLower();
    return !ci.isEmpty() && ci != "0" && ci != "false";
}

double rms(const QByteArray &pcm, qsizetype from, qsizetype to) {
    from = qBound<qsizetype>(0, from & ~qsizetype(1), pcm.size());
    to = qBound<qsizetype>(from, to & ~qsizetype(1), pcm.size());
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData() + from);
    const qsizetype n = (to - from) / 2;
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / n);
}

// The loudest window of `windowMs` between two byte offsets.
double peakRms(const QByteArray &pcm, qsizetype from, qsizetype to, int windowMs = 50) {
    double peak = 0.0;
    for (qsizetype at = from; at + windowMs * kBytesPerMs <= to; at += windowMs * kBytesPerMs)
        peak = std::max(peak, rms(pcm, at, at + windowMs * kBytesPerMs));
    return peak;
}

// Milliseconds from the first to the last 10 ms frame above the silence line, or -1.
double voicedSpanMs(const QByteArray &pcm, qsizetype from, qsizetype to) {
    const qsizetype frame = 10 * kBytesPerMs;
    qsizetype first = -1, last = -1;
    for (qsizetype at = from; at + frame <= to; at += frame) {
        if (rms(pcm, at, at + frame) > 3 * kSilenceRms) {
            if (first < 0)
                first = at;
            last = at + frame;
        }
    }
    return first < 0 ? -1.0 : double(last - first) / kBytesPerMs;
}

// parec on the null sink's monitor; every chunk is kept with the time it arrived.
struct Recorder {
    QProcess proc;
    QByteArray pcm;
    QElapsedTimer clock;
    QList<QPair<qint64, qsizetype>> arrivals; // (ms since start, pcm size after the chunk)

    bool start(const QString &parec) {
        proc.start(parec, {QStringLiteral("-d"), QStringLiteral("velmora_null.monitor"),
                           QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                           QStringLiteral("--channels=1"), QStringLiteral("--rate=16000"),
                           QStringLiteral("--latency-msec=10")});
        clock.start();
        return proc.waitForStarted(3000);
    }
    void take() {
        const QByteArray chunk = proc.readAllStandardOutput();
        if (!chunk.isEmpty()) {
            pcm += chunk;
            arrivals.append({clock.elapsed(), pcm.size()});
        }
    }
    // When the byte at `offset` arrived, in ms since the start.
    qint64 arrivalOf(qsizetype offset) const {
        for (const auto &a : arrivals)
            if (a.second > offset)
                return a.first;
        return -1;
    }
    void pumpUntil(qint64 ms) {
        while (clock.elapsed() < ms && proc.state() == QProcess::Running) {
            proc.waitForReadyRead(5);
            take();
        }
        take();
    }
    void pumpFor(int ms) { pumpUntil(clock.elapsed() + ms); }
    // Waits until the last 20 ms received are louder than `level`; false after `timeoutMs`.
    bool waitForLevel(double level, int timeoutMs) {
        const qint64 end = clock.elapsed() + timeoutMs;
        while (clock.elapsed() < end) {
            pumpFor(10);
            if (rms(pcm, pcm.size() - 20 * kBytesPerMs, pcm.size()) > level)
                return true;
        }
        return false;
    }
    // Waits for `quietMs` of silence after the sound; false after `timeoutMs`.
    bool waitForQuiet(int quietMs, int timeoutMs) {
        const qint64 end = clock.elapsed() + timeoutMs;
        while (clock.elapsed() < end) {
            pumpFor(20);
            if (pcm.size() >= quietMs * kBytesPerMs &&
                rms(pcm, pcm.size() - quietMs * kBytesPerMs, pcm.size()) < kSilenceRms)
                return true;
        }
        return false;
    }
    void stop() {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(3000);
        }
    }
};

// A unix socket that takes connections and never answers, like a server that hangs. The
// kernel completes connections into the backlog, so nothing here needs to accept them.
struct DeafServer {
    int fd = -1;
    bool listen(const QString &path) {
        const QByteArray p = QFile::encodeName(path);
        sockaddr_un addr{};
        if (size_t(p.size()) >= sizeof addr.sun_path)
            return false;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        ::unlink(p.constData());
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
               ::listen(fd, 64) == 0;
    }
    ~DeafServer() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The number of the system call the thread `tid` of `pid` waits in, from /proc, or -1.
int waitingIn(qint64 pid, const QString &tid) {
    QFile file(QStringLiteral("/proc/%1/task/%2/syscall").arg(pid).arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int number = file.readAll().split(' ').value(0).trimmed().toInt(&ok);
    return ok ? number : -1;
}

// The thread of `pid` called `name`, or an empty string.
QString threadNamed(qint64 pid, const QByteArray &name) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + '/' + tid + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return tid;
    }
    return QString();
}

#if defined(__x86_64__)
constexpr int kFutex = 202;
#else
constexpr int kFutex = 98;
#endif

// Starts a private PulseAudio server in `process`, with its own runtime, state and home folders
// under `root` so that it meets no other server, listening on `socket`. Returns why it did not
// start, or an empty string.
QByteArray startPulse(QProcess &process, const QString &pulseaudio, const QString &root,
                      const QString &socket) {
    for (const char *sub : {"run", "run/pulse", "home", "config", "state"})
        QDir(root).mkpath(QLatin1String(sub));
    QFile::setPermissions(root + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.insert("PULSE_RUNTIME_PATH", root + "/run/pulse");
    env.insert("PULSE_STATE_PATH", root + "/state");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("HOME", root + "/home");
    env.remove("PULSE_SERVER");
    process.setProcessEnvironment(env);
    // --system=false runs a per-user server; as root it only warns. -n skips default.pa, so
    // the null sink is the only sink and the default one.
    process.start(pulseaudio,
                  {"--daemonize=no", "--system=false", "-n", "--exit-idle-time=-1",
                   "--use-pid-file=false", "--realtime=false", "--high-priority=false",
                   "--log-target=stderr", "--load=module-null-sink sink_name=velmora_null",
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(socket) && t.elapsed() < 20000 &&
           process.state() != QProcess::NotRunning)
        process.waitForFinished(20);
    if (QFileInfo::exists(socket))
        return QByteArray();
    const QByteArray why = "pulseaudio did not start: " + process.readAllStandardError().right(600);
    process.kill();
    process.waitForFinished(3000);
    return why;
}

// Runs `program` with `arguments` to its end (at most 10 s) and returns what it printed.
QByteArray output(const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(3000);
    }
    return p.readAllStandardOutput();
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Without a sound or speech server the test is skipped, unless CI is set: there the packages
// are installed, so a server that does not start is a failure.
#define REQUIRE(cond, why)                                                                         \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            const QByteArray reason_ = QByteArray(why);                                            \
            if (ciIsSet())                                                                         \
                QFAIL(reason_.constData());                                                        \
            QSKIP(reason_.constData());                                                            \
        }                                                                                          \
    } while (0)

class TestSpeech : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_pulse;
    QString m_parec;
    QByteArray m_noSound; // why no sound server runs, empty when one does
    QProcess m_keepAwake;
    QElapsedTimer m_awakeClock;
    bool m_sinkAwake = false, m_sinkChecked = false;
    Recorder m_rec;

    // An idle null sink sleeps in blocks of about 2 s: the first stream to reach it is heard
    // only when that block ends. A stream of silence at 10 ms latency keeps the sink's blocks
    // short; the sound tests start once the sink's monitor delivers in short blocks, ten in a
    // row at most 50 ms apart (once: the silence goes on to the end).
    void waitForSinkAwake() {
        if (m_sinkChecked)
            return;
        m_sinkChecked = true;
        Recorder probe;
        if (!probe.start(m_parec))
            return;
        const qint64 end = probe.clock.elapsed() + 15000;
        while (!m_sinkAwake && probe.clock.elapsed() < end) {
            probe.pumpFor(20);
            const auto &a = probe.arrivals;
            m_sinkAwake = a.size() > 10;
            for (qsizetype i = a.size() - 10; m_sinkAwake && i < a.size(); ++i)
                m_sinkAwake = a[i].first - a[i - 1].first <= 50;
        }
        probe.stop();
        qInfo("the sink %s in short blocks %lld ms after the silence started (probed %lld ms)",
              m_sinkAwake ? "delivered" : "never delivered", m_awakeClock.elapsed(),
              probe.clock.elapsed());
    }

    // Builds the default voice (flite where it is there) at `wpm` and waits until it takes
    // words; the caller REQUIREs it.
    bool makeVoice(QtVoice &voice, int wpm, qint64 *readyMs = nullptr) {
        QElapsedTimer t;
        t.start();
        const bool ok = voice.create() &&
                        voice.Register(QString(), QStringLiteral("/opt/velmora/velmora")) &&
                        voice.setSpeed(wpm) && voice.waitForEngine(3000);
        if (readyMs)
            *readyMs = t.elapsed();
        return ok;
    }

  private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void failedVoiceComesBackQuickly_data();
    void failedVoiceComesBackQuickly();
    void speaksAWord();
    void wordBeforeReady_data();
    void wordBeforeReady();
    void cutsOffWithin100ms_data();
    void cutsOffWithin100ms();
    void speedSetsThePace();
    void frozenServerAtQuit();
};

void TestSpeech::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    m_parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (pulseaudio.isEmpty() || m_parec.isEmpty()) {
        m_noSound = "pulseaudio or parec is not installed (scripts/setup.sh --tests)";
        return;
    }
    const QString socket = m_dir.path() + "/native";
    QElapsedTimer t;
    t.start();
    m_noSound = startPulse(m_pulse, pulseaudio, m_dir.path(), socket);
    if (!m_noSound.isEmpty())
        return;
    qInfo("pulseaudio ready after %lld ms", t.elapsed());
    // Every sound client in this process and its children goes to this server.
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());

    const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
    if (!pacat.isEmpty()) {
        m_keepAwake.start(pacat, {"--playback", "--raw", "--format=s16le", "--channels=1",
                                  "--rate=16000", "--latency-msec=10", "/dev/zero"});
        m_keepAwake.waitForStarted(3000);
    }
    m_awakeClock.start();
}

void TestSpeech::cleanup() {
    m_rec.stop();
    m_rec.pcm.clear();
    m_rec.arrivals.clear();
}

void TestSpeech::cleanupTestCase() {
    m_rec.stop();
    if (m_keepAwake.state() != QProcess::NotRunning) {
        m_keepAwake.kill();
        m_keepAwake.waitForFinished(3000);
    }
    if (m_pulse.state() != QProcess::NotRunning) {
        m_pulse.kill();
        m_pulse.waitForFinished(3000);
    }
}

void TestSpeech::failedVoiceComesBackQuickly_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("pulseServer"); // "absent", "deaf" or empty for unchanged
    QTest::addColumn<QString>("speechServer");
    QTest::addColumn<QString>("module"); // "missing", "not a library" or empty for the built one

    QTest::newRow("unknown engine") << "no-such-engine"
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("no speech module") << ""
                                      << ""
                                      << ""
                                      << "missing";
    QTest::newRow("a speech module that is no library") << ""
                                                        << ""
                                                        << ""
                                                        << "not a library";
    QTest::newRow("flite, no sound server") << "flite"
                                            << "absent"
                                            << ""
                                            << "";
    QTest::newRow("default choice, no servers") << ""
                                                << "absent"
                                                << "absent"
                                                << "";
    QTest::newRow("flite, deaf sound server") << "flite"
                                              << "deaf"
                                              << ""
                                              << "";
    QTest::newRow("speechd, deaf speech server") << "speechd"
                                                 << ""
                                                 << "deaf"
                                                 << "";
    QTest::newRow("default choice, deaf servers") << ""
                                                  << "deaf"
                                                  << "deaf"
                                                  << "";
}

// create() returns at once even where the engine waits on a server that never answers; a
// voice whose engine failed refuses to speak; the program still ends promptly and cleanly.
void TestSpeech::failedVoiceComesBackQuickly() {
    QFETCH(QString, engine);
    QFETCH(QString, pulseServer);
    QFETCH(QString, speechServer);
    QFETCH(QString, module);
    const QStringList plugins = !module.isEmpty()            ? QStringList()
                                : engine.isEmpty()           ? QStringList{"flite", "speechd"}
                                : engine == "no-such-engine" ? QStringList()
                                                             : QStringList{engine};
    for (const QString &plugin : plugins)
        REQUIRE(QTextToSpeech::availableEngines().contains(plugin),
                "the Qt TextToSpeech plugin " + plugin.toUtf8() + " is not installed");

    DeafServer deaf;
    const QString deafPath = m_dir.path() + "/deaf";
    const QString absentPath = m_dir.path() + "/absent";
    if (pulseServer == "deaf" || speechServer == "deaf")
        QVERIFY(deaf.listen(deafPath));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!pulseServer.isEmpty())
        env.insert("PULSE_SERVER", "unix:" + (pulseServer == "deaf" ? deafPath : absentPath));
    if (!speechServer.isEmpty())
        env.insert("SPEECHD_ADDRESS",
                   "unix_socket:" + (speechServer == "deaf" ? deafPath : absentPath));

    QProcess child;
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    QString modulePath = kModule;
    if (module == "missing") {
        modulePath = m_dir.path() + "/missing/velmora-speech.so";
    } else if (module == "not a library") {
        modulePath = m_dir.path() + "/velmora-speech.so";
        QFile text(modulePath);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("[W]apple[M]n. 苹果\r\n");
    }
    child.start(QCoreApplication::applicationFilePath(), {"--create-only", engine, modulePath});
    QVERIFY(child.waitForStarted(3000));
    while (child.state() != QProcess::NotRunning && t.elapsed() < 8000)
        child.waitForFinished(20);
    const qint64 childMs = t.elapsed();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(3000);
        QFAIL("the child did not end within 8 s");
    }
    const QByteArray out = child.readAllStandardOutput().trimmed();
    qInfo("%s; child ran %lld ms", out.constData(), childMs);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().right(2000).constData());

    // "create=1 ms=<n> ready=0 failed=<n> speak=<n> stop=<n>"; failed is 1 when the engine had
    // failed before Speak, 2 when it failed between Speak and the end, 0 when it is still
    // being built
    QMap<QByteArray, int> got;
    for (const QByteArray &pair : out.split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        got.insert(pair.left(eq), pair.mid(eq + 1).toInt());
    }
    QCOMPARE(got.value("create", -1), 1);
    QVERIFY2(got.value("ms", 99999) < 50, out.constData());
    QCOMPARE(got.value("ready", -1), 0);
    // An engine that has failed refuses words; one still waiting on a server takes them into
    // its queue, where they are dropped once they are stale.
    const int failed = got.value("failed", -1);
    QVERIFY(failed >= 0);
    if (!module.isEmpty())
        QCOMPARE(failed, 1); // no module, no engine: known at once
    if (failed != 2) {
        QCOMPARE(got.value("speak", -1), failed == 1 ? 0 : 1);
        QCOMPARE(got.value("stop", -1), failed == 1 ? 0 : 1);
    }
    QVERIFY2(childMs < 5000, qPrintable(QString::number(childMs)));
}

// "apple" reaches the sound server: speech is far above the silence recorded before it.
void TestSpeech::speaksAWord() {
    REQUIRE(m_noSound.isEmpty(), m_noSound);
    waitForSinkAwake();
    QVERIFY(m_rec.start(m_parec));
    m_rec.pumpFor(300);
    const qsizetype before = m_rec.pcm.size();
    const double silence = rms(m_rec.pcm, 0, before);

    QtVoice voice(QString(), kModule);
    qint64 readyMs = 0;
    REQUIRE(makeVoice(voice, 130, &readyMs), "no speech engine could start");
    if (QTextToSpeech::availableEngines().contains("flite"))
        QCOMPARE(voice.engineName(), QStringLiteral("flite"));

    QElapsedTimer t;
    t.start();
    QVERIFY(voice.Speak(QStringLiteral("apple"), 10));
    const qint64 speakMs = t.elapsed();
    QVERIFY(speakMs < 100); // returns at once; the engine works on its own thread

    const bool heard = m_rec.waitForLevel(kSpeechRms, 3000);
    const qint64 onsetMs = t.elapsed();
    m_rec.waitForQuiet(300, 3000);
    const double speech = peakRms(m_rec.pcm, before, m_rec.pcm.size());
    const double whole = rms(m_rec.pcm, before, m_rec.pcm.size());
    qInfo("engine %s: ready %lld ms after create, Speak %lld ms, sound after %lld ms; RMS silence "
          "%.1f, speech peak (50 ms) %.1f, whole recording after Speak %.1f",
          qPrintable(voice.engineName()), readyMs, speakMs, onsetMs, silence, speech, whole);
    QVERIFY2(heard, "no sound reached the null sink within 3 s");
    QVERIFY(silence < kSilenceRms);
    QVERIFY(speech > 3 * kSpeechRms);
}

void TestSpeech::wordBeforeReady_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("spoken once the engine is ready") << false;
    QTest::newRow("a stop drops it") << true;
}

// A round that starts before the voice is built: Speak returns at once and starts the build;
// the word is spoken once the engine is ready, unless the round was judged (StopSpeaking)
// before then.
void TestSpeech::wordBeforeReady() {
    QFETCH(bool, stopped);
    REQUIRE(m_noSound.isEmpty(), m_noSound);
    waitForSinkAwake();
    QVERIFY(m_rec.start(m_parec));
    m_rec.pumpFor(200);
    const qsizetype before = m_rec.pcm.size();

    QtVoice voice(QString(), kModule);
    QElapsedTimer t;
    t.start();
    QVERIFY(voice.create());
    QVERIFY(voice.Register(QString(), QStringLiteral("/opt/velmora/velmora")));
    QVERIFY(voice.setSpeed(130));
    const qint64 createMs = t.elapsed();
    t.restart();
    QVERIFY(voice.Speak(QStringLiteral("apple"), 10));
    if (stopped)
        QVERIFY(voice.StopSpeaking());
    const qint64 speakMs = t.elapsed();
    QVERIFY(!voice.ready()); // built on the speech thread, which has only just been asked
    qInfo("create, Register and setSpeed %lld ms; Speak%s %lld ms", createMs,
          stopped ? " and StopSpeaking" : "", speakMs);
    QVERIFY2(createMs < 50, qPrintable(QString::number(createMs)));
    QVERIFY2(speakMs < 20, qPrintable(QString::number(speakMs)));

    REQUIRE(voice.waitForEngine(3000), "no speech engine could start");
    const qint64 readyMs = t.elapsed();
    if (stopped) {
        m_rec.pumpFor(1500);
        const double peak = peakRms(m_rec.pcm, before, m_rec.pcm.size());
        qInfo("engine ready %lld ms after Speak; peak RMS over the next 1.5 s %.1f", readyMs, peak);
        QVERIFY2(peak < kSilenceRms, "a word stopped before the engine was ready was spoken");
    } else {
        const bool heard = m_rec.waitForLevel(kSpeechRms, 3000);
        qInfo("engine ready %lld ms after Speak; sound after %lld ms", readyMs, t.elapsed());
        QVERIFY2(heard, "the word asked for before the engine was ready was not heard");
    }
}

void TestSpeech::cutsOffWithin100ms_data() {
    QTest::addColumn<bool>("speakAgain"); // cut off by Speak(flags 10) rather than StopSpeaking
    QTest::newRow("StopSpeaking") << false;
    QTest::newRow("Speak with flags 10") << true;
}

// Ending what is being said: silent 100 ms after StopSpeaking, and a new word with flags 10
// replaces a long text instead of queueing behind it.
void TestSpeech::cutsOffWithin100ms() {
    QFETCH(bool, speakAgain);
    REQUIRE(m_noSound.isEmpty(), m_noSound);
    waitForSinkAwake();
    QVERIFY(m_rec.start(m_parec));
    m_rec.pumpFor(200);
    QtVoice voice(QString(), kModule);
    REQUIRE(makeVoice(voice, 130), "no speech engine could start");

    QVERIFY(voice.Speak(QString::fromLatin1(kLongText), 10));
    // Generous: the voice synthesises the whole text first, slowly under the sanitizers.
    QVERIFY2(m_rec.waitForLevel(kSpeechRms, 10000), "the long text was not heard within 10 s");
    m_rec.pumpFor(400);

    const qint64 t0 = m_rec.clock.elapsed();
    const qsizetype atCut = m_rec.pcm.size();
    QVERIFY(speakAgain ? voice.Speak(QStringLiteral("apple"), 10) : voice.StopSpeaking());
    m_rec.pumpUntil(t0 + 100);
    const qsizetype after100 = m_rec.pcm.size();

    if (!speakAgain) {
        m_rec.pumpUntil(t0 + 600);
        const double before = peakRms(m_rec.pcm, atCut - 400 * kBytesPerMs, atCut);
        const double tail = rms(m_rec.pcm, after100, m_rec.pcm.size());
        // The last loud 10 ms after the call, and when it reached the recorder.
        qsizetype lastLoud = -1;
        for (qsizetype at = atCut; at + 10 * kBytesPerMs <= m_rec.pcm.size();
             at += 10 * kBytesPerMs)
            if (rms(m_rec.pcm, at, at + 10 * kBytesPerMs) > kSilenceRms)
                lastLoud = at + 10 * kBytesPerMs;
        qInfo("StopSpeaking: peak RMS in the 400 ms before the call %.1f, RMS from +100 ms to "
              "+600 ms %.1f; sound after the call: %.0f ms of audio, the last of it arriving "
              "%lld ms after the call",
              before, tail, lastLoud < 0 ? 0.0 : double(lastLoud - atCut) / kBytesPerMs,
              lastLoud < 0 ? 0 : m_rec.arrivalOf(lastLoud - 1) - t0);
        QVERIFY2(before > kSpeechRms, "the cut did not fall while the text was being spoken");
        QVERIFY2(tail < kSilenceRms, qPrintable(QString::number(tail)));
    } else {
        // "apple" lasts well under a second; the long text would have gone on for seconds.
        m_rec.pumpUntil(t0 + 1500);
        const qsizetype after1500 = m_rec.pcm.size();
        m_rec.pumpUntil(t0 + 2500);
        const double word = peakRms(m_rec.pcm, after100, after1500);
        const double tail = rms(m_rec.pcm, after1500, m_rec.pcm.size());
        qInfo("Speak(flags 10): peak RMS of the new word %.1f, from +1.5 s to +2.5 s %.1f", word,
              tail);
        QVERIFY2(word > kSpeechRms, "the new word was not heard");
        QVERIFY2(tail < kSilenceRms, "the earlier text went on after the new word");
    }
}

// setSpeed reaches the engine: the same words last 175/130 times as long at 130 words a
// minute as at the engine's normal 175.
void TestSpeech::speedSetsThePace() {
    REQUIRE(m_noSound.isEmpty(), m_noSound);
    waitForSinkAwake();
    QVERIFY(m_rec.start(m_parec));
    m_rec.pumpFor(200);
    QtVoice voice(QString(), kModule);
    REQUIRE(makeVoice(voice, QtVoice::normalWordsPerMinute), "no speech engine could start");

    // No commas: flite pauses 400 ms at a comma at 130 words a minute, which would read as the
    // end; between these words it pauses at most 110 ms.
    const QString words = QStringLiteral("apple banana cherry");
    double span[2] = {0, 0};
    const int paces[2] = {QtVoice::normalWordsPerMinute, 130};
    for (int i = 0; i < 2; ++i) {
        QVERIFY(voice.setSpeed(paces[i]));
        const qsizetype from = m_rec.pcm.size();
        QVERIFY(voice.Speak(words, 10));
        QVERIFY2(m_rec.waitForLevel(kSpeechRms, 3000), "nothing was heard within 3 s");
        QVERIFY2(m_rec.waitForQuiet(400, 6000), "the words did not end within 6 s");
        span[i] = voicedSpanMs(m_rec.pcm, from, m_rec.pcm.size());
    }
    const double ratio = span[1] / span[0];
    qInfo("voiced span at 175 wpm %.0f ms, at 130 wpm %.0f ms, ratio %.3f (expected %.3f)", span[0],
          span[1], ratio, 175.0 / 130.0);
    QVERIFY2(ratio > 1.2 && ratio < 1.5, qPrintable(QString::number(ratio)));
}

// The real program mid-game when the sound server freezes: its speech thread waits on the
// server for good, and a termination signal still ends the program at once, normally, with
// both lists saved. The program speaks only in a game, so a real X server and a click on the
// new-game button start one. The server it freezes is one of its own: this process still holds
// a connection to the shared one, and would wait on it too.
void TestSpeech::frozenServerAtQuit() {
    REQUIRE(m_noSound.isEmpty(), m_noSound);
    REQUIRE(QTextToSpeech::availableEngines().contains("flite"),
            "the Qt TextToSpeech plugin flite is not installed");
    const QString xvfbPath = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    const QString pactl = QStandardPaths::findExecutable("pactl");
    REQUIRE(!xvfbPath.isEmpty() && !xdotool.isEmpty() && !pactl.isEmpty(),
            "needs Xvfb, xdotool and pactl (scripts/setup.sh --tests)");

    // Each step says when it is done, so that a run that ends by the suite's time limit shows
    // where it was.
    QElapsedTimer since;
    since.start();
    QTemporaryDir serverDir;
    QVERIFY(serverDir.isValid());
    const QString serverSocket = serverDir.filePath("native");
    QProcess server;
    const QByteArray notStarted = startPulse(
        server, QStandardPaths::findExecutable("pulseaudio"), serverDir.path(), serverSocket);
    QVERIFY2(notStarted.isEmpty(), notStarted.constData());
    const auto serverPid = pid_t(server.processId());
    auto stopServer = qScopeGuard([&] {
        ::kill(serverPid, SIGCONT);
        server.kill();
        server.waitForFinished(5000);
    });
    QProcess xvfb;
    xvfb.start(xvfbPath, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    auto stopXvfb = qScopeGuard([&] {
        xvfb.kill();
        xvfb.waitForFinished(5000);
    });
    QByteArray number;
    QTRY_VERIFY_WITH_TIMEOUT((number += xvfb.readAllStandardOutput()).contains('\n'), 30000);
    QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
    xenv.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    xenv.insert("QT_QPA_PLATFORM", "xcb");
    xenv.insert("PULSE_SERVER", "unix:" + serverSocket);
    qInfo("Xvfb ready after %lld ms", since.elapsed());

    // A program folder of its own, the speech module beside the executable.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_EXE), dir.filePath("velmora")));
    QVERIFY(QFile::copy(kModule, dir.filePath("velmora-speech.so")));
    QVERIFY(QDir(dir.path()).mkpath("wrd"));
    const QByteArray errLf = "[W]apple[M]a\n[W]pear[M]b\n";
    const QByteArray rightLf = "[W]fig[M]d\n";
    QByteArray book;
    for (const char *word : {"apple", "banana", "cherry", "grape", "lemon", "mango"})
        book += "[W]" + QByteArray(word) + "[M]n. " + QByteArray(word).toUpper() + "\r\n";
    for (const auto &[name, bytes] :
         {std::pair{"wrd/err.wrd", errLf}, {"wrd/right.wrd", rightLf}, {"wrd/1.wrd", book}}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }

    QProcess program;
    program.setProcessEnvironment(xenv);
    program.start(dir.filePath("velmora"), {});
    QVERIFY(program.waitForStarted(10000));
    const qint64 pid = program.processId();
    auto endProgram = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    auto shownWindow = [&] {
        const QByteArray found =
            output(xdotool, {"search", "--onlyvisible", "--name", "^Velmora$"}, xenv);
        return QString::fromLatin1(found.trimmed().split('\n').value(0));
    };
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = shownWindow()).isEmpty(), 30000);
    qInfo("the window was shown after %lld ms", since.elapsed());
    // The new-game button, at the top of the toolbar on the window's right.
    const QStringList clickNewGame{"mousemove", "--window", window, "607", "55", "click", "1"};
    // The round's word plays: the program has a stream on the server. A word that waits
    // longer than the voice allows for its engine is dropped, so a slow first build may need
    // another game.
    const QByteArray ownStream = "application.process.id = \"" + QByteArray::number(pid) + '"';
    bool playing = false;
    for (int game = 1; game <= 5 && !playing; ++game) {
        output(xdotool, clickNewGame, xenv);
        QElapsedTimer waited;
        waited.start();
        while (!(playing = output(pactl, {"list", "sink-inputs"}, xenv).contains(ownStream)) &&
               waited.elapsed() < 6000 && program.state() == QProcess::Running)
            program.waitForFinished(50);
        qInfo("game %d: the word %s at %lld ms", game, playing ? "played" : "was not heard",
              since.elapsed());
    }
    QVERIFY2(program.state() == QProcess::Running,
             qPrintable("the program ended: " + program.readAllStandardError().right(800)));
    QVERIFY2(playing, "the program never spoke");

    QCOMPARE(::kill(serverPid, SIGSTOP), 0);
    // A new game stops the word and speaks the next: the speech thread now waits on the
    // frozen server.
    output(xdotool, clickNewGame, xenv);
    const QString speech = threadNamed(pid, "velmora-speech");
    QVERIFY(!speech.isEmpty());
    QTRY_VERIFY2_WITH_TIMEOUT(waitingIn(pid, speech) == kFutex, "the speech thread never waited",
                              10000);
    qInfo("the speech thread waits on the frozen server at %lld ms", since.elapsed());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QVERIFY2(program.waitForFinished(10000), "the program did not end within 10 s");
    const qint64 endedMs = clock.elapsed();
    qInfo("the program ended %lld ms after SIGTERM", endedMs);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The quit does not wait for the speech thread, not even as long as the voice would.
    QVERIFY2(endedMs < QtVoice::shutdownTimeoutMs, qPrintable(QString::number(endedMs)));
    QCOMPARE(readAll(dir.filePath("wrd/err.wrd")), QByteArray(errLf).replace("\n", "\r\n"));
    QCOMPARE(readAll(dir.filePath("wrd/right.wrd")), QByteArray(rightLf).replace("\n", "\r\n"));
}

// Child mode: take a voice into use, give its engine 1.5 s, try it, print what happened.
static int createOnly(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QtVoice voice(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QElapsedTimer t;
    t.start();
    const bool created = voice.create();
    const qint64 ms = t.elapsed();
    const bool ready = voice.waitForEngine(1500);
    const bool failedBefore = voice.failed();
    const bool spoke = voice.Speak(QStringLiteral("apple"), 10);
    const bool stopped = voice.StopSpeaking();
    const bool failedAfter = voice.failed();
    std::printf("create=%d ms=%lld ready=%d failed=%d speak=%d stop=%d\n", int(created), ms,
                int(ready),
                failedBefore  ? 1
                : failedAfter ? 2
                              : 0,
                int(spoke), int(stopped));
    std::fflush(stdout);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 4 && qstrcmp(argv[1], "--create-only") == 0)
        return createOnly(argc, argv);
    QCoreApplication app(argc, argv);
    TestSpeech test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speech.moc"
