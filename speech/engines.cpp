// The speech module: every engine the voice can use, built on the voice's speech thread when
// the voice is first needed. The program itself links none of their libraries.

#include "speechengine.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QStringList>
#include <QTextToSpeech>
#include <QThread>

#include <memory>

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

// `wanted` names one engine; empty tries flite (in-process, no server), then speech-dispatcher,
// then the platform's default engine.
QStringList candidates(const QString &wanted) {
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

// How long the sound server may take to answer before flite is passed over.
constexpr int soundServerTimeoutMs = 1000;

} // namespace

extern "C" Q_DECL_EXPORT SpeechEngine *
velmora_build_speech_engine_1(const QString &wanted, const std::atomic<bool> &abandoned) {
    try {
        for (const QString &name : candidates(wanted)) {
            if (abandoned)
                return nullptr;
            if (name == QLatin1String("flite") &&
                askSoundServer(soundServerTimeoutMs) == SoundServer::Silent)
                continue;
            if (std::unique_ptr<SpeechEngine> engine = makeEngine(name))
                return engine.release();
        }
    } catch (...) {
        // no engine: the voice stays silent
    }
    return nullptr;
}
