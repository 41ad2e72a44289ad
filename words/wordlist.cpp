#include "wordlist.h"

#include "error.h"
#include "gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

namespace {
inline unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
} // namespace

bool sameEntry(const QByteArray &a, const QByteArray &b) {
    // Folding ASCII keeps lengths, so unequal lengths can never match: most misses end here.
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const auto *pa = reinterpret_cast<const unsigned char *>(a.constData());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.constData());
    qsizetype i = 0;
    while (i < n) {
        const unsigned char ca = pa[i], cb = pb[i];
        if (isGbkLead(ca) && i + 1 < n) {
            // A double-byte character compares as written, both bytes.
            if (ca != cb || pa[i + 1] != pb[i + 1])
                return false;
            i += 2;
        } else {
            if (ca != cb && foldAscii(ca) != foldAscii(cb))
                return false;
            ++i;
        }
    }
    return true;
}

std::vector<QByteArray> splitLines(const QByteArray &bytes) {
    const char *p = bytes.constData();
    const char *zero = static_cast<const char *>(std::memchr(p, 0, bytes.size()));
    const char *end = zero ? zero : p + bytes.size();
    std::vector<QByteArray> lines;
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\r' && *q != '\n')
            ++q;
        lines.emplace_back(p, q - p);
        if (q < end && *q == '\r')
            ++q;
        if (q < end && *q == '\n')
            ++q;
        p = q;
    }
    return lines;
}

const QByteArray &WordList::get(int position) const {
    if (position < 0 || position >= count())
        throw VelmoraError::indexOutOfBounds(position);
    return m_entries[static_cast<size_t>(position)];
}

void WordList::remove(int position) {
    if (position < 0 || position >= count())
        throw VelmoraError::indexOutOfBounds(position);
    m_entries.erase(m_entries.begin() + position);
}

int WordList::find(const QByteArray &entry) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (sameEntry(m_entries[i], entry))
            return static_cast<int>(i);
    return -1;
}

void WordList::appendAll(const WordList &other) {
    m_entries.insert(m_entries.end(), other.m_entries.begin(), other.m_entries.end());
}

void WordList::load(const QString &path) {
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw VelmoraError::cannotOpen(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VelmoraError::cannotOpen(path);
    m_entries = splitLines(bytes);
}

QByteArray WordList::serialize() const {
    qsizetype total = 0;
    for (const QByteArray &e : m_entries)
        total += e.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray &e : m_entries) {
        out.append(e);
        out.append("\r\n", 2);
    }
    return out;
}

void WordList::save(const QString &path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw VelmoraError::cannotCreate(path);
    const QByteArray bytes = serialize();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw VelmoraError::cannotCreate(path);
}
