#include "panellook.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {
// Paints through the view's own delegate and only changes the row height, so the rows keep the
// style's look (a menu-like popup stays menu-like) without its padding.
class FixedRowDelegate : public QAbstractItemDelegate {
  public:
    FixedRowDelegate(QAbstractItemDelegate *inner, int height, QObject *parent)
        : QAbstractItemDelegate(parent), m_inner(inner), m_height(height) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return QSize(m_inner->sizeHint(option, index).width(), m_height);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override {
        return m_inner->editorEvent(event, model, option, index);
    }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        return m_inner->helpEvent(event, view, option, index);
    }

  private:
    QAbstractItemDelegate *m_inner;
    int m_height;
};

// The application's style, except that a group box frame loses the translucent black the style
// lays over its inside (Fusion: a 1/85 black fill and a faint inner shade); the frame line
// itself is the style's. The frame is drawn once per size and kept in the pixmap cache.
class UntintedGroupBoxStyle : public QProxyStyle {
  public:
    UntintedGroupBoxStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override {
        if (element != PE_FrameGroupBox || option->rect.isEmpty()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        const QString key = QStringLiteral("velmora-groupbox-%1x%2-%3-%4-%5-%6-%7")
                                .arg(option->rect.width())
                                .arg(option->rect.height())
                                .arg(ratio)
                                .arg(option->fontMetrics.height())
                                .arg(int(option->state))
                                .arg(option->palette.cacheKey())
                                .arg(box && box->title().isEmpty());
        QPixmap frame;
        if (!QPixmapCache::find(key, &frame)) {
            QImage image((QSizeF(option->rect.size()) * ratio).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.translate(-option->rect.topLeft());
                QProxyStyle::drawPrimitive(element, option, &p, widget);
            }
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((line[x] & 0x00ffffff) == 0)
                        line[x] = 0;
            }
            frame = QPixmap::fromImage(image);
            QPixmapCache::insert(key, frame);
        }
        painter->drawPixmap(option->rect.topLeft(), frame);
    }
};
} // namespace

void setRowHeight(QAbstractItemView *view, int pixels) {
    view->setItemDelegate(new FixedRowDelegate(view->itemDelegate(), pixels, view));
}

void clearGroupBoxTint(QGroupBox *box) {
    auto *style = new UntintedGroupBoxStyle;
    box->setStyle(style);
    // The widget reads its style while it is destroyed, so the style goes after it.
    QObject::connect(box, &QObject::destroyed, [style] { delete style; });
}
