#pragma once
// Where the program's files live: the books, and the player's own files (score.ini and the
// review and mastered lists).

#include <QString>

struct Folders {
    QString books;  ///< holds 0.wrd ... 78.wrd
    QString player; ///< holds score.ini and wrd/ with err.wrd and right.wrd
    bool installed = false;
};

/// Portable when the executable's folder holds wrd/ with a book or a player's list in it,
/// writable or not: everything is read and written there. Otherwise installed: the books come
/// from `<exe>/../share/velmora/wrd`, and the player's files live in `playerData` (the user's
/// data folder).
Folders locateFolders(const QString &executableDir, const QString &playerData);

/// Creates the player's folder and its wrd/ with empty lists where none exist. False when
/// the folder cannot be made.
bool preparePlayerFolder(const QString &player);

/// The folder preparePlayerFolder() could not make: the player's folder, or its wrd/.
QString unmadeFolder(const QString &player);
