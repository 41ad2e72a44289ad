// A player's folder that cannot be made: preparePlayerFolder() fails, and the installed
// program names the folder ("Cannot create folder ..."), not a file, on stderr and in its
// report, and ends with status 1.
#include "error.h"
#include "folders.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

class TestFolders : public QObject {
    Q_OBJECT
  private slots:
    void folderThatCannotBeMadeIsNamed_data();
    void folderThatCannotBeMadeIsNamed();
};

void TestFolders::folderThatCannotBeMadeIsNamed_data() {
    QTest::addColumn<QString>("blocker"); // a regular file where a folder must go
    QTest::addColumn<QString>("unmade");  // the folder named, under the data folder
    QTest::addRow("data folder is a file") << "data"
                                           << "data/velmora";
    QTest::addRow("wrd is a file") << "data/velmora/wrd"
                                   << "data/velmora/wrd";
}

void TestFolders::folderThatCannotBeMadeIsNamed() {
    QFETCH(QString, blocker);
    QFETCH(QString, unmade);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(QFileInfo(root + blocker).path()));
    QFile file(root + blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QString player = root + QStringLiteral("data/velmora");
    QVERIFY(!preparePlayerFolder(player));
    QCOMPARE(unmadeFolder(player), root + unmade);

    // The program installed: no wrd/ beside it, so its player's files go to the data folder.
    QVERIFY(QDir().mkpath(root + QStringLiteral("bin")));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_EXE), root + QStringLiteral("bin/velmora")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root);
    env.insert("XDG_DATA_HOME", root + QStringLiteral("data"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(root + QStringLiteral("bin/velmora"), {});
    QVERIFY(program.waitForStarted());
    const QByteArray line = VelmoraError::cannotCreateFolder(root + unmade).text().toUtf8() + '\n';
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += program.readAllStandardError()).contains(line), 60000);
    // The report is open now; a termination signal closes it and the program ends.
    ::kill(program.processId(), SIGTERM);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(!err.contains("Cannot create file"), err.constData());
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
