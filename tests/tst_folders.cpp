// Where the program finds its folders: a player's folder that cannot be made is named, and a
// program folder whose name is not UTF-8 is found and used.
#include "error.h"
#include "folders.h"
#include "gbk.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class TestFolders : public QObject {
    Q_OBJECT
  private slots:
    void folderThatCannotBeMadeIsNamed_data();
    void folderThatCannotBeMadeIsNamed();
    void folderNamedInGbk_data();
    void folderNamedInGbk();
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

namespace {
void writeBytes(const fs::path &path, const QByteArray &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

QByteArray readBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

quint64 caughtSignals(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}
} // namespace

void TestFolders::folderNamedInGbk_data() {
    QTest::addColumn<bool>("installed");
    QTest::addRow("portable: the lists beside the program") << false;
    QTest::addRow("installed: the books in ../share/velmora") << true;
}

// Archives made on Chinese Windows name their folders in GBK, which a UTF-8 system cannot
// decode: the program must still find its books, dictionary and lists by the folder's bytes.
void TestFolders::folderNamedInGbk() {
    QFETCH(bool, installed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray name = toGbk(QString::fromUtf8("维莫拉"));
    QVERIFY(QFile::encodeName(QFile::decodeName(name)) != name); // not UTF-8
    const fs::path top = fs::path(QFile::encodeName(dir.path()).toStdString()) / name.toStdString();
    // QTemporaryDir cannot remove what it cannot name.
    auto removeTop = qScopeGuard([&top] {
        std::error_code ignored;
        fs::remove_all(top, ignored);
    });
    const fs::path exe = installed ? top / "bin" / "velmora" : top / "velmora";
    const fs::path data = installed ? top / "share" / "velmora" : top;
    fs::create_directories(exe.parent_path());
    fs::copy_file(VELMORA_EXE, exe);
    const QByteArray book = "[W]alpha[M]A1\r\n[W]beta[M]B2\r\n[W]gamma[M]C3\r\n[W]delta[M]D4\r\n";
    writeBytes(data / "wrd" / "1.wrd", book);
    writeBytes(data / "dict" / "words.dict", book);
    const QByteArray review = "[W]alpha[M]A1\n";
    if (!installed)
        writeBytes(top / "wrd" / "err.wrd", review);
    // A link with a UTF-8 name starts it: /proc/self/exe still names the GBK folder.
    const QString launcher = dir.filePath(QStringLiteral("launch"));
    fs::create_symlink(exe, QFile::encodeName(launcher).toStdString());
    QFile words(dir.filePath(QStringLiteral("mine.txt")));
    QVERIFY(words.open(QIODevice::WriteOnly));
    words.write("alpha\nbeta\ngamma\ndelta\n");
    words.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));
    auto run = [&](const QStringList &arguments) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(launcher, arguments);
        program.waitForFinished(60000);
        return program.exitCode() == 0 ? program.readAllStandardOutput()
                                       : "failed: " + program.readAllStandardError();
    };
    const QString shown = dir.path() + QString::fromUtf8("/维莫拉");
    const QByteArray version = run({QStringLiteral("--version")});
    QVERIFY2(version.contains(installed ? "Mode: installed" : "Mode: portable"), version);
    QVERIFY2(QString::fromUtf8(version).contains(QStringLiteral("Books: ") + shown), version);
    // Importing looks words up in the dictionary beside the books and saves in the player's
    // folder: a new own book with the dictionary's meanings.
    const QByteArray imported = run({QStringLiteral("--import"), words.fileName()});
    QVERIFY2(imported.startsWith(QString::fromUtf8("已导入").toUtf8()), imported);
    const fs::path own = installed ? fs::path(QFile::encodeName(dir.path()).toStdString()) /
                                         "data" / "velmora" / "wrd" / "own" / "79.wrd"
                                   : top / "wrd" / "own" / "79.wrd";
    QVERIFY(readBytes(own).contains("[W]delta[M]D4"));
    if (installed)
        return;
    // The game reads its review list from the folder and writes it back there at quit.
    QProcess game;
    game.setProcessEnvironment(env);
    game.start(launcher, {});
    QVERIFY(game.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(caughtSignals(game.processId()) & (1ull << (SIGTERM - 1)), 60000);
    ::kill(game.processId(), SIGTERM);
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 0);
    QCOMPARE(readBytes(top / "wrd" / "err.wrd"), QByteArray("[W]alpha[M]A1\r\n"));
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
