#pragma once
// The voice that speaks each new word. The game calls it only when speech is available and
// wanted; every call may fail (false or an exception) and the game carries on silently.

#include <QString>

class Voice {
  public:
    virtual ~Voice() = default;
    /// Creates the speech engine. Returns within a short bounded time; false when there is none.
    virtual bool create() = 0;
    /// Registers the program with the engine (site, application path).
    virtual bool Register(const QString &site, const QString &application) = 0;
    /// Starts speaking `text` and returns at once. Flags 10: speak asynchronously and cut off
    /// whatever was still being spoken.
    virtual bool Speak(const QString &text, int flags) = 0;
    /// Cuts off whatever is being spoken.
    virtual bool StopSpeaking() = 0;
    /// Sets the speaking speed in words a minute.
    virtual bool setSpeed(int wordsPerMinute) = 0;
    /// A word is likely soon (the player is heading for a game): an engine that is built on
    /// first use may start building now. Never waits.
    virtual void prepare() {}
};
