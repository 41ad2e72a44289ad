// Where the program finds its folders: a player's folder that cannot be made is named, a
// program folder whose name is not UTF-8 is found and used, a relative data folder is ignored,
// and a read-only program folder stays the player's folder.
#include "error.h"
#include "folders.h"
#include "gbk.h"
#include "processstate.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class TestFolders : public QObject {
    Q_OBJECT
  private slots:
    void folderThatCannotBeMadeIsNamed_data();
    void folderThatCannotBeMadeIsNamed();
    void folderNamedInGbk_data();
    void folderNamedInGbk();
    void relativeDataHomeIsIgnored_data();
    void relativeDataHomeIsIgnored();
    void readOnlyPortableFolder();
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
    QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(game.processId()), 60000);
    ::kill(game.processId(), SIGTERM);
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitCode(), 0);
    QCOMPARE(readBytes(top / "wrd" / "err.wrd"), QByteArray("[W]alpha[M]A1\r\n"));
}

namespace {
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Starts the game, waits until it takes signals, and ends it with SIGTERM; its exit code, or
// -1 when it did not end normally within a minute.
int playAndQuit(QProcess &game) {
    game.start();
    if (!game.waitForStarted())
        return -1;
    QElapsedTimer clock;
    clock.start();
    while (!catchesTerm(game.processId()) &&
           clock.elapsed() < 60000 && game.state() == QProcess::Running)
        game.waitForFinished(5);
    ::kill(game.processId(), SIGTERM);
    if (!game.waitForFinished(60000)) {
        game.kill();
        game.waitForFinished(5000);
        return -1;
    }
    return game.exitStatus() == QProcess::NormalExit ? game.exitCode() : -1;
}
} // namespace

void TestFolders::relativeDataHomeIsIgnored_data() {
    QTest::addColumn<QString>("dataHome");
    QTest::addRow("a relative path") << "relative/path";
    QTest::addRow("a tilde no shell expanded") << "~/data";
}

// The desktop's folder rules take only an absolute XDG_DATA_HOME: with any other, the installed
// program keeps the player's files in ~/.local/share/velmora and writes nothing in the folder
// it was started from.
void TestFolders::relativeDataHomeIsIgnored() {
    QFETCH(QString, dataHome);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    for (const char *sub : {"bin", "home", "started-from"})
        QVERIFY(QDir(root).mkpath(QLatin1String(sub)));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_EXE), root + QStringLiteral("/bin/velmora")));
    const QString player = root + QStringLiteral("/home/.local/share/velmora");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root + QStringLiteral("/home"));
    env.insert("XDG_DATA_HOME", dataHome);
    QProcess version;
    version.setProcessEnvironment(env);
    version.setWorkingDirectory(root + QStringLiteral("/started-from"));
    version.start(root + QStringLiteral("/bin/velmora"), {QStringLiteral("--version")});
    QVERIFY(version.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(version.readAllStandardOutput());
    QVERIFY2(said.contains(QStringLiteral("Mode: installed")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("wrd/right.wrd): ") + player + '\n'), qPrintable(said));

    QProcess game;
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(root + QStringLiteral("/started-from"));
    game.setProgram(root + QStringLiteral("/bin/velmora"));
    QCOMPARE(playAndQuit(game), 0);
    QVERIFY(QFileInfo(player + QStringLiteral("/wrd/err.wrd")).isFile());
    QVERIFY(QFileInfo(player + QStringLiteral("/wrd/right.wrd")).isFile());
    QCOMPARE(entries(root + QStringLiteral("/started-from")), QStringList());
}

// A program folder with its own lists that the player cannot write is still the program's
// folder: the program plays from it and says at quit what it could not save, rather than
// saving somewhere the next start would not look.
void TestFolders::readOnlyPortableFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    const QString program = root + QStringLiteral("/program");
    const QString home = root + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(program + QStringLiteral("/wrd")));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/data")));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_EXE), program + QStringLiteral("/velmora")));
    const QByteArray review = "[W]alpha[M]A1\n[W]beta[M]B2\n";
    const QByteArray mastered = "[W]gamma[M]C3\n";
    writeBytes(QFile::encodeName(program + QStringLiteral("/wrd/err.wrd")).toStdString(), review);
    writeBytes(QFile::encodeName(program + QStringLiteral("/wrd/right.wrd")).toStdString(),
               mastered);
    auto mode = [](const QString &path, mode_t bits) {
        return ::chmod(QFile::encodeName(path).constData(), bits) == 0;
    };
    // Root passes any permission: the program then runs as another user, for whom the home
    // and data folders are open and the program folder is not.
    const bool asRoot = ::geteuid() == 0;
    QVERIFY(mode(root, 0755) && mode(home, 0777) && mode(home + QStringLiteral("/data"), 0777));
    for (const char *name : {"/wrd/err.wrd", "/wrd/right.wrd"})
        QVERIFY(mode(program + QLatin1String(name), 0444));
    QVERIFY(mode(program + QStringLiteral("/wrd"), 0555) && mode(program, 0555));
    auto restore = qScopeGuard([&] {
        mode(program, 0755);
        mode(program + QStringLiteral("/wrd"), 0755);
    });
    if (!asRoot && ::access(QFile::encodeName(program).constData(), W_OK) == 0)
        QSKIP("the folder stays writable to this user");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + QStringLiteral("/data"));
    auto start = [&](QProcess &p, const QStringList &arguments) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home);
        if (asRoot)
            p.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(99);
            });
        p.start(program + QStringLiteral("/velmora"), arguments);
        return p.waitForStarted();
    };
    QProcess version;
    QVERIFY(start(version, {QStringLiteral("--version")}));
    QVERIFY(version.waitForFinished(60000));
    const QByteArray said = version.readAllStandardOutput();
    QVERIFY2(said.contains("Mode: portable"), said.constData());

    QProcess game;
    QVERIFY(start(game, {}));
    QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(game.processId()), 60000);
    ::kill(game.processId(), SIGTERM);
    // The report of the review list it could not save, on the terminal; a second signal closes
    // its box.
    const QString errPath = program + QStringLiteral("/wrd/err.wrd");
    QString err;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (err += QString::fromLocal8Bit(game.readAllStandardError())).contains(errPath),
        qPrintable(err), 60000);
    ::kill(game.processId(), SIGTERM);
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    QCOMPARE(readBytes(QFile::encodeName(errPath).toStdString()), review);
    QCOMPARE(entries(home + QStringLiteral("/data")), QStringList());
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
