// A silent voice for desktops without a speech engine: creation fails, so the game stays quiet.
#include "desktopvoice.h"

namespace {
class NullVoice : public Voice {
  public:
    bool create() override { return false; }
    bool Register(const QString &, const QString &) override { return false; }
    bool Speak(const QString &, int) override { return false; }
    bool StopSpeaking() override { return false; }
    bool setSpeed(int) override { return false; }
};
} // namespace

std::unique_ptr<Voice> makeDesktopVoice() {
    return std::make_unique<NullVoice>();
}
