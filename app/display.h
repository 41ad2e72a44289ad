#pragma once
// Whether the program has a display to open its window on, checked before Qt starts.

/// True when Qt can open a window: a platform other than X11 or Wayland is chosen
/// (QT_QPA_PLATFORM=offscreen, vnc, ...), or DISPLAY or WAYLAND_DISPLAY is set. Null or empty
/// values count as unset.
bool hasDisplay(const char *platform, const char *display, const char *waylandDisplay);

/// Checks the environment. Without a display it prints one line, in Chinese and English, that
/// says so and how to start the program with one, and returns false; Qt would otherwise abort
/// with advice to reinstall.
bool checkDisplay();
