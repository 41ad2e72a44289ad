#include "entry.h"

namespace {
// 1-based position of the first occurrence of `marker`, or 0.
qsizetype markerPos(const QByteArray &entry, const char *marker) {
    return entry.indexOf(marker) + 1;
}
} // namespace

QByteArray pascalCopy(const QByteArray &s, qsizetype start, qsizetype length) {
    if (start < 1)
        start = 1;
    if (start > s.size() || length <= 0)
        return QByteArray();
    return s.mid(start - 1, length);
}

QByteArray entryword(const QByteArray &entry) {
    const qsizetype w = markerPos(entry, "[W]");
    const qsizetype t = markerPos(entry, "[T]");
    const qsizetype end = t > 0 ? t : markerPos(entry, "[M]");
    return pascalCopy(entry, 4, end - w - 3);
}

QByteArray entrymeaning(const QByteArray &entry) {
    return pascalCopy(entry, markerPos(entry, "[M]") + 3, 256);
}
