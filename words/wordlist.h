#pragma once
// An ordered list of entries, loaded from and saved to word-list files as raw bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

/// True when two entries are the same text apart from the case of ASCII letters.
/// GBK is read as characters: the trail byte of a double-byte character is never folded,
/// even where it looks like an ASCII letter.
bool sameEntry(QByteArrayView a, QByteArrayView b);

/// The entry with its ASCII letters folded by the rule of sameEntry: two entries are the same
/// exactly when their keys are equal, so the key serves hash sets and maps.
QByteArray entryKey(QByteArrayView entry);

/// Cuts file bytes into entries: lines end at CR, LF or CR LF, a zero byte ends the text,
/// and a final line break adds no empty entry.
std::vector<QByteArray> splitLines(const QByteArray &bytes);

class WordList {
  public:
    int count() const { return static_cast<int>(m_entries.size()); }
    /// The entry at `position`; throws "List index out of bounds (%d)" outside the list.
    QByteArray get(int position) const;
    /// Puts `entry` after the last entry; no check for equal entries.
    void append(const QByteArray &entry);
    /// Takes the entry at `position` out; throws outside the list.
    void remove(int position);
    /// The lowest position holding an entry equal to `entry` (sameEntry), or -1.
    int find(QByteArrayView entry) const;
    void clear();
    void appendAll(const WordList &other);
    /// Largest word-list file read, in bytes; a longer one is refused.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    /// Most entries a file may hold, and the longest entry in bytes; more is refused.
    static constexpr int maxEntries = 100000;
    static constexpr qsizetype maxEntryBytes = 1024;
    /// Replaces the contents with the file's lines; throws "Cannot open file %s" and leaves
    /// the list unchanged when the file cannot be read, is not a regular file inside `root`
    /// (empty: anywhere), is a link, or breaks the limits above. Returns false when a zero
    /// byte cut the text short, so the list holds only the part before it.
    bool load(const QString &path, const QString &root = QString());
    /// Writes every entry followed by CR LF through a temporary file renamed over `path` once
    /// every byte is on disk; throws "Cannot create file %s" and leaves the old file as it was
    /// on failure, and when `path` is not a writable regular file inside `root`.
    void save(const QString &path, const QString &root = QString()) const;
    /// The file's bytes as save writes them.
    QByteArray serialize() const;
    /// How many entries from the first on make a file that load accepts (the limits above).
    int countWithinLimits() const;
    /// A list of the entries from `from` on, at most `count` of them.
    WordList slice(int from, int count) const;

  private:
    // Entries are slices of shared byte blocks: a loaded file stays one block, so loading
    // costs no allocation per line, and copies between lists share the blocks.
    struct Slice {
        size_t block;
        qsizetype offset, length;
    };
    QByteArrayView view(const Slice &s) const {
        return QByteArrayView(m_blocks[s.block].constData() + s.offset, s.length);
    }
    size_t addBlock(const QByteArray &bytes);
    std::vector<QByteArray> m_blocks;
    std::vector<int> m_uses;          ///< entries using each block; a block at 0 is freed
    std::vector<size_t> m_freeBlocks; ///< block slots free for reuse
    std::vector<Slice> m_entries;
};
