// The window on a real X server: centred on a 1024 x 768 screen, frameless, 640 x 480.
#include "formfixture.h"

#include <QScreen>
#include <QtTest>

class TestX11 : public QObject {
    Q_OBJECT
  private slots:
    void windowIsCentredOnTheScreen();
};

void TestX11::windowIsCentredOnTheScreen() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs a real X server (run under xvfb-run)");
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
    ProgramFolder folder;
    Game game(folder);
    game->show();
    QVERIFY(QTest::qWaitForWindowExposed(game.form.get()));
    QTRY_COMPARE(game->frameGeometry(), QRect(192, 144, 640, 480));
    QCOMPARE(game->geometry(), QRect(192, 144, 640, 480));
    QVERIFY(game->windowFlags() & Qt::FramelessWindowHint);
}

QTEST_MAIN(TestX11)
#include "tst_x11.moc"
