#pragma once
// What the window offers beyond the game: a right-click menu and keyboard shortcuts, no
// control of its own.

class TForm1;

/// Sets the window's right-click menu and adds the actions' shortcuts to the window.
void installExtras(TForm1 *form);
