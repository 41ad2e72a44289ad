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

/// The executable's folder as a path this process can open. A name that does not survive
/// decoding (GBK bytes from an archive made on Chinese Windows, under a UTF-8 locale) is
/// replaced by a link to the folder held open for the life of the process.
QString programFolder();

/// The path a folder's raw name gives: its decoded name when that encodes back to the same
/// bytes, else `/proc/self/fd/<n>` of the folder held open; empty when it cannot be opened.
QString openablePath(const QByteArray &raw);

/// A path as the player should read it: a held-open folder is shown by its own name, read as
/// GBK (the encoding such names come in).
QString displayPath(const QString &path);

/// The folder `relative` (which may climb with "..") from `base`, cleaned. From a held-open
/// folder it is found by the raw name and held open too: Qt cleans ".." by the text, which
/// would climb out of the link instead of the folder.
QString folderFrom(const QString &base, const QString &relative);
