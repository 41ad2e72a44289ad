// Draws the artwork of the Velmora window and writes it into the folder given on the command
// line (the project's resources/): window and program icons, the banner gradient, the title and
// the 20-frame toolbar strip, plus velmora.ico, and the desktop icons in icons/ (48 to 256 pixels
// and a scalable SVG). The desktop entry is kept in desktop/.
//
// The output is committed; run this only to change the pictures:
//   cmake -S tools/artwork -B build-art/artwork && cmake --build build-art/artwork --target artwork
// Everything is drawn from fixed numbers and one font file (DejaVu Sans Bold, loaded by path),
// so a second run writes the same bytes.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kFrame(49, 106, 197);    // the window frame colour, ends the banner gradient
const QColor kBanner(142, 184, 250);  // the light end of the banner gradient
const QColor kTitleEnd(84, 135, 217); // banner colour under the title's last column
const char *kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

QString gFontFamily;

// Per-channel linear mix, rounded half up (all values are non-negative).
QColor mix(const QColor &a, const QColor &b, double t) {
    auto ch = [t](int x, int y) { return int(std::floor(x + (y - x) * t + 0.5)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

QImage canvas(int w, int h, const QColor &fill) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

bool save(const QImage &img, const QString &path) {
    QImage out = img.convertToFormat(QImage::Format_RGB32); // opaque, written as 24-bit PNG
    out.setDotsPerMeterX(3780);                             // 96 dpi, not the current screen's
    out.setDotsPerMeterY(3780);
    if (!out.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QFont boldFont() {
    QFont f(gFontFamily);
    f.setBold(true);
    f.setPixelSize(100);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

// The outline of `text`, scaled (aspect kept) and centred into `box`.
QPainterPath textIn(const QString &text, const QRectF &box) {
    QPainterPath p;
    p.addText(0, 0, boldFont(), text);
    const QRectF r = p.boundingRect();
    const double s = std::min(box.width() / r.width(), box.height() / r.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    t.translate(-r.center().x(), -r.center().y());
    return t.map(p);
}

QPainterPath polygon(std::initializer_list<QPointF> pts) {
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(pts)));
    p.closeSubpath();
    return p;
}

QPainterPath stroked(const QPainterPath &line, double width, Qt::PenCapStyle cap) {
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(cap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line).simplified();
}

// ---- icons ---------------------------------------------------------------------------------

// The pinwheel: four bars around a white centre, black between them and around them.
struct Bar {
    QRect rect;
    QColor from, to; // shading along the bar's length, left-to-right or top-to-bottom
};

QImage windowIcon() {
    const Bar bars[] = {
        {QRect(1, 1, 9, 4), QColor(255, 0, 0), {}},     // red, top
        {QRect(11, 1, 4, 9), QColor(246, 255, 0), {}},  // yellow, right
        {QRect(6, 11, 9, 4), QColor(0, 255, 36), {}},   // green, bottom
        {QRect(1, 6, 4, 9), QColor(18, 0, 255), {}},    // blue, left
        {QRect(6, 6, 4, 4), QColor(255, 255, 255), {}}, // centre
    };
    QImage img = canvas(16, 16, Qt::black);
    QPainter p(&img);
    for (const Bar &b : bars)
        p.fillRect(b.rect, b.from);
    return img;
}

QImage programIcon() {
    // The 16-pixel layout with 6-pixel bars and a 16-pixel centre, roomy enough for "VM".
    const Bar bars[] = {
        {QRect(1, 1, 23, 6), QColor(255, 0, 0), QColor(255, 196, 206)},    // red, pink at right
        {QRect(25, 1, 6, 23), QColor(246, 255, 0), QColor(255, 255, 196)}, // yellow, pale below
        {QRect(8, 25, 23, 6), QColor(196, 255, 204), QColor(0, 255, 36)},  // green, vivid right
        {QRect(1, 8, 6, 23), QColor(196, 204, 255), QColor(18, 0, 255)},   // blue, vivid below
    };
    QImage img = canvas(32, 32, Qt::black);
    for (const Bar &b : bars) {
        const bool across = b.rect.width() > b.rect.height();
        const int n = across ? b.rect.width() : b.rect.height();
        for (int y = b.rect.top(); y <= b.rect.bottom(); ++y)
            for (int x = b.rect.left(); x <= b.rect.right(); ++x) {
                const int i = across ? x - b.rect.left() : y - b.rect.top();
                img.setPixelColor(x, y, mix(b.from, b.to, double(i) / (n - 1)));
            }
    }
    const QRect centre(8, 8, 16, 16);
    QPainter(&img).fillRect(centre, Qt::white);
    // "VM" as bold pixel letters, 14 x 10, shaded per column from black to light grey.
    static const char *const letters[] = {
        "##..##.##...##", //
        "##..##.###.###", //
        "##..##.#######", //
        "##..##.##.#.##", //
        "##..##.##...##", //
        "##..##.##...##", //
        ".####..##...##", //
        ".####..##...##", //
        "..##...##...##", //
        "..##...##...##", //
    };
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 14; ++col)
            if (letters[row][col] == '#')
                img.setPixelColor(centre.left() + 1 + col, centre.top() + 3 + row,
                                  mix(Qt::black, QColor(200, 200, 200), col / 13.0));
    return img;
}

// The program icon for the desktop, at any size: the 32-pixel icon's bars, centre and letters as
// rectangles with linear shading, in the 32-unit grid of programIcon(). The same shapes are
// written as the scalable SVG and painted for the larger PNG sizes.
struct Shape {
    QRectF rect;
    QPointF from, to; // where the shading starts and ends (pixel centres of the 32-pixel icon)
    QColor first, last;
};

QList<Shape> programIconShapes() {
    QList<Shape> shapes = {
        {QRectF(1, 1, 23, 6), {1.5, 0}, {23.5, 0}, QColor(255, 0, 0), QColor(255, 196, 206)},
        {QRectF(25, 1, 6, 23), {0, 1.5}, {0, 23.5}, QColor(246, 255, 0), QColor(255, 255, 196)},
        {QRectF(8, 25, 23, 6), {8.5, 0}, {30.5, 0}, QColor(196, 255, 204), QColor(0, 255, 36)},
        {QRectF(1, 8, 6, 23), {0, 8.5}, {0, 30.5}, QColor(196, 204, 255), QColor(18, 0, 255)},
        {QRectF(8, 8, 16, 16), {}, {}, Qt::white, Qt::white},
    };
    // "VM", one rectangle per run of letter pixels in a row, shaded from black to light grey.
    static const char *const letters[] = {
        "##..##.##...##", "##..##.###.###", "##..##.#######", "##..##.##.#.##", "##..##.##...##",
        "##..##.##...##", ".####..##...##", ".####..##...##", "..##...##...##", "..##...##...##",
    };
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 14;) {
            if (letters[row][col] != '#') {
                ++col;
                continue;
            }
            int end = col;
            while (end < 14 && letters[row][end] == '#')
                ++end;
            shapes.append({QRectF(9 + col, 11 + row, end - col, 1), {9.5, 0}, {22.5, 0}, Qt::black,
                           QColor(200, 200, 200)});
            col = end;
        }
    return shapes;
}

QImage programIconAt(int size) {
    QImage img = canvas(size, size, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    for (const Shape &s : programIconShapes()) {
        QLinearGradient g(s.from, s.to);
        g.setColorAt(0, s.first);
        g.setColorAt(1, s.last);
        p.fillRect(s.rect, s.first == s.last ? QBrush(s.first) : QBrush(g));
    }
    return img;
}

QString programIconSvg() {
    QString defs, body;
    int n = 0;
    QString lettersId;
    auto num = [](double v) { return QString::number(v, 'g', 6); };
    for (const Shape &s : programIconShapes()) {
        QString fill = s.first.name();
        if (s.first != s.last) {
            // The letters share one shading; each bar has its own.
            const bool letter = s.rect.height() == 1;
            if (!letter || lettersId.isEmpty()) {
                const QString id = letter ? QStringLiteral("letters") : QStringLiteral("bar%1").arg(++n);
                defs += QStringLiteral("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                                       "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n"
                                       "      <stop offset=\"0\" stop-color=\"%6\"/>\n"
                                       "      <stop offset=\"1\" stop-color=\"%7\"/>\n"
                                       "    </linearGradient>\n")
                            .arg(id, num(s.from.x()), num(s.from.y()), num(s.to.x()), num(s.to.y()),
                                 s.first.name(), s.last.name());
                if (letter)
                    lettersId = id;
                fill = QStringLiteral("url(#%1)").arg(id);
            } else {
                fill = QStringLiteral("url(#%1)").arg(lettersId);
            }
        }
        body += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                    .arg(num(s.rect.x()), num(s.rect.y()), num(s.rect.width()),
                         num(s.rect.height()), fill);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                          "viewBox=\"0 0 32 32\">\n"
                          "  <title>Velmora</title>\n"
                          "  <defs>\n%1  </defs>\n"
                          "  <rect x=\"0\" y=\"0\" width=\"32\" height=\"32\" fill=\"#000000\"/>\n"
                          "%2</svg>\n")
        .arg(defs, body);
}

// ---- banner --------------------------------------------------------------------------------

// 150 columns from kBanner down to kFrame, reached at column 146 and kept to the end.
QImage gradient() {
    QImage img = canvas(150, 40, kFrame);
    for (int x = 0; x < 146; ++x) {
        const QColor c = mix(kBanner, kFrame, x / 146.0);
        for (int y = 0; y < img.height(); ++y)
            img.setPixelColor(x, y, c);
    }
    return img;
}

QImage title() {
    QImage img = canvas(256, 43, Qt::black);
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = mix(kBanner, kTitleEnd, x / 255.0);
        for (int y = 0; y < img.height(); ++y)
            img.setPixelColor(x, y, c);
    }
    // Letters stay within rows 3..40 with outline and shadow, so rows 0-2 and 41-42 are
    // pure banner.
    const QPainterPath word = textIn("Velmora", QRectF(8, 6, 240, 29.5));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    auto strokeWith = [&](const QPainterPath &path, double w, const QBrush &b) {
        p.strokePath(path, QPen(b, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    // Drop shadow, then a dark outline lit from the upper left, then the rounded letters.
    strokeWith(word.translated(1.6, 1.8), 5.0, QColor(12, 28, 74, 150));
    QLinearGradient rim(0, 4, 0, 40);
    rim.setColorAt(0, QColor(60, 90, 150));
    rim.setColorAt(1, QColor(10, 24, 64));
    strokeWith(word, 5.0, rim);
    strokeWith(word.translated(-0.7, -0.7), 2.0, QColor(215, 245, 255, 170));
    QLinearGradient face(0, 6, 0, 36);
    face.setColorAt(0, QColor(236, 255, 255));
    face.setColorAt(0.55, QColor(168, 240, 252));
    face.setColorAt(1, QColor(112, 214, 240));
    p.fillPath(word, face);
    strokeWith(word, 1.4, face);
    return img;
}

// ---- toolbar strip -------------------------------------------------------------------------

const QPointF kCentre(20, 20);
const double kRadius = 14;

QPainterPath speaker(double dx) {
    return polygon({{11 + dx, 16.6},
                    {15 + dx, 16.6},
                    {20.5 + dx, 11.8},
                    {20.5 + dx, 28.2},
                    {15 + dx, 23.4},
                    {11 + dx, 23.4}});
}

// The glyph of each button pair, in frame coordinates (the disc is centred at 20,20).
QPainterPath glyph(int pair) {
    switch (pair) {
    case 0: // continue: an arrowhead pointing right
        return polygon({{14.5, 11.5}, {28.5, 20}, {14.5, 28.5}, {18, 20}});
    case 1: // exit
        return textIn("X", QRectF(13, 13, 14, 14));
    case 2: // new game
        return textIn("go", QRectF(11.5, 12.5, 17, 16));
    case 3: { // pause
        QPainterPath p;
        p.addRoundedRect(QRectF(14, 12.5, 4.5, 15), 1, 1);
        p.addRoundedRect(QRectF(21.5, 12.5, 4.5, 15), 1, 1);
        return p;
    }
    case 4: { // back to start: a bar with a triangle pointing at it
        QPainterPath p;
        p.addRoundedRect(QRectF(12.5, 12.5, 3.5, 15), 0.8, 0.8);
        return p.united(polygon({{28, 12.5}, {28, 27.5}, {17.5, 20}}));
    }
    case 5: // review: a hook-shaped brush stroke, ragged where the brush went on
        return polygon({{11.2, 12.2}, {12.4, 10.4}, {13.6, 12.0}, {14.9, 10.0}, {16.1, 11.8},
                        {17.5, 9.9},  {18.7, 11.7}, {20.1, 9.8},  {21.4, 11.5}, {22.8, 9.9},
                        {24.1, 11.3}, {25.6, 10.0}, {27.6, 10.6}, {29.0, 12.4}, {28.4, 15.0},
                        {27.0, 24.2}, {26.6, 27.6}, {25.4, 29.4}, {24.0, 29.3}, {17.2, 24.0},
                        {22.6, 25.2}, {23.5, 23.2}, {24.6, 15.3}, {12.4, 15.3}, {11.2, 14.4}});
    case 6: { // sound on: loudspeaker with three sound lines
        QPainterPath lines;
        for (double r : {3.4, 6.2, 9.0}) {
            const QRectF arc(19.5 - r, 20 - r, 2 * r, 2 * r);
            lines.arcMoveTo(arc, -42);
            lines.arcTo(arc, -42, 84);
        }
        return speaker(-1.5).united(stroked(lines, 1.7, Qt::RoundCap));
    }
    case 7: // muted: the loudspeaker alone
        return speaker(3.5);
    case 8: { // settings: a tick
        QPainterPath line;
        line.moveTo(13, 20.5);
        line.lineTo(18, 25.8);
        line.lineTo(27.5, 13.8);
        return stroked(line, 4.2, Qt::RoundCap);
    }
    default: { // about: an exclamation mark
        QPainterPath p = polygon({{17.8, 11.2}, {22.2, 11.2}, {21.2, 23.6}, {18.8, 23.6}});
        p.addEllipse(QPointF(20, 27.2), 2.2, 2.2);
        return p.simplified();
    }
    }
}

QImage button(int pair, bool lit) {
    QImage img = canvas(40, 40, kFrame);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Soft dark halo, offset to the upper left so it shows as a crescent there.
    const QPointF haloCentre(17.6, 17.6);
    const double haloR = kRadius + 4.5;
    QRadialGradient halo(haloCentre, haloR);
    halo.setColorAt(0, QColor(8, 18, 48, 170));
    halo.setColorAt(kRadius / haloR, QColor(8, 18, 48, 150));
    halo.setColorAt(1, QColor(8, 18, 48, 0));
    p.setBrush(halo);
    p.drawEllipse(haloCentre, haloR, haloR);

    if (lit) { // cyan glow ring
        const double glowR = 19.4;
        QRadialGradient glow(kCentre, glowR);
        glow.setColorAt(0, QColor(0, 255, 255, 255));
        glow.setColorAt((kRadius + 0.5) / glowR, QColor(40, 255, 255, 255));
        glow.setColorAt((kRadius + 2) / glowR, QColor(0, 240, 255, 180));
        glow.setColorAt(1, QColor(0, 220, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(kCentre, glowR, glowR);
    }

    // The disc: light silver-blue at the upper left to dark slate at the lower right.
    QRadialGradient body(kCentre, kRadius + 3, QPointF(14, 13));
    body.setColorAt(0, QColor(236, 243, 253));
    body.setColorAt(0.3, QColor(186, 202, 226));
    body.setColorAt(0.7, QColor(104, 120, 146));
    body.setColorAt(1, QColor(40, 50, 68));
    p.setBrush(body);
    p.setPen(QPen(QColor(24, 32, 48, 200), 0.8));
    p.drawEllipse(kCentre, kRadius, kRadius);
    p.setPen(Qt::NoPen);

    // Gloss on the upper half.
    QLinearGradient gloss(0, kCentre.y() - kRadius + 1, 0, kCentre.y() - 1);
    gloss.setColorAt(0, QColor(255, 255, 255, 165));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QRectF(kCentre.x() - 9.5, kCentre.y() - kRadius + 1, 19, 12));

    const QPainterPath g = glyph(pair);
    if (lit) { // bright cyan with a dark rim, so it reads on the light part of the disc
        p.fillPath(g.translated(0.9, 0.9), QColor(0, 36, 84, 200));
        p.strokePath(g,
                     QPen(QColor(0, 40, 96, 230), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(g, QColor(40, 250, 255));
    } else { // engraved: the groove's lower-right wall catches the light
        p.fillPath(g.translated(0.9, 0.9), QColor(255, 255, 255, 150));
        p.fillPath(g, QColor(16, 38, 104));
    }
    return img;
}

QImage buttonStrip() {
    QImage img = canvas(800, 40, kFrame);
    QPainter p(&img);
    for (int f = 0; f < 20; ++f)
        p.drawImage(f * 40, 0, button(f / 2, f % 2 == 1));
    return img;
}

// ---- other files ---------------------------------------------------------------------------

bool writeText(const QString &path, const QString &text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    f.write(text.toUtf8());
    return true;
}

const char *kQrc = "<!DOCTYPE RCC>\n"
                   "<RCC version=\"1.0\">\n"
                   "<qresource prefix=\"/\">\n"
                   "    <file>windowicon.png</file>\n"
                   "    <file>programicon.png</file>\n"
                   "    <file>gradient.png</file>\n"
                   "    <file>title.png</file>\n"
                   "    <file>buttons.png</file>\n"
                   "</qresource>\n"
                   "</RCC>\n";

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCE_FOLDER\n", argv[0]);
        return 2;
    }
    const int id = QFontDatabase::addApplicationFont(kFontFile);
    if (id < 0) {
        std::fprintf(stderr, "cannot load %s (Debian package fonts-dejavu-core)\n", kFontFile);
        return 1;
    }
    gFontFamily = QFontDatabase::applicationFontFamilies(id).value(0);

    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QImage icon = programIcon();
    bool ok = save(windowIcon(), dir.filePath("windowicon.png")) &&
              save(icon, dir.filePath("programicon.png")) &&
              save(gradient(), dir.filePath("gradient.png")) &&
              save(title(), dir.filePath("title.png")) &&
              save(buttonStrip(), dir.filePath("buttons.png")) &&
              writeText(dir.filePath("resources.qrc"), QString::fromUtf8(kQrc));
    // The desktop icons: 16 and 32 pixels are the window and program icons themselves.
    ok = ok && dir.mkpath(QStringLiteral("icons")) &&
         writeText(dir.filePath("icons/velmora.svg"), programIconSvg());
    for (int size : {48, 64, 128, 256})
        ok = ok && save(programIconAt(size), dir.filePath(QStringLiteral("icons/velmora-%1.png").arg(size)));
    // The .ico needs Qt's ico image plugin; without it the program icon PNG stands alone.
    if (ok && QImageWriter::supportedImageFormats().contains("ico")) {
        QImageWriter w(dir.filePath("velmora.ico"), "ico");
        ok = w.write(icon.convertToFormat(QImage::Format_RGB32));
        if (!ok)
            std::fprintf(stderr, "cannot write velmora.ico: %s\n", qPrintable(w.errorString()));
    }
    return ok ? 0 : 1;
}
