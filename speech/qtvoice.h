#pragma once
// The desktop voice. Its engines, in the speech module (speech/engines.cpp): flite, synthesising
// in this process and played through Qt Multimedia (speech/fliteengine.cpp, where flite's
// headers were found at build time), and the Qt TextToSpeech engines (speech-dispatcher, the
// platform's own; Qt's flite plugin where flite is not built in). The engine is built and
// driven on a thread of its own: building one can wait many seconds on a sound or speech
// server that does not answer (measured: 30 s for Qt Multimedia on a deaf PulseAudio, 9.6 s
// for speech-dispatcher), and the window never waits. Nor does start-up: the module is loaded
// and the engine built when the voice is first needed, and a word asked for meanwhile waits
// for the engine on the speech thread.

#include "voice.h"

#include <QString>

#include <memory>

class QThread;
class QtVoiceWorker;
struct QtVoiceBuild;

class QtVoice : public Voice {
  public:
    /// The pace of the engines at rate 0, in words a minute (flite's normal pace).
    static constexpr int normalWordsPerMinute = 175;
    /// A word that waited longer than this for the engine is dropped, not spoken late.
    static constexpr int maxWordDelayMs = 3000;
    /// How long the destructor waits for the speech thread to wind down.
    static constexpr int shutdownTimeoutMs = 1000;
    /// Longest text spoken, in characters.
    static constexpr int maxSpokenCharacters = 64;

    /// `engine` names the one Qt TextToSpeech engine to use; empty tries flite (in-process, no
    /// server), then speech-dispatcher, then the platform's default engine. `module` is the
    /// speech module's path; empty looks beside the executable, then where it is installed.
    explicit QtVoice(const QString &engine = QString(), const QString &module = QString());
    ~QtVoice() override;
    QtVoice(const QtVoice &) = delete;
    QtVoice &operator=(const QtVoice &) = delete;

    /// Takes the voice into use and returns at once; nothing is loaded yet. The speech thread
    /// loads the module and builds the engine at prepare() or the first Speak. False only
    /// without an application object. Later calls return the first answer.
    bool create() override;
    /// Starts building the engine on the speech thread, if that has not begun.
    void prepare() override;
    /// Records the application's name (the base name of `application`, else `site`).
    bool Register(const QString &site, const QString &application) override;
    /// Queues `text` and returns at once, starting the engine's build if need be; the word is
    /// spoken once the engine is ready unless a newer word or a stop comes first or it waited
    /// longer than maxWordDelayMs. A flags value with bit 2 set (as 10 has) first cuts off
    /// whatever is still being spoken. False once the engine has failed.
    bool Speak(const QString &text, int flags) override;
    /// Queues an immediate stop, dropping a word still waiting for the engine, and returns at
    /// once. False once the engine has failed.
    bool StopSpeaking() override;
    /// Sets the pace through rateForWordsPerMinute(), for the engine being built as well. False
    /// before create() or when the pace is not positive.
    bool setSpeed(int wordsPerMinute) override;

    /// Whether the engine has been built and takes words.
    bool ready() const;
    /// Whether building the engine has ended without one: the voice stays silent.
    bool failed() const;
    /// Starts building the engine now if that has not begun, then runs the event loop until the
    /// engine is built or has failed, at most `timeoutMs`; returns ready(). For tests and
    /// benchmarks: the game itself never waits for the voice.
    bool waitForEngine(int timeoutMs);
    /// The engine in use once ready(), else empty.
    QString engineName() const;
    /// The name recorded by Register().
    QString applicationName() const { return m_application; }

    /// Maps words a minute onto QTextToSpeech's rate (-1..1). The engines stretch every sound by
    /// 1 - 2*rate below rate 0 and by 1 - rate*100/175 above it (speech-dispatcher's rule, which
    /// Qt's flite engine follows). A pace of w words a minute against the normal 175 needs a
    /// stretch s = 175/w, so rate = -(s - 1)/2 when s >= 1 and rate = (1 - s)*1.75 when s < 1,
    /// clamped to -1..1 (about 58 to 408 words a minute). 130 gives -0.173.
    static double rateForWordsPerMinute(int wordsPerMinute);

  private:
    void startBuilding();

    QString m_wanted;
    QString m_module;
    QString m_application;
    bool m_tried = false;
    bool m_created = false;
    QThread *m_thread = nullptr;
    QtVoiceWorker *m_worker = nullptr;
    std::shared_ptr<QtVoiceBuild> m_build;
};
