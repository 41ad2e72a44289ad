#pragma once
// The shipped dictionary: headwords with concise Chinese meanings, one "[W]word[M]meaning" line
// each, GBK, the same format as a book. Used to give meanings to a list of bare words.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace lists {

class Dictionary {
  public:
    /// Reads the dictionary file; false (and an empty dictionary) when it cannot be read.
    bool load(const QString &path);
    /// Adds one headword (tests, and the loader).
    void add(const QByteArray &word, const QByteArray &meaning);
    /// The meaning of `word` in GBK bytes, empty when unknown. The spelling as given is tried
    /// first, then its lower case ("China" before "china", "Apple" finds "apple").
    QByteArray meaning(const QString &word) const;
    int size() const { return static_cast<int>(m_meanings.size()); }

    /// Where the dictionary lies for a program whose books are in `booksDir`: dict/words.dict
    /// beside the books' folder.
    static QString pathFor(const QString &booksDir);

  private:
    QHash<QByteArray, QByteArray> m_meanings;
};

} // namespace lists
