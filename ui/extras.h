#pragma once
// What the game offers beside the specified window: a right-click menu on the window and its
// keyboard shortcuts. With none of it used, the game is unchanged.

class TForm1;

/// Installs the right-click menu and the shortcuts on `form`, and the learning history's
/// recorder as its play listener. Call once, after the window is made.
void installExtras(TForm1 *form);
