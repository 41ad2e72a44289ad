#pragma once
// GBK bytes to Unicode, for display and speech only; files stay bytes.

#include <QByteArray>
#include <QString>

/// Decodes GBK text. A lead byte left alone at the end (a meaning cut inside a
/// character) is dropped instead of showing a replacement glyph.
QString fromGbk(const QByteArray &bytes);
/// Encodes text as GBK (used for texts the program writes into word lists in tests and tools).
QByteArray toGbk(const QString &text);
/// True for a byte that starts a two-byte GBK character.
inline bool isGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
