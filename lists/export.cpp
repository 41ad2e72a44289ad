#include "export.h"

#include "safefile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace lists {

namespace {
QString csvField(const QString &s) {
    const bool quote = s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) ||
                       s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
                       s != s.trimmed();
    if (!quote)
        return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}
} // namespace

QByteArray csvBytes(const std::vector<Row> &rows) {
    QString text = QString::fromUtf8("单词,释义\r\n");
    for (const Row &r : rows)
        text += csvField(r.first) + QLatin1Char(',') + csvField(r.second) + QStringLiteral("\r\n");
    return "\xEF\xBB\xBF" + text.toUtf8();
}

QByteArray pdfBytes(const QString &title, const std::vector<Row> &rows, const QFont &face) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Velmora"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));

    QPainter painter(&writer);
    const QRectF page = QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const double dpmm = writer.resolution() / 25.4;
    QFont body(face);
    body.setPixelSize(int(4.2 * dpmm)); // about 12 pt
    QFont head(face);
    head.setPixelSize(int(6 * dpmm));
    head.setBold(true);
    QFont small(face);
    small.setPixelSize(int(3.2 * dpmm));
    const QFontMetricsF bm(body, &writer), hm(head, &writer), sm(small, &writer);
    const double pad = 1.5 * dpmm;
    const double wordWidth = page.width() * 0.36, meaningWidth = page.width() - wordWidth;
    const double top = hm.height() + 4 * dpmm;
    const double bottom = page.height() - sm.height() - 3 * dpmm;
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

    // Each row's height, then the rows of each page.
    auto rowHeight = [&](const Row &r) {
        const double w =
            bm.boundingRect(QRectF(0, 0, wordWidth - 2 * pad, 1e6), flags, r.first).height();
        const double m =
            bm.boundingRect(QRectF(0, 0, meaningWidth - 2 * pad, 1e6), flags, r.second).height();
        return std::max(w, m) + 2 * pad;
    };
    const Row heading{QString::fromUtf8("单词"), QString::fromUtf8("释义")};
    const double headingHeight = rowHeight(heading);
    std::vector<std::pair<size_t, size_t>> pages; // [first, end) rows
    size_t first = 0;
    double y = top + headingHeight;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double h = std::min(rowHeight(rows[i]), bottom - top - headingHeight);
        if (y + h > bottom && i > first) {
            pages.push_back({first, i});
            first = i;
            y = top + headingHeight;
        }
        y += h;
    }
    pages.push_back({first, rows.size()});

    auto drawRow = [&](const Row &r, double y, double h, bool bold) {
        QFont f(body);
        f.setBold(bold);
        painter.setFont(f);
        painter.drawRect(QRectF(0, y, wordWidth, h));
        painter.drawRect(QRectF(wordWidth, y, meaningWidth, h));
        painter.drawText(QRectF(pad, y + pad, wordWidth - 2 * pad, h - 2 * pad), flags, r.first);
        painter.drawText(QRectF(wordWidth + pad, y + pad, meaningWidth - 2 * pad, h - 2 * pad),
                         flags, r.second);
    };
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * dpmm);
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        painter.setPen(pen);
        painter.setFont(head);
        painter.drawText(QRectF(0, 0, page.width(), hm.height()), Qt::AlignLeft | Qt::AlignTop,
                         title);
        double y = top;
        drawRow(heading, y, headingHeight, true);
        y += headingHeight;
        for (size_t i = pages[p].first; i < pages[p].second; ++i) {
            const double h = std::min(rowHeight(rows[i]), bottom - top - headingHeight);
            drawRow(rows[i], y, h, false);
            y += h;
        }
        painter.setFont(small);
        painter.drawText(QRectF(0, page.height() - sm.height(), page.width(), sm.height()),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QString::fromUtf8("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages.size()));
    }
    painter.end();
    return bytes;
}

QString saveExport(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty())
        return QString();
    if (!safefile::write(QString(), path, bytes))
        return QStringLiteral("Cannot create file %1").arg(path);
    return QString();
}

} // namespace lists
