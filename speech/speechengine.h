#pragma once
// One speech engine as QtVoice drives it. It is made, used and destroyed on the voice's speech
// thread, so none of its calls needs to be quick or thread-safe.
//
// The engines live in a module of their own (velmora-speech.so) that the speech thread loads
// when the voice is first needed: they link Qt TextToSpeech, Qt Multimedia and flite, 25 more
// shared libraries than the window needs, which the program would otherwise load before its
// first frame.

#include <QString>

#include <atomic>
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

/// The module's file name. It lies beside the executable, or where the build installs it
/// (VELMORA_SPEECH_INSTALLED_DIR, relative to the executable's folder).
#define VELMORA_SPEECH_MODULE "velmora-speech.so"

/// The module's one entry point, looked up by this name: builds the engine called `wanted`
/// (empty: flite in this process, then speech-dispatcher, then the platform's default), or
/// returns null when none works. It gives up between candidates once `abandoned` is set. The
/// caller owns the engine and keeps the module loaded while it lives.
using BuildSpeechEngine = SpeechEngine *(*)(const QString &wanted,
                                            const std::atomic<bool> &abandoned);
#define VELMORA_BUILD_SPEECH_ENGINE "velmora_build_speech_engine_1"

/// flite synthesising in this process and played through Qt Multimedia; null when there is no
/// sound output. Its voice is loaded when the first word is spoken; should that fail (a broken
/// flite install), the engine stays silent.
std::unique_ptr<SpeechEngine> makeFliteEngine();
