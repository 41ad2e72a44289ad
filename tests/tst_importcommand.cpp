// "velmora --import": the real program in a portable folder of its own, without a display;
// its exit codes, its messages and the files it leaves.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}
const QString fixtures = QStringLiteral(VELMORA_IMPORT_FIXTURES);
} // namespace

class TestImportCommand : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void answers_data();
    void answers();
    void importsTwiceIntoTwoBooks();

  private:
    // Runs the program copy with `args`; no display, no platform plugin named.
    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImportCommand::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    const QDir d(m_dir->path());
    QVERIFY(d.mkpath("wrd") && d.mkpath("dict"));
    // A portable program folder, as the build lays it: empty lists beside the books.
    for (const char *list : {"wrd/err.wrd", "wrd/right.wrd"}) {
        QFile f(d.filePath(list));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::copy(VELMORA_EXE, d.filePath("velmora")));
    QVERIFY(QFile::copy(VELMORA_DICT, d.filePath("dict/words.dict")));
}

int TestImportCommand::run(const QStringList &args, QString *out, QString *err) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.start(QDir(m_dir->path()).filePath("velmora"), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

void TestImportCommand::answers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("index");

    QTest::addRow("plain words with a title")
        << QStringList{"--import", fixtures + "/plain-utf8.txt", "--title", u("老师的单词")} << 0
        << u("已导入“老师的单词”: 5 个单词(每行一个单词, UTF-8),存为 %1/wrd/own/79.wrd,"
             "在课本列表的第 80 行")
        << u("词典里没有、未导入的单词(1 个): zzqx") << u("79.wrd\t老师的单词\r\n");
    QTest::addRow("KVTML names its title")
        << QStringList{"--import=" + fixtures + "/list.kvtml"} << 0
        << u("已导入“Fruit & school”: 5 个单词(KVTML, UTF-8)") << QString()
        << u("79.wrd\tFruit & school\r\n");
    QTest::addRow("title from the file name")
        << QStringList{"--import", fixtures + "/comma-gbk.csv"} << 0
        << u("已导入“comma-gbk”: 5 个单词(两列(单词和释义), GBK)") << QString()
        << u("79.wrd\tcomma-gbk\r\n");
    QTest::addRow("notes on left-out entries")
        << QStringList{"--import", fixtures + "/outside-gbk.txt"} << 0 << u("4 个单词")
        << u("第 2 行 smile: 含有 GBK 不能保存的字符“😀”,未导入") << u("79.wrd\toutside-gbk\r\n");
    QTest::addRow("too few meanings")
        << QStringList{"--import", fixtures + "/three.txt"} << 2 << QString()
        << u("不够四个不同的释义,不能做成课本") << QString();
    QTest::addRow("empty file") << QStringList{"--import", fixtures + "/empty.txt"} << 2
                                << QString() << u("文件是空的,没有可以导入的单词") << QString();
    QTest::addRow("missing file") << QStringList{"--import", "/nonexistent/list.txt"} << 2
                                  << QString() << u("无法读取文件 /nonexistent/list.txt")
                                  << QString();
    QTest::addRow("no file named") << QStringList{"--import"} << 1 << QString()
                                   << u("用法: velmora --import 文件 [--title 标题]") << QString();
    QTest::addRow("a stray argument")
        << QStringList{"--import", fixtures + "/anki.txt", "extra"} << 1 << QString()
        << u("用法: velmora --import 文件 [--title 标题]") << QString();
    QTest::addRow("an unknown option")
        << QStringList{"--import", fixtures + "/anki.txt", "--colour"} << 1 << QString()
        << u("Unknown option 'colour'.") << QString();
}

void TestImportCommand::answers() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, index);
    QString gotOut, gotErr;
    QCOMPARE(run(args, &gotOut, &gotErr), code);
    out.replace(QLatin1String("%1"), m_dir->path());
    QVERIFY2(gotOut.contains(out), qPrintable(gotOut));
    QVERIFY2(gotErr.contains(err), qPrintable(gotErr));
    QFile f(m_dir->path() + "/wrd/own/index.txt");
    if (index.isEmpty()) {
        QVERIFY(!f.exists());
        QVERIFY(!QFile::exists(m_dir->path() + "/wrd/own/79.wrd"));
    } else {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), index);
    }
}

void TestImportCommand::importsTwiceIntoTwoBooks() {
    const QStringList args{"--import", fixtures + "/tab-utf8-bom.txt"};
    QCOMPARE(run(args), 0);
    QCOMPARE(run(args), 0);
    QFile f(m_dir->path() + "/wrd/own/80.wrd");
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The second import is a book of its own, in GBK: "[W]apple[M]" and the GBK bytes of 苹.
    QCOMPARE(f.readAll().left(13), QByteArray("[W]apple[M]\xc6\xbb"));
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
