#pragma once
// One speech engine as QtVoice drives it. It is made, used and destroyed on the voice's speech
// thread, so none of its calls needs to be quick or thread-safe.

#include <QString>

#include <memory>

class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;
    /// The engine's name as QTextToSpeech would give it ("flite", "speechd", ...).
    virtual QString name() const = 0;
    /// Starts speaking `text` in place of whatever was still being spoken.
    virtual void say(const QString &text) = 0;
    /// Ends whatever is being spoken, at once.
    virtual void stop() = 0;
    /// The pace as QTextToSpeech's rate, -1..1 (0 is the engine's normal pace).
    virtual void setRate(double rate) = 0;
};

/// flite synthesising in this process and played through Qt Multimedia; null when there is no
/// sound output. Its voice is loaded when the first word is spoken; should that fail (a broken
/// flite install), the engine stays silent.
std::unique_ptr<SpeechEngine> makeFliteEngine();
