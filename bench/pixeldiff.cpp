// Compares two pictures pixel for pixel: prints the number of pixels that differ and, when
// there are any, their bounding box; writes a picture of the differences when a third path
// is given (differing pixels red on a dimmed copy of the first picture).
// usage: pixeldiff A.png B.png [DIFF.png]; exit code 0 when identical, 1 when not, 2 on error
#include <QImage>
#include <QRect>
#include <cstdio>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s A.png B.png [DIFF.png]\n", argv[0]);
        return 2;
    }
    const QImage a = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "cannot read both pictures\n");
        return 2;
    }
    if (a.size() != b.size()) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.width(), a.height(), b.width(),
                    b.height());
        return 1;
    }
    QImage diff = a;
    long count = 0;
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        auto *pd = reinterpret_cast<QRgb *>(diff.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] != pb[x]) {
                ++count;
                box |= QRect(x, y, 1, 1);
                pd[x] = qRgb(255, 0, 0);
            } else {
                pd[x] = qRgb(qRed(pa[x]) / 3, qGreen(pa[x]) / 3, qBlue(pa[x]) / 3);
            }
        }
    }
    std::printf("%dx%d pixels, %ld differ", a.width(), a.height(), count);
    if (count)
        std::printf(", within x %d-%d, y %d-%d", box.left(), box.right(), box.top(), box.bottom());
    std::printf("\n");
    if (argc > 3 && count)
        diff.save(QString::fromLocal8Bit(argv[3]), "PNG");
    return count ? 1 : 0;
}
