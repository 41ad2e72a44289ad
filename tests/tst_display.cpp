// Without a display the program says so in one line and ends with status 1 before Qt starts;
// --help and --version answer without one; which environments count as having a display.
#include "display.h"

#include <QProcess>
#include <QtTest>

class TestDisplay : public QObject {
    Q_OBJECT
  private slots:
    void decidesFromTheEnvironment_data();
    void decidesFromTheEnvironment();
    void programWithoutDisplay_data();
    void programWithoutDisplay();
};

void TestDisplay::decidesFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("has");
    // A null QByteArray stands for an unset variable.
    const QByteArray unset;
    QTest::addRow("nothing set") << unset << unset << unset << false;
    QTest::addRow("all empty") << QByteArray("") << QByteArray("") << QByteArray("") << false;
    QTest::addRow("X11 display") << unset << QByteArray(":0") << unset << true;
    QTest::addRow("Wayland display") << unset << unset << QByteArray("wayland-0") << true;
    QTest::addRow("xcb without DISPLAY") << QByteArray("xcb") << unset << unset << false;
    QTest::addRow("wayland-egl without display")
        << QByteArray("wayland-egl") << unset << unset << false;
    QTest::addRow("xcb with DISPLAY") << QByteArray("xcb") << QByteArray(":1") << unset << true;
    QTest::addRow("offscreen") << QByteArray("offscreen") << unset << unset << true;
    QTest::addRow("vnc with options") << QByteArray("vnc:size=800x600") << unset << unset << true;
    QTest::addRow("xcb then offscreen") << QByteArray("xcb;offscreen") << unset << unset << true;
    QTest::addRow("xcb then wayland") << QByteArray("xcb;wayland") << unset << unset << false;
}

void TestDisplay::decidesFromTheEnvironment() {
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, has);
    auto c = [](const QByteArray &v) { return v.isNull() ? nullptr : v.constData(); };
    QCOMPARE(hasDisplay(c(platform), c(display), c(wayland)), has);
}

void TestDisplay::programWithoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // empty: QT_QPA_PLATFORM unset
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stdoutStart");
    QTest::addColumn<QString>("stderrText");
    const QString message = QString::fromUtf8(
        "维莫拉找不到显示器（没有设置 DISPLAY 或 WAYLAND_DISPLAY），请在桌面里启动它，或用 ssh -X "
        "登录后启动。 Velmora found no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start "
        "it from a desktop session, or log in with ssh -X and start it there.\n");
    QTest::addRow("no platform chosen") << QStringList() << QString() << 1 << QString() << message;
    QTest::addRow("xcb chosen") << QStringList() << "xcb" << 1 << QString() << message;
    QTest::addRow("--help") << QStringList{"--help"} << QString() << 0 << "Usage: " << QString();
    QTest::addRow("--version") << QStringList{"--version"} << QString() << 0 << "velmora 1.0\n"
                               << QString();
}

void TestDisplay::programWithoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, status);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrText);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_EXE), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), stderrText);
    QVERIFY2(out.startsWith(stdoutStart), qPrintable(out));
    QCOMPARE(program.exitCode(), status);
}

QTEST_GUILESS_MAIN(TestDisplay)
#include "tst_display.moc"
