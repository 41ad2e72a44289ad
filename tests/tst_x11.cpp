// The window on a real X server, as the player sees it: centred on a 1024 x 768 screen,
// frameless, 640 x 480; the settings lists' rows and the overlay panels' colours read back from
// the screen's pixels.
#include "formfixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#define REQUIRE_X11()                                                                              \
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))                                  \
        QSKIP("needs a real X server (run under xvfb-run)");

class TestX11 : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void windowIsCentredOnTheScreen();
    void listRowsAre13PixelsApart_data();
    void listRowsAre13PixelsApart();
    void groupBoxInsideIsOneColour_data();
    void groupBoxInsideIsOneColour();
};

static const QColor skyBlue(166, 202, 240);

void TestX11::init() {
    QCursor::setPos(0, 0); // no item under the pointer lights up
}

// What the screen shows where `w` is, after `w` has painted itself.
static QImage onScreen(QWidget *w) {
    w->repaint();
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

static int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Rows of `band` in `image` holding ink: a pixel at least half as far from the background
// `ground` as the farthest pixel of the band.
static int inkRows(const QImage &image, const QRect &band, QRgb ground) {
    int far = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            far = std::max(far, distance(image.pixel(x, y), ground));
    int rows = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        bool ink = false;
        for (int x = band.left(); x <= band.right() && !ink; ++x)
            ink = 2 * distance(image.pixel(x, y), ground) >= far;
        rows += ink;
    }
    return rows;
}

static void slideIn(TForm1 &f) {
    for (int i = 0; i < 40 && f.Timer4->isEnabled(); ++i)
        f.Timer4Timer();
}

void TestX11::windowIsCentredOnTheScreen() {
    REQUIRE_X11();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
    ProgramFolder folder;
    Game game(folder);
    game->show();
    QVERIFY(QTest::qWaitForWindowExposed(game.form.get()));
    QTRY_COMPARE(game->frameGeometry(), QRect(192, 144, 640, 480));
    QCOMPARE(game->geometry(), QRect(192, 144, 640, 480));
    QVERIFY(game->windowFlags() & Qt::FramelessWindowHint);
}

void TestX11::listRowsAre13PixelsApart_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("book list") << "combobox2";
    QTest::addRow("level list, open") << "ComboBox1";
}

void TestX11::listRowsAre13PixelsApart() {
    REQUIRE_X11();
    QFETCH(QString, name);
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.Image27Click();
    slideIn(f);
    QWidget *list = f.findChild<QWidget *>(name);
    QVERIFY(list);
    auto *box = qobject_cast<QComboBox *>(list);
    auto *view = box ? box->view() : qobject_cast<QAbstractItemView *>(list);
    QVERIFY(view);
    if (box) {
        box->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    }
    // Row 2 lit up without choosing it: a choice would load a book or write the level.
    const QModelIndex row2 = view->model()->index(2, 0);
    view->selectionModel()->select(row2, QItemSelectionModel::ClearAndSelect);
    const QImage shot = onScreen(view->viewport());
    if (box) {
        box->hidePopup();
        QVERIFY(!view->window()->isVisible());
    }

    // The lit band, read down the viewport's second column, left of the text.
    const QRgb ground = shot.pixel(1, 0);
    QList<int> band;
    for (int y = 0; y < shot.height(); ++y)
        if (shot.pixel(1, y) != ground)
            band << y;
    QVERIFY(!band.isEmpty());
    QCOMPARE(band.last() - band.first() + 1, band.size()); // one band
    QCOMPARE(band.size(), 13);
    QCOMPARE(band.first(), 2 * 13);

    // The row's text is whole: as many rows of ink as the same text drawn with room to spare.
    const QString text = row2.data().toString();
    const QRgb lit = shot.pixel(1, band.first() + 6);
    const int shown = inkRows(shot, QRect(2, band.first(), shot.width() - 4, 13), lit);
    QImage free(shot.width(), 60, QImage::Format_RGB32);
    free.fill(Qt::white);
    {
        QPainter p(&free);
        p.setFont(view->font());
        p.setPen(Qt::black);
        p.drawText(QPoint(4, 30), text);
    }
    QCOMPARE(shown, inkRows(free, free.rect(), qRgb(255, 255, 255)));
    QVERIFY2(shown >= 9, qPrintable(QStringLiteral("%1 rows of ink").arg(shown)));
}

void TestX11::groupBoxInsideIsOneColour_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("settings") << "GroupBox1";
    QTest::addRow("about") << "GroupBox2";
    QTest::addRow("game over") << "GroupBox3";
}

void TestX11::groupBoxInsideIsOneColour() {
    REQUIRE_X11();
    QFETCH(QString, name);
    ProgramFolder folder;
    Game game(folder);
    TForm1 &f = *game;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    if (name == "GroupBox1")
        f.Image27Click();
    else if (name == "GroupBox2")
        f.Image28Click();
    else
        f.gameover();
    slideIn(f);
    auto *box = f.findChild<QGroupBox *>(name);
    QVERIFY(box);
    QCOMPARE(box->parentWidget()->y(), 1);
    const QImage shot = onScreen(box);

    // The frame line: the first pixel down the right side that is not the panel's sky blue.
    int line = 0;
    while (line < shot.height() && shot.pixel(shot.width() - 10, line) == skyBlue.rgb())
        ++line;
    QVERIFY(line > 0 && line < 40);
    const QRect inside(QPoint(2, line + 1), QPoint(shot.width() - 2, shot.height() - 2));

    // Every pixel inside but the other controls and the labels' texts: the labels' own
    // backgrounds and the box's inside are one colour.
    // The rounded corners of the frame line reach one pixel in.
    QRegion covered;
    for (const QPoint &corner :
         {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()})
        covered += QRect(corner, QSize(1, 1));
    for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *l = qobject_cast<QLabel *>(w))
            covered += QRect(l->x(), l->y(), l->fontMetrics().horizontalAdvance(l->text()) + 2,
                             l->height());
        else
            covered += w->geometry();
    }
    for (QWidget *w : box->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != box)
            covered += w->geometry().translated(-box->pos());
    int wrong = 0;
    QString first;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!covered.contains(QPoint(x, y)) && shot.pixel(x, y) != skyBlue.rgb()) {
                if (!wrong++)
                    first = QStringLiteral("(%1, %2) is %3")
                                .arg(x)
                                .arg(y)
                                .arg(QColor(shot.pixel(x, y)).name());
            }
    QVERIFY2(wrong == 0,
             qPrintable(QStringLiteral("%1 pixels not sky blue; %2").arg(wrong).arg(first)));
}

QTEST_MAIN(TestX11)
#include "tst_x11.moc"
