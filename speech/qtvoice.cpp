#include "qtvoice.h"

#include "desktopvoice.h"
#include "speechengine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>
#include <QSemaphore>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

// What the voice and the speech thread share about the engine being built. The thread may
// outlive the voice when a server keeps it waiting, so this is held by both.
struct QtVoiceBuild {
    QSemaphore done;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> abandoned{false};
    QString engine; // written before `finished` is set, read only after it
};

namespace {

enum class SoundServer { Answers, Silent, Unknown };

// Asks the PulseAudio server for a connection, waiting at most `timeoutMs`. Qt Multimedia, which
// plays flite's words, waits up to 30 s on a server that does not answer, holding a lock that
// the program's exit then waits for as well; so flite is only built once the server has
// answered here. libpulse is loaded at run time: Qt Multimedia needs it anyway, and the build
// needs no headers for it.
SoundServer askSoundServer(int timeoutMs) {
    QLibrary pulse(QStringLiteral("pulse"), 0);
    if (!pulse.load())
        return SoundServer::Unknown;
    using MainloopNew = void *(*)();
    using MainloopGetApi = void *(*)(void *);
    using MainloopIterate = int (*)(void *, int, int *);
    using MainloopFree = void (*)(void *);
    using ContextNew = void *(*)(void *, const char *);
    using ContextConnect = int (*)(void *, const char *, int, const void *);
    using ContextGetState = int (*)(const void *);
    using ContextVoid = void (*)(void *);
    const auto mainloopNew = reinterpret_cast<MainloopNew>(pulse.resolve("pa_mainloop_new"));
    const auto getApi = reinterpret_cast<MainloopGetApi>(pulse.resolve("pa_mainloop_get_api"));
    const auto iterate = reinterpret_cast<MainloopIterate>(pulse.resolve("pa_mainloop_iterate"));
    const auto mainloopFree = reinterpret_cast<MainloopFree>(pulse.resolve("pa_mainloop_free"));
    const auto contextNew = reinterpret_cast<ContextNew>(pulse.resolve("pa_context_new"));
    const auto connect = reinterpret_cast<ContextConnect>(pulse.resolve("pa_context_connect"));
    const auto getState = reinterpret_cast<ContextGetState>(pulse.resolve("pa_context_get_state"));
    const auto disconnect = reinterpret_cast<ContextVoid>(pulse.resolve("pa_context_disconnect"));
    const auto unref = reinterpret_cast<ContextVoid>(pulse.resolve("pa_context_unref"));
    if (!mainloopNew || !getApi || !iterate || !mainloopFree || !contextNew || !connect ||
        !getState || !disconnect || !unref)
        return SoundServer::Unknown;

    constexpr int noAutospawn = 1;                 // PA_CONTEXT_NOAUTOSPAWN
    constexpr int ready = 4, failed = 5, gone = 6; // pa_context_state_t
    void *loop = mainloopNew();
    if (!loop)
        return SoundServer::Unknown;
    void *context = contextNew(getApi(loop), "velmora");
    SoundServer answer = SoundServer::Silent;
    if (context && connect(context, nullptr, noAutospawn, nullptr) >= 0) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            iterate(loop, 0, nullptr); // never blocks; the loop below paces it
            const int state = getState(context);
            if (state == ready)
                answer = SoundServer::Answers;
            if (state == ready || state == failed || state == gone)
                break;
            QThread::msleep(2);
        }
        disconnect(context);
    }
    if (context)
        unref(context);
    mainloopFree(loop);
    return answer;
}

// A Qt TextToSpeech engine: speech-dispatcher, the platform's own, or Qt's flite plugin where
// flite is not built in.
class TextToSpeechEngine : public SpeechEngine {
  public:
    explicit TextToSpeechEngine(std::unique_ptr<QTextToSpeech> tts) : m_tts(std::move(tts)) {}
    QString name() const override { return m_tts->engine(); }
    void say(const QString &text) override { m_tts->say(text); }
    void stop() override { m_tts->stop(QTextToSpeech::BoundaryHint::Immediate); }
    void setRate(double rate) override { m_tts->setRate(rate); }

  private:
    std::unique_ptr<QTextToSpeech> m_tts;
};

