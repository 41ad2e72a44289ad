#include "fonts.h"

#include <QStringList>

namespace {
QFont make(const QStringList &families, int pixels, bool bold) {
    QFont f;
    f.setFamilies(families);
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
