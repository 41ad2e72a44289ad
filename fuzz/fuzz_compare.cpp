// Comparing entries: sameEntry against a character-by-character model of GBK text, and the
// symmetry and case rules any comparison of this kind must keep.
#include "fuzz_support.h"
#include "wordlist.h"

#include <cstdint>
#include <vector>

namespace {
bool isLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool isLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

// The characters of GBK text, each as one number: a lead byte with the byte after it is a
// double-byte character kept as written; any other byte is one character, letters folded
// to lower case. A lead byte at the very end stands alone.
std::vector<uint32_t> characters(const QByteArray &s) {
    std::vector<uint32_t> out;
    const auto *p = reinterpret_cast<const unsigned char *>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        if (isLead(p[i]) && i + 1 < n) {
            out.push_back(0x10000u | (uint32_t(p[i]) << 8) | p[i + 1]);
            i += 2;
        } else {
            const unsigned char c = p[i];
            out.push_back((c >= 'A' && c <= 'Z') ? c + 32u : c);
            ++i;
        }
    }
    return out;
}

bool modelSame(const QByteArray &a, const QByteArray &b) {
    return characters(a) == characters(b);
}

// Upper-cases every byte that looks like an ASCII letter and tells whether one of them was
// the trail byte of a double-byte character.
QByteArray upperEveryByte(const QByteArray &s, bool *touchedTrail) {
    QByteArray out = s;
    *touchedTrail = false;
    const auto *p = reinterpret_cast<const unsigned char *>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i)
        if (isLower(p[i]))
            out[i] = static_cast<char>(p[i] - 32);
    for (qsizetype i = 0; i < n;) {
        if (isLead(p[i]) && i + 1 < n) {
            if (isLower(p[i + 1]))
                *touchedTrail = true;
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

void checkPair(const QByteArray &a, const QByteArray &b) {
    const bool ab = sameEntry(a, b);
    FUZZ_CHECK(ab == sameEntry(b, a));
    FUZZ_CHECK(ab == modelSame(a, b));
    if (ab)
        FUZZ_CHECK(a.size() == b.size());
}

void checkOne(const QByteArray &a) {
    FUZZ_CHECK(sameEntry(a, a));
    FUZZ_CHECK(sameEntry(a, QByteArray(a.constData(), a.size()))); // a separate copy
    bool touchedTrail = false;
    const QByteArray upper = upperEveryByte(a, &touchedTrail);
    // Upper case on single-byte letters only is the same entry; changing a trail byte is not.
    FUZZ_CHECK(sameEntry(a, upper) == !touchedTrail);
    FUZZ_CHECK(sameEntry(upper, a) == !touchedTrail);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the cut: its low bit asks for two halves of equal length (the
    // pairs where case and GBK matter), otherwise the rest is cut at (byte >> 1).
    const unsigned char control = data[0];
    const QByteArray rest = bytesOf(data + 1, size - 1);
    QByteArray a, b;
    if (control & 1) {
        const qsizetype half = rest.size() / 2;
        a = rest.left(half);
        b = rest.mid(half, half);
    } else {
        const qsizetype cut = qMin<qsizetype>(control >> 1, rest.size());
        a = rest.left(cut);
        b = rest.mid(cut);
    }
    checkPair(a, b);
    checkOne(a);
    checkOne(b);
    return 0;
}