// Builds the engine called `name` (empty: the platform's default), or null when it does not work.
std::unique_ptr<SpeechEngine> makeEngine(const QString &name) {
#ifdef VELMORA_FLITE
    if (name == QLatin1String("flite"))
        return makeFliteEngine();
#endif
    auto tts =
        name.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(name);
    // Qt's flite stays Ready but says "No audio device available" when it found no sound
    // output: it would never be heard, so the next engine gets its turn. (Qt 6.4's flite
    // reports a stale error reason even when it works; the text is reliable.)
    if (tts->state() == QTextToSpeech::Error || !tts->errorString().isEmpty())
        return nullptr;
    return std::make_unique<TextToSpeechEngine>(std::move(tts));
}

// Starts the speech thread once the first frame of a window is painted, so that building the
// engine neither delays that frame nor shares the processor with it; after a second at the
// latest, for a program that paints nothing. Owned by the voice: a start not yet made goes
// with it.
class DeferredStart : public QObject {
  public:
    explicit DeferredStart(std::function<void()> start) : m_start(std::move(start)) {
        QCoreApplication::instance()->installEventFilter(this);
        m_fallback.setSingleShot(true);
        QObject::connect(&m_fallback, &QTimer::timeout, this, [this] { fire(); });
        m_fallback.start(1000);
    }

    bool eventFilter(QObject *, QEvent *event) override {
        // The repaint that sends this event ends before a call queued now is run.
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this, [this] { fire(); }, Qt::QueuedConnection);
        }
        return false;
    }

    void fire() {
        if (!m_start)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        m_fallback.stop();
        const std::function<void()> start = std::move(m_start);
        m_start = nullptr;
        start();
    }

  private:
    std::function<void()> m_start;
    QTimer m_fallback;
    bool m_queued = false;
};

} // namespace

// Lives on the speech thread and owns the engine there; the voice only posts calls to it.
class QtVoiceWorker : public QObject {
  public:
    std::unique_ptr<SpeechEngine> engine;
    /// The pace for the engine, set by setSpeed before or after it is built.
    double rate = 0.0;
    /// Number of the newest Speak call: a queued older word is dropped, never spoken late.
    std::atomic<quint64> newest{0};

    // `wanted` names one engine; empty tries flite (in-process, no server), then
    // speech-dispatcher, then the platform's default engine.
    static QStringList candidates(const QString &wanted) {
        const QStringList available = QTextToSpeech::availableEngines();
        QStringList names;
        if (!wanted.isEmpty()) {
            if (available.contains(wanted))
                names << wanted;
            return names;
        }
        for (const QString &preferred : {QStringLiteral("flite"), QStringLiteral("speechd")})
            if (available.contains(preferred))
                names << preferred;
        if (names.isEmpty() && !available.isEmpty())
            names << QString(); // the platform's default engine
        return names;
    }

    void build(const QString &wanted, QtVoiceBuild &result) {
        try {
            for (const QString &name : candidates(wanted)) {
                if (result.abandoned)
                    break;
                if (name == QLatin1String("flite") &&
                    askSoundServer(QtVoice::soundServerTimeoutMs) == SoundServer::Silent)
                    continue;
                engine = makeEngine(name);
                if (engine) {
                    engine->setRate(rate);
                    break;
                }
            }
        } catch (...) {
            engine.reset(); // the voice stays silent
        }
        if (result.abandoned)
            engine.reset();
        else if (engine)
            result.engine = engine->name();
        result.finished = true;
        result.done.release();
    }
};

QtVoice::QtVoice(const QString &engine) : m_wanted(engine) {}

