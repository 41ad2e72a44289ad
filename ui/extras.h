#pragma once
// What the window offers beyond the game: a right-click menu and keyboard shortcuts, no
// control of its own. With none of it used, the game is unchanged.

class TForm1;

/// Sets the window's right-click menu, adds the actions' shortcuts to the window, and installs
/// the learning history's recorder as its play listener. Call once, after the window is made.
void installExtras(TForm1 *form);
