#pragma once
// An entry is one line of a word-list file: "[W]word[T]transcription[M]meaning", GBK bytes.
// The cut-out rules work on bytes and always yield a text, whatever the line holds.

#include <QByteArray>

/// The word: sub(4, end - W - 3), where end is the first "[T]" or else the first "[M]".
QByteArray entryword(const QByteArray &entry);
/// The meaning: at most 256 bytes behind the first "[M]".
QByteArray entrymeaning(const QByteArray &entry);

/// Bytes of `s` from 1-based position `start`, at most `length` of them (Pascal's Copy).
QByteArray pascalCopy(const QByteArray &s, qsizetype start, qsizetype length);
