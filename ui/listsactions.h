#pragma once
// The lists window's actions: open it (Ctrl+L) and import a list (Ctrl+I).

class QMenu;
class TForm1;

/// Adds the lists actions to `menu`, parented to `form` and with their shortcuts.
void addListsActions(QMenu *menu, TForm1 *form);
