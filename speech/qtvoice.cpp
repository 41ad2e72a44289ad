#include "qtvoice.h"

#include "desktopvoice.h"
#include "speechengine.h"
#include "folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLibrary>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>

// What the voice and the speech thread share about the engine being built. The thread may
// outlive the voice when a server keeps it waiting, so this is held by both.
struct QtVoiceBuild {
    QSemaphore done;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> abandoned{false};
    QString engine; // written before `finished` is set, read only after it
};

// Lives on the speech thread and owns the engine there; the voice only posts calls to it.
class QtVoiceWorker : public QObject {
  public:
    std::unique_ptr<SpeechEngine> engine;
    /// The pace for the engine, set by setSpeed before or after it is built.
    double rate = 0.0;
    /// Number of the newest Speak call: a queued older word is dropped, never spoken late.
    std::atomic<quint64> newest{0};

    /// Builds the engine from the speech module `module`, then sets its pace.
    void build(const QString &module, const QString &wanted, QtVoiceBuild &result) {
        try {
            // The module stays loaded for good: the engine's code lives there.
            QLibrary library(module);
            library.setLoadHints(QLibrary::PreventUnloadHint);
            const auto buildEngine =
                reinterpret_cast<BuildSpeechEngine>(library.resolve(VELMORA_BUILD_SPEECH_ENGINE));
            if (buildEngine && !result.abandoned)
                engine.reset(buildEngine(wanted, result.abandoned));
            if (engine)
                engine->setRate(rate);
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

namespace {
// The speech module beside the executable (the program folder, or the build), else where it
// is installed relative to it.
QString findModule() {
    const QString dir = programFolder();
    for (const QString &candidate :
         {dir + QStringLiteral("/" VELMORA_SPEECH_MODULE),
          dir + QStringLiteral("/" VELMORA_SPEECH_INSTALLED_DIR "/" VELMORA_SPEECH_MODULE)}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}
} // namespace

QtVoice::QtVoice(const QString &engine, const QString &module)
    : m_wanted(engine), m_module(module) {}

QtVoice::~QtVoice() {
    if (!m_thread)
        return;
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
        return false; // no event loop to drive the speech thread
    try {
        if (m_module.isEmpty())
            m_module = findModule();
        m_build = std::make_shared<QtVoiceBuild>();
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("velmora-speech"));
        m_worker = new QtVoiceWorker;
        m_worker->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_created = true;
        return true;
    } catch (...) {
        return false;
    }
}

void QtVoice::prepare() {
    if (m_created)
        startBuilding();
}

void QtVoice::startBuilding() {
    if (m_build->started)
        return;
    m_build->started = true;
    m_thread->start();
    QtVoiceWorker *worker = m_worker;
    std::shared_ptr<QtVoiceBuild> build = m_build;
    const QString wanted = m_wanted;
    const QString module = m_module;
    QMetaObject::invokeMethod(
        m_worker, [worker, module, wanted, build] { worker->build(module, wanted, *build); },
        Qt::QueuedConnection);
}

bool QtVoice::failed() const {
    return m_build && m_build->finished && m_build->engine.isEmpty();
}

bool QtVoice::ready() const {
    return m_build && m_build->finished && !m_build->engine.isEmpty();
}

bool QtVoice::waitForEngine(int timeoutMs) {
    if (!m_build)
        return false;
    if (m_created)
        startBuilding();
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
    if (!m_created || failed())
        return false;
    try {
        startBuilding();
        const bool cutOff = flags & 2;
        QtVoiceWorker *worker = m_worker;
        const quint64 number = ++worker->newest;
        // A word is short; anything longer is cut so one entry cannot keep the voice busy.
        const QString spoken = text.left(maxSpokenCharacters);
        // Asked for while the engine is still being built, the word waits for it on the
        // speech thread, unless a newer word or a stop comes first or the engine is late.
        const QDeadlineTimer stale(maxWordDelayMs);
        return QMetaObject::invokeMethod(
            m_worker,
            [worker, text = spoken, cutOff, number, stale] {
                if (!worker->engine || number != worker->newest || stale.hasExpired())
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
    if (!m_created || failed())
        return false;
    try {
        QtVoiceWorker *worker = m_worker;
        ++worker->newest; // a word still waiting for the engine is not spoken
        if (!m_build->started)
            return true; // nothing has been spoken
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
