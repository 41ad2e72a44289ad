#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
// The families of `wanted` that this machine has, in order. Each family a font names but the
// machine lacks costs a fontconfig look-up when the font is first used (4-5 ms of start-up for
// the window's three faces, measured), and Qt would skip it anyway. Where none is installed,
// the whole list is kept for Qt's own fallback.
QStringList installed(const QStringList &wanted) {
    static const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString &family : wanted)
        if (families.contains(family, Qt::CaseInsensitive))
            found << family;
    return found.isEmpty() ? wanted : found;
}

QFont make(const QStringList &families, int pixels, bool bold) {
    QFont f;
    f.setFamilies(installed(families));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
} // namespace

QFont sansFont(int pixels, bool bold) {
    return make({"MS Sans Serif", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "DejaVu Sans"}, pixels,
                bold);
}

QFont songFont(int pixels) {
    return make({QString::fromUtf8("宋体"), "SimSun", "AR PL UMing CN", "Noto Serif CJK SC",
                 "WenQuanYi Zen Hei"},
                pixels, false);
}

QFont heiFont(int pixels) {
    return make({QString::fromUtf8("黑体"), "SimHei", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei",
                 "Noto Sans CJK SC"},
                pixels, true);
}
