#include "dictionary.h"

#include "entry.h"
#include "folders.h"
#include "gbk.h"
#include "safefile.h"
#include "wordlist.h"

#include <QDir>

namespace lists {

bool Dictionary::load(const QString &path) {
    m_meanings.clear();
    const auto bytes = safefile::read(QString(), path, 32 * 1024 * 1024);
    if (!bytes)
        return false;
    const std::vector<QByteArray> lines = splitLines(*bytes);
    m_meanings.reserve(static_cast<qsizetype>(lines.size()));
    for (const QByteArray &line : lines) {
        const QByteArray word = entryword(line);
        if (!word.isEmpty())
            add(word, entrymeaning(line));
    }
    return true;
}

void Dictionary::add(const QByteArray &word, const QByteArray &meaning) {
    if (!m_meanings.contains(word))
        m_meanings.insert(word, meaning);
}

QByteArray Dictionary::meaning(const QString &word) const {
    const QByteArray exact = toGbk(word);
    if (auto it = m_meanings.constFind(exact); it != m_meanings.constEnd())
        return *it;
    const QByteArray lower = toGbk(word.toLower());
    if (auto it = m_meanings.constFind(lower); it != m_meanings.constEnd())
        return *it;
    return {};
}

QString Dictionary::pathFor(const QString &booksDir) {
    return folderFrom(booksDir, QStringLiteral("../dict")) + QStringLiteral("/words.dict");
}

} // namespace lists
