#pragma once
// The player's own books: imported lists kept in the player's folder as word-list files of the
// game's format, in wrd/own/, named by their book index ("79.wrd", "80.wrd", ...), with their
// titles in wrd/own/index.txt (UTF-8, one "file<TAB>title" line per book, CR LF). The book
// index of own book k is 79 + k: its row in the book list and its record key ("Score79").

#include "importer.h"

#include <QString>
#include <vector>

namespace lists {

struct OwnBook {
    QString fileName; ///< in wrd/own/
    QString title;
};

/// The first own book's index: right after the shipped books.
constexpr int firstOwnBook = 79;

/// `player`/wrd/own
QString ownFolder(const QString &player);
/// The full path of an own book's file.
QString ownBookPath(const QString &player, const OwnBook &book);

/// The own books listed in the index, in order; empty when there is none. `ok` is false when
/// an index exists but cannot be read (then nothing may be added, so nothing is overwritten).
std::vector<OwnBook> readOwnBooks(const QString &player, bool *ok = nullptr);

/// The entries as a word-list file: GBK, "[W]word[M]meaning", each line ending in CR LF.
QByteArray wordListBytes(const std::vector<ImportedEntry> &entries);

struct AddedBook {
    QString error; ///< non-empty: nothing was added
    int bookIndex = -1;
    QString path;
    QString title;
};

/// Saves `entries` as a new own book titled `title` (its blanks tidied; empty: "我的单词表")
/// in a file that did not exist, then adds it to the index. Both writes go through the safe
/// save; a failed index write takes the new file away again.
AddedBook addOwnBook(const QString &player, const QString &title,
                     const std::vector<ImportedEntry> &entries);

} // namespace lists
