#pragma once
// The window's three faces, with installed faces of Chinese coverage as fallbacks.

#include <QFont>

/// "MS Sans Serif" or the nearest regular sans-serif face, at a pixel height.
QFont sansFont(int pixels, bool bold = false);
/// "宋体" or the nearest Song-style serif face, at a pixel height.
QFont songFont(int pixels);
/// "黑体" or the nearest heavy sans-serif face, bold, at a pixel height.
QFont heiFont(int pixels);