QtVoice::~QtVoice() {
    if (!m_thread)
        return;
    m_starter.reset();
    if (!m_build->started) {
        // Never started: the worker's queued calls go with it.
        delete m_worker;
        delete m_thread;
        return;
    }
    m_thread->quit();
    // A thread still building waits on a server that does not answer; it cleans up after
    // itself when that wait ends, so it is not waited for here.
    if (m_build->finished && m_thread->wait(QDeadlineTimer(shutdownTimeoutMs))) {
        delete m_thread;
    } else {
        m_build->abandoned = true;
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

bool QtVoice::create() {
    if (m_tried)
        return m_created;
    m_tried = true;
    if (!QCoreApplication::instance())
        return false; // no event loop to start the speech thread from
    try {
        m_build = std::make_shared<QtVoiceBuild>();
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("velmora-speech"));
        m_worker = new QtVoiceWorker;
        m_worker->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        // Building the engine costs about 10 ms of processor time and 1 MB; the window's first
        // frame comes first.
        m_starter = std::make_unique<DeferredStart>([this] { startBuilding(); });
        m_created = true;
        return true;
    } catch (...) {
        return false;
    }
}

void QtVoice::startBuilding() {
    if (m_build->started)
        return;
    m_build->started = true;
    m_thread->start();
    QtVoiceWorker *worker = m_worker;
    std::shared_ptr<QtVoiceBuild> build = m_build;
    const QString wanted = m_wanted;
    QMetaObject::invokeMethod(
        m_worker, [worker, wanted, build] { worker->build(wanted, *build); }, Qt::QueuedConnection);
}

bool QtVoice::ready() const {
    return m_build && m_build->finished && !m_build->engine.isEmpty();
}

bool QtVoice::waitForEngine(int timeoutMs) {
    if (!m_build)
        return false;
    if (m_starter) // nothing to wait for a frame of
        static_cast<DeferredStart *>(m_starter.get())->fire();
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_build->finished && !deadline.hasExpired()) {
        QCoreApplication::processEvents(); // runs the deferred start
        if (m_build->done.tryAcquire(1, 5))
            m_build->done.release(); // left for later waits
    }
    return ready();
}

QString QtVoice::engineName() const {
    return ready() ? m_build->engine : QString();
}

bool QtVoice::Register(const QString &site, const QString &application) {
    try {
        const QString base = QFileInfo(application).completeBaseName();
        m_application = base.isEmpty() ? site : base;
        return true;
    } catch (...) {
        return false;
    }
}

bool QtVoice::Speak(const QString &text, int flags) {
    if (!ready())
        return false;
    try {
        const bool cutOff = flags & 2;
        QtVoiceWorker *worker = m_worker;
        const quint64 number = ++worker->newest;
        // A word is short; anything longer is cut so one entry cannot keep the voice busy.
        const QString spoken = text.left(maxSpokenCharacters);
        return QMetaObject::invokeMethod(
            m_worker,
            [worker, text = spoken, cutOff, number] {
                if (!worker->engine || number != worker->newest)
                    return;
                if (cutOff)
                    worker->engine->stop();
                worker->engine->say(text);
            },
            Qt::QueuedConnection);
    } catch (...) {
        return false;
    }
}

bool QtVoice::StopSpeaking() {
    if (!ready())
        return false;
    try {
        QtVoiceWorker *worker = m_worker;
        return QMetaObject::invokeMethod(
            m_worker,
            [worker] {
                if (worker->engine)
                    worker->engine->stop();
            },
            Qt::QueuedConnection);
    } catch (...) {
        return false;
    }
}

bool QtVoice::setSpeed(int wordsPerMinute) {
    if (wordsPerMinute <= 0 || !m_created)
        return false;
    try {
        // Queued ahead of the build when that has not begun, so the engine starts at this pace.
        QtVoiceWorker *worker = m_worker;
        const double rate = rateForWordsPerMinute(wordsPerMinute);
        return QMetaObject::invokeMethod(
            m_worker,
            [worker, rate] {
                worker->rate = rate;
                if (worker->engine)
                    worker->engine->setRate(rate);
            },
            Qt::QueuedConnection);
    } catch (...) {
        return false;
    }
}

double QtVoice::rateForWordsPerMinute(int wordsPerMinute) {
    if (wordsPerMinute <= 0)
        return -1.0;
    const double stretch = double(normalWordsPerMinute) / wordsPerMinute;
    const double rate = stretch >= 1.0 ? -(stretch - 1.0) / 2.0 : (1.0 - stretch) * 1.75;
    return std::clamp(rate, -1.0, 1.0);
}

std::unique_ptr<Voice> makeDesktopVoice() {
    return std::make_unique<QtVoice>();
}
