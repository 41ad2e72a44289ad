#pragma once
// An ordered list of entries, loaded from and saved to word-list files as raw bytes.

#include <QByteArray>
#include <QString>
#include <vector>

/// True when two entries are the same text apart from the case of ASCII letters.
/// GBK is read as characters: the trail byte of a double-byte character is never folded,
/// even where it looks like an ASCII letter.
bool sameEntry(const QByteArray &a, const QByteArray &b);

/// Cuts file bytes into entries: lines end at CR, LF or CR LF, a zero byte ends the text,
/// and a final line break adds no empty entry.
std::vector<QByteArray> splitLines(const QByteArray &bytes);

class WordList {
public:
    int count() const { return static_cast<int>(m_entries.size()); }
    /// The entry at `position`; throws "List index out of bounds (%d)" outside the list.
    const QByteArray &get(int position) const;
    void append(const QByteArray &entry) { m_entries.push_back(entry); }
    /// Takes the entry at `position` out; throws outside the list.
    void remove(int position);
    /// The lowest position holding an entry equal to `entry` (sameEntry), or -1.
    int find(const QByteArray &entry) const;
    void clear() { m_entries.clear(); }
    void appendAll(const WordList &other);
    /// Replaces the contents with the file's lines; throws "Cannot open file %s" and leaves
    /// the list unchanged when the file cannot be read.
    void load(const QString &path);
    /// Writes every entry followed by CR LF through a temporary file renamed over `path`;
    /// throws "Cannot create file %s" and leaves the old file as it was on failure.
    void save(const QString &path) const;
    /// The file's bytes as save writes them.
    QByteArray serialize() const;

private:
    std::vector<QByteArray> m_entries;
};
