#include "wordlist.h"

#include "error.h"
#include "gbk.h"

#include "safefile.h"

#include <algorithm>
#include <cstring>

namespace {
inline unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
} // namespace

bool sameEntry(QByteArrayView a, QByteArrayView b) {
    // Folding ASCII keeps lengths, so unequal lengths can never match: most misses end here.
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const auto *pa = reinterpret_cast<const unsigned char *>(a.data());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.data());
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

QByteArray entryKey(QByteArrayView entry) {
    QByteArray key(entry.data(), entry.size());
    auto *p = reinterpret_cast<unsigned char *>(key.data());
    const qsizetype n = key.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isGbkLead(p[i]) && i + 1 < n)
            ++i; // both bytes of a double-byte character stay as written
        else
            p[i] = foldAscii(p[i]);
    }
    return key;
}

namespace {
// Calls `line(begin, length)` for each entry of the file bytes, by the line rules.
template <typename F> void forEachLine(const QByteArray &bytes, F line) {
    const char *const base = bytes.constData();
    const char *p = base;
    const char *zero = static_cast<const char *>(std::memchr(p, 0, bytes.size()));
    const char *end = zero ? zero : p + bytes.size();
    // The next CR and the next LF, each found with a fast scan and looked for again only once
    // passed: a file with LF line ends is scanned for CR once.
    auto next = [end](const char *from, char c) {
        const void *hit = std::memchr(from, c, static_cast<size_t>(end - from));
        return hit ? static_cast<const char *>(hit) : end;
    };
    const char *cr = next(p, '\r'), *lf = next(p, '\n');
    while (p < end) {
        if (cr < p)
            cr = next(p, '\r');
        if (lf < p)
            lf = next(p, '\n');
        const char *q = std::min(cr, lf);
        line(p - base, q - p);
        if (q < end && *q == '\r')
            ++q;
        if (q < end && *q == '\n')
            ++q;
        p = q;
    }
}
} // namespace

std::vector<QByteArray> splitLines(const QByteArray &bytes) {
    std::vector<QByteArray> lines;
    forEachLine(bytes, [&](qsizetype offset, qsizetype length) {
        lines.emplace_back(bytes.constData() + offset, length);
    });
    return lines;
}

size_t WordList::addBlock(const QByteArray &bytes) {
    if (!m_freeBlocks.empty()) {
        const size_t slot = m_freeBlocks.back();
        m_freeBlocks.pop_back();
        m_blocks[slot] = bytes;
        m_uses[slot] = 0;
        return slot;
    }
    m_blocks.push_back(bytes);
    m_uses.push_back(0);
    return m_blocks.size() - 1;
}

QByteArray WordList::get(int position) const {
    if (position < 0 || position >= count())
        throw VelmoraError::indexOutOfBounds(position);
    const Slice &s = m_entries[static_cast<size_t>(position)];
    const QByteArray &block = m_blocks[s.block];
    if (s.offset == 0 && s.length == block.size())
        return block; // shared, not copied
    return view(s).toByteArray();
}

void WordList::append(const QByteArray &entry) {
    const size_t block = addBlock(entry);
    ++m_uses[block];
    m_entries.push_back({block, 0, entry.size()});
}

void WordList::remove(int position) {
    if (position < 0 || position >= count())
        throw VelmoraError::indexOutOfBounds(position);
    const size_t block = m_entries[static_cast<size_t>(position)].block;
    m_entries.erase(m_entries.begin() + position);
    if (--m_uses[block] == 0) {
        m_blocks[block] = QByteArray();
        m_freeBlocks.push_back(block);
    }
}

int WordList::find(QByteArrayView entry) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].length == entry.size() && sameEntry(view(m_entries[i]), entry))
            return static_cast<int>(i);
    return -1;
}

void WordList::clear() {
    m_entries.clear();
    m_blocks.clear();
    m_uses.clear();
    m_freeBlocks.clear();
}

void WordList::appendAll(const WordList &other) {
    // The other list's blocks are shared, not copied; each entry keeps its slice.
    std::vector<size_t> slot(other.m_blocks.size(), SIZE_MAX);
    for (const Slice &s : other.m_entries) {
        if (slot[s.block] == SIZE_MAX)
            slot[s.block] = addBlock(other.m_blocks[s.block]);
        ++m_uses[slot[s.block]];
        m_entries.push_back({slot[s.block], s.offset, s.length});
    }
}

bool WordList::load(const QString &path, const QString &root) {
    const std::optional<QByteArray> read = safefile::read(root, path, maxFileBytes);
    if (!read)
        throw VelmoraError::cannotOpen(path);
    const QByteArray &bytes = *read;
    std::vector<Slice> entries;
    bool withinLimits = true;
    forEachLine(bytes, [&](qsizetype offset, qsizetype length) {
        if (length > maxEntryBytes || entries.size() >= size_t(maxEntries))
            withinLimits = false;
        else if (withinLimits)
            entries.push_back({0, offset, length});
    });
    if (!withinLimits)
        throw VelmoraError::cannotOpen(path);
    clear();
    if (!entries.empty()) {
        addBlock(bytes);
        m_uses[0] = static_cast<int>(entries.size());
        m_entries = std::move(entries);
    }
    return !bytes.contains('\0');
}

QByteArray WordList::serialize() const {
    qsizetype total = 0;
    for (const Slice &s : m_entries)
        total += s.length + 2;
    QByteArray out;
    out.reserve(total);
    for (const Slice &s : m_entries) {
        out.append(view(s));
        out.append("\r\n", 2);
    }
    return out;
}

int WordList::countWithinLimits() const {
    qint64 bytes = 0;
    int n = 0;
    for (const Slice &s : m_entries) {
        bytes += s.length + 2;
        if (n >= maxEntries || s.length > maxEntryBytes || bytes > maxFileBytes)
            break;
        ++n;
    }
    return n;
}

WordList WordList::slice(int from, int count) const {
    WordList out;
    for (int i = std::max(from, 0); i < this->count() && out.count() < count; ++i)
        out.append(get(i));
    return out;
}

void WordList::save(const QString &path, const QString &root) const {
    if (!safefile::write(root, path, serialize()))
        throw VelmoraError::cannotCreate(path);
}
