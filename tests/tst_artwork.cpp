// The window's pictures as compiled into the program: sizes, opacity, the pixel-exact window
// icon, the banner gradient, the title's background and the toolbar strip's frames.
#include <QImage>
#include <QtTest>

class TestArtwork : public QObject {
    Q_OBJECT
  private slots:
    void picturesHaveTheirSizeAndAreOpaque_data();
    void picturesHaveTheirSizeAndAreOpaque();
    void windowIconIsPixelExact();
    void gradientDarkensEvenlyToTheFrameColour();
    void titleSitsOnTheBanner();
    void stripHoldsTwentyDistinctFrames();
};

static const QRgb kFrame = qRgb(49, 106, 197);

static QImage load(const QString &name) {
    QImage img(name);
    return img.convertToFormat(QImage::Format_ARGB32);
}

static QString rgbText(QRgb c) {
    return QStringLiteral("(%1,%2,%3,a%4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(qAlpha(c));
}

void TestArtwork::picturesHaveTheirSizeAndAreOpaque_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addRow("window icon") << ":/windowicon.png" << QSize(16, 16);
    QTest::addRow("program icon") << ":/programicon.png" << QSize(32, 32);
    QTest::addRow("gradient") << ":/gradient.png" << QSize(150, 40);
    QTest::addRow("title") << ":/title.png" << QSize(256, 43);
    QTest::addRow("toolbar strip") << ":/buttons.png" << QSize(800, 40);
}

void TestArtwork::picturesHaveTheirSizeAndAreOpaque() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage img = load(name);
    QVERIFY2(!img.isNull(), qPrintable(name + " is not in the resources"));
    QCOMPARE(img.size(), size);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 255)
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is not opaque").arg(x).arg(y)));
}

void TestArtwork::windowIconIsPixelExact() {
    struct Bar {
        int left, right, top, bottom; // inclusive columns and rows
        QRgb colour;
    };
    const Bar bars[] = {
        {1, 9, 1, 4, qRgb(255, 0, 0)},     {11, 14, 1, 9, qRgb(246, 255, 0)},
        {6, 14, 11, 14, qRgb(0, 255, 36)}, {1, 4, 6, 14, qRgb(18, 0, 255)},
        {6, 9, 6, 9, qRgb(255, 255, 255)},
    };
    const QImage img = load(":/windowicon.png");
    QCOMPARE(img.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            QRgb want = qRgb(0, 0, 0);
            for (const Bar &b : bars)
                if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
                    want = b.colour;
            const QRgb got = img.pixel(x, y);
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, wants %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(rgbText(got), rgbText(want))));
        }
}

void TestArtwork::gradientDarkensEvenlyToTheFrameColour() {
    const QImage img = load(":/gradient.png");
    QCOMPARE(img.size(), QSize(150, 40));
    const QRgb first = qRgb(142, 184, 250);
    QCOMPARE(rgbText(img.pixel(0, 0)), rgbText(first));
    for (int x = 146; x < 150; ++x)
        QCOMPARE(rgbText(img.pixel(x, 0)), rgbText(kFrame));
    QRgb prev = first;
    for (int x = 0; x < 150; ++x) {
        const QRgb top = img.pixel(x, 0);
        for (int y = 1; y < img.height(); ++y)
            QVERIFY2(img.pixel(x, y) == top,
                     qPrintable(QStringLiteral("column %1 row %2").arg(x).arg(y)));
        QVERIFY2(qRed(top) <= qRed(prev) && qGreen(top) <= qGreen(prev) &&
                     qBlue(top) <= qBlue(prev),
                 qPrintable(QStringLiteral("column %1 is lighter than the one before").arg(x)));
        // Even steps: every channel within rounding of the straight line to column 146.
        const double t = std::min(x, 146) / 146.0;
        auto near = [t](int got, int from, int to) {
            return std::abs(got - (from + (to - from) * t)) <= 0.5001;
        };
        QVERIFY2(
            near(qRed(top), 142, 49) && near(qGreen(top), 184, 106) && near(qBlue(top), 250, 197),
            qPrintable(
                QStringLiteral("column %1 is %2, off the even line").arg(x).arg(rgbText(top))));
        prev = top;
    }
}

void TestArtwork::titleSitsOnTheBanner() {
    const QImage img = load(":/title.png");
    QCOMPARE(img.size(), QSize(256, 43));
    // The top and bottom rows carry no lettering: they show the banner's own colours.
    for (int y : {0, img.height() - 1}) {
        QCOMPARE(rgbText(img.pixel(0, y)), rgbText(qRgb(142, 184, 250)));
        QCOMPARE(rgbText(img.pixel(255, y)), rgbText(qRgb(84, 135, 217)));
    }
    // And there is lettering: the middle row strays far from the background somewhere.
    int lettered = 0;
    const int mid = img.height() / 2;
    for (int x = 0; x < img.width(); ++x) {
        const QRgb bg = img.pixel(x, 0), c = img.pixel(x, mid);
        if (std::abs(qRed(c) - qRed(bg)) + std::abs(qGreen(c) - qGreen(bg)) +
                std::abs(qBlue(c) - qBlue(bg)) >
            60)
            ++lettered;
    }
    QVERIFY2(lettered > 50, qPrintable(QString::number(lettered)));
}

void TestArtwork::stripHoldsTwentyDistinctFrames() {
    const QImage strip = load(":/buttons.png");
    QCOMPARE(strip.size(), QSize(800, 40));
    QList<QImage> frames;
    for (int f = 0; f < 20; ++f) {
        frames << strip.copy(f * 40, 0, 40, 40);
        for (QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39)})
            QVERIFY2(frames[f].pixel(corner) == kFrame,
                     qPrintable(QStringLiteral("frame %1 corner (%2,%3) is %4")
                                    .arg(f)
                                    .arg(corner.x())
                                    .arg(corner.y())
                                    .arg(rgbText(frames[f].pixel(corner)))));
    }
    for (int f = 0; f < 20; f += 2)
        QVERIFY2(frames[f] != frames[f + 1],
                 qPrintable(QStringLiteral("frame %1 is not highlighted").arg(f + 1)));
    // Every button has its own glyph, in the normal and in the highlighted state.
    for (int a = 0; a < 20; ++a)
        for (int b = a + 2; b < 20; b += 2)
            QVERIFY2(frames[a] != frames[b],
                     qPrintable(QStringLiteral("frames %1 and %2 are the same").arg(a).arg(b)));
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
