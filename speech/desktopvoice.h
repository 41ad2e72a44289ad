#pragma once
// The voice of this desktop: its speech engine, or a silent voice where it has none.

#include "voice.h"

#include <memory>

std::unique_ptr<Voice> makeDesktopVoice();
