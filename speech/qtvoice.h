#pragma once
// The desktop voice. Its engines: flite, synthesising in this process and played through Qt
// Multimedia (speech/fliteengine.cpp, where flite's headers were found at build time), and the
// Qt TextToSpeech engines (speech-dispatcher, the platform's own; Qt's flite plugin where flite
// is not built in). The engine is built and driven on a thread of its own: building one can
// wait many seconds on a sound or speech server that does not answer (measured: 30 s for Qt
// Multimedia on a deaf PulseAudio, 9.6 s for speech-dispatcher), and the window never waits.
// Nor does start-up: the thread starts once the window's first frame is painted, and words
// asked for before the engine is ready are not spoken.

#include "voice.h"

#include <QString>

#include <memory>

class QObject;
class QThread;
class QtVoiceWorker;
struct QtVoiceBuild;

class QtVoice : public Voice {
  public:
    /// The pace of the engines at rate 0, in words a minute (flite's normal pace).
    static constexpr int normalWordsPerMinute = 175;
    /// How long the speech thread waits for the sound server before it tries the next engine.
    static constexpr int soundServerTimeoutMs = 1000;
    /// How long the destructor waits for the speech thread to wind down.
    static constexpr int shutdownTimeoutMs = 1000;
    /// Longest text spoken, in characters.
    static constexpr int maxSpokenCharacters = 64;

    /// `engine` names the one Qt TextToSpeech engine to use; empty tries flite (in-process, no
    /// server), then speech-dispatcher, then the platform's default engine.
    explicit QtVoice(const QString &engine = QString());
    ~QtVoice() override;
    QtVoice(const QtVoice &) = delete;
    QtVoice &operator=(const QtVoice &) = delete;

    /// Takes the voice into use and returns at once: the speech thread starts from the event
    /// loop once a window has painted its first frame (a second later at most) and builds the
    /// engine there. Until the engine is ready, Speak and StopSpeaking do nothing and return
    /// false, so a round that starts earlier is silent and never waits. False only without an
    /// application object. Later calls return the first answer.
    bool create() override;
    /// Records the application's name (the base name of `application`, else `site`).
    bool Register(const QString &site, const QString &application) override;
    /// Queues `text` and returns at once. A flags value with bit 2 set (as 10 has) first cuts
    /// off whatever is still being spoken. False when no engine is ready.
    bool Speak(const QString &text, int flags) override;
    /// Queues an immediate stop and returns at once. False when no engine is ready.
    bool StopSpeaking() override;
    /// Sets the pace through rateForWordsPerMinute(), for the engine being built as well. False
    /// before create() or when the pace is not positive.
    bool setSpeed(int wordsPerMinute) override;

    /// Whether the engine has been built and takes words.
    bool ready() const;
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
    QString m_application;
    bool m_tried = false;
    bool m_created = false;
    QThread *m_thread = nullptr;
    QtVoiceWorker *m_worker = nullptr;
    std::shared_ptr<QtVoiceBuild> m_build;
    /// Context of the deferred start: a start still queued is dropped with the voice.
    std::unique_ptr<QObject> m_starter;
};
