// Importing the player's own lists: small real files of every format and encoding, the exact
// entries they give, what is left out and why, and the own book written from them.
#include "dictionary.h"
#include "gbk.h"
#include "importer.h"
#include "ownbooks.h"
#include "safefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lists;

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A dictionary of a few words, as the shipped one would answer them.
Dictionary smallDictionary() {
    Dictionary d;
    for (const auto &[w, m] : {std::pair{"apple", "苹果"},
                               {"banana", "香蕉"},
                               {"cat", "猫"},
                               {"dog", "狗"},
                               {"look after", "照顾"},
                               {"China", "中国"},
                               {"china", "瓷器"}})
        d.add(toGbk(u(w)), toGbk(u(m)));
    return d;
}

QStringList entriesOf(const ImportResult &r) {
    QStringList out;
    for (const ImportedEntry &e : r.entries)
        out << e.word + QLatin1Char('=') + e.meaning;
    return out;
}

QStringList notesOf(const ImportResult &r) {
    QStringList out;
    for (const ImportNote &n : r.notes)
        out << QString::number(n.line) + QLatin1Char(':') + n.word;
    return out;
}
} // namespace

class TestImport : public QObject {
    Q_OBJECT
  private slots:
    void importsFiles_data();
    void importsFiles();
    void notesSayWhichCharacterGbkLacks();
    void dictionaryPrefersTheSpellingGiven();
    void splitsRecordsAsSpreadsheetsWrite_data();
    void splitsRecordsAsSpreadsheetsWrite();
    void addsOwnBooksWithoutOverwriting();
    void refusesAnUnreadableFile();
};

void TestImport::importsFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("unknown");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");

    const QStringList four = {u("apple=苹果"), u("book=书"), u("cat=猫"), u("desk=书桌")};
    const QString few = fewMeaningsMessage();
    const QString empty = u("文件是空的,没有可以导入的单词");
    const int plain = int(Format::PlainText), columns = int(Format::Columns),
              kvtml = int(Format::Kvtml), anki = int(Format::Anki);

    QTest::addRow("plain words, UTF-8, meanings from the dictionary")
        << "plain-utf8.txt" << plain << "UTF-8"
        << QStringList{u("apple=苹果"), u("banana=香蕉"), u("look after=照顾"), u("cat=猫"),
                       u("dog=狗")}
        << QStringList{"zzqx"} << QStringList{} << QString() << QString();
    QTest::addRow("plain words, UTF-16 without a mark")
        << "plain-utf16le-nobom.txt" << plain << "UTF-16LE"
        << QStringList{u("apple=苹果"), u("cat=猫")} << QStringList{"book", "desk"} << QStringList{}
        << few << QString();
    QTest::addRow("tab, UTF-8 with a mark, heading row")
        << "tab-utf8-bom.txt" << columns << "UTF-8 BOM" << four << QStringList{} << QStringList{}
        << QString() << QString();
    QTest::addRow("comma, GBK, quoted fields")
        << "comma-gbk.csv" << columns << "GBK"
        << QStringList{u("apple=苹果, 苹果树"), u("book=书"), u("say \"hi\"=打招呼"),
                       u("desk=书桌"), u("look after=照顾")}
        << QStringList{} << QStringList{} << QString() << QString();
    QTest::addRow("semicolon, UTF-16LE")
        << "semicolon-utf16le.csv" << columns << "UTF-16LE" << four << QStringList{}
        << QStringList{} << QString() << QString();
    QTest::addRow("tab, UTF-16BE") << "tab-utf16be.txt" << columns << "UTF-16BE" << four
                                   << QStringList{} << QStringList{} << QString() << QString();
    QTest::addRow("comma, a quote that never closes")
        << "comma-malformed.csv" << columns << "UTF-8"
        << QStringList{u("apple=苹果"), u("cat=猫"), u("desk=书桌"), u("egg=蛋")} << QStringList{}
        << QStringList{u("2:\"book,书")} << QString() << QString();
    QTest::addRow("KVTML 2, English second, one entry without meaning")
        << "list.kvtml" << kvtml << "UTF-8" << (QStringList(four) << u("dog=狗")) << QStringList{}
        << QStringList{} << QString() << "Fruit & school";
    QTest::addRow("KVTML, broken XML")
        << "malformed.kvtml" << kvtml << "UTF-8" << QStringList{} << QStringList{} << QStringList{}
        << u("KVTML 文件有错(第 6 行),无法读取") << QString();
    QTest::addRow("KVTML 1") << "version1.kvtml" << kvtml << "UTF-8" << QStringList{}
                             << QStringList{} << QStringList{}
                             << u("不是 KVTML 2 单词表文件,无法读取") << QString();
    QTest::addRow("Anki with a header, HTML and sounds")
        << "anki.txt" << anki << "UTF-8"
        << QStringList{u("apple=苹果"), u("book=书"), u("cat=猫 (动物)"), u("desk=书&桌")}
        << QStringList{} << QStringList{} << QString() << QString();
    QTest::addRow("Anki without a header")
        << "anki-no-header.txt" << anki << "UTF-8"
        << QStringList{u("apple=苹果"), u("book=书 本"), u("cat=猫"), u("desk=书桌")}
        << QStringList{} << QStringList{} << QString() << QString();
    QTest::addRow("Anki, a card without front and a broken quote")
        << "anki-malformed.txt" << anki << "UTF-8"
        << QStringList{u("apple=苹果"), u("cat=猫"), u("desk=书桌")} << QStringList{}
        << QStringList{u("4:"), u("5:book \"书")} << few << QString();
    QTest::addRow("characters outside GBK")
        << "outside-gbk.txt" << columns << "UTF-8" << four << QStringList{}
        << QStringList{"2:smile", "4:kimchi"} << QString() << QString();
    QTest::addRow("a word twice") << "duplicate.txt" << columns << "UTF-8" << four << QStringList{}
                                  << QStringList{"3:Apple"} << QString() << QString();
    QTest::addRow("entry markers in a word")
        << "markers.txt" << columns << "UTF-8"
        << QStringList{u("apple=苹果"), u("cat=猫"), u("desk=书桌"), u("egg=蛋")} << QStringList{}
        << QStringList{"2:book[M]x"} << QString() << QString();
    QTest::addRow("empty") << "empty.txt" << plain << "UTF-8" << QStringList{} << QStringList{}
                           << QStringList{} << empty << QString();
    QTest::addRow("only blanks") << "blank.txt" << plain << "UTF-8" << QStringList{}
                                 << QStringList{} << QStringList{} << empty << QString();
    QTest::addRow("three meanings") << "three.txt" << columns << "UTF-8"
                                    << QStringList{u("apple=苹果"), u("book=书"), u("cat=猫")}
                                    << QStringList{} << QStringList{} << few << QString();
    QTest::addRow("no text encoding")
        << "binary.txt" << plain << QString() << QStringList{} << QStringList{} << QStringList{}
        << u("文件不是 UTF-8、UTF-16 或 GBK 文字,无法读取") << QString();
}

void TestImport::importsFiles() {
    QFETCH(QString, file);
    QFETCH(int, format);
    QFETCH(QString, encoding);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, unknown);
    QFETCH(QStringList, notes);
    QFETCH(QString, error);
    QFETCH(QString, title);
    const Dictionary dictionary = smallDictionary();
    const ImportResult r =
        importFile(QStringLiteral(VELMORA_IMPORT_FIXTURES "/") + file, &dictionary);
    QCOMPARE(r.error, error);
    QCOMPARE(entriesOf(r), entries);
    QCOMPARE(r.unknown, unknown);
    QCOMPARE(notesOf(r), notes);
    QCOMPARE(r.title, title);
    if (!r.encoding.isEmpty() || !encoding.isEmpty())
        QCOMPARE(r.encoding, encoding);
    if (!entries.isEmpty())
        QCOMPARE(int(r.format), format);
}

void TestImport::notesSayWhichCharacterGbkLacks() {
    const ImportResult r =
        importFile(QStringLiteral(VELMORA_IMPORT_FIXTURES "/outside-gbk.txt"), nullptr);
    QCOMPARE(r.notes.size(), size_t(2));
    QVERIFY2(r.notes[0].text.contains(u("😀")), qPrintable(r.notes[0].text));
    QVERIFY2(r.notes[1].text.contains(u("김치")), qPrintable(r.notes[1].text));
    // Nothing of the file is written as a question mark.
    QVERIFY(!wordListBytes(r.entries).contains('?'));
}

void TestImport::dictionaryPrefersTheSpellingGiven() {
    const Dictionary d = smallDictionary();
    QCOMPARE(fromGbk(d.meaning("China")), u("中国"));
    QCOMPARE(fromGbk(d.meaning("china")), u("瓷器"));
    QCOMPARE(fromGbk(d.meaning("Apple")), u("苹果"));
    QCOMPARE(d.meaning("zzqx"), QByteArray());
}

void TestImport::splitsRecordsAsSpreadsheetsWrite_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records"); // fields joined by '|', line first
    QTest::addRow("plain") << "a,b\r\nc,d" << QStringList{"1|a|b", "2|c|d"};
    QTest::addRow("quoted separator and quote") << "\"a,1\",\"say \"\"x\"\"\"\n"
                                                << QStringList{"1|a,1|say \"x\""};
    QTest::addRow("line break inside quotes counts lines") << "\"a\nb\",c\nd,e\n"
                                                           << QStringList{"1|a\nb|c", "3|d|e"};
    QTest::addRow("empty fields") << ",\n,,x" << QStringList{"1||", "2|||x"};
    QTest::addRow("quote never closes")
        << "a,b\n\"c,d\ne,f" << QStringList{"1|a|b", "2!\"c,d", "3|e|f"};
}

void TestImport::splitsRecordsAsSpreadsheetsWrite() {
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    QStringList got;
    for (const Record &r : splitRecords(text, QLatin1Char(',')))
        got << QString::number(r.line) + (r.malformed ? "!" : "|") + r.fields.join('|');
    QCOMPARE(got, records);
}

void TestImport::addsOwnBooksWithoutOverwriting() {
    QTemporaryDir dir;
    const QString player = dir.path();
    const std::vector<ImportedEntry> entries = {{"apple", u("苹果")}, {"book", u("书")}};
    const QByteArray bytes =
        "[W]apple[M]" + toGbk(u("苹果")) + "\r\n[W]book[M]" + toGbk(u("书")) + "\r\n";
    QCOMPARE(wordListBytes(entries), bytes);

    // A stray file where the first book would go is kept; the book takes the next name.
    QVERIFY(QDir().mkpath(ownFolder(player)));
    QVERIFY(safefile::write(QString(), ownFolder(player) + "/79.wrd", "mine\r\n"));
    AddedBook a = addOwnBook(player, u("  老师的\t单词 "), entries);
    QCOMPARE(a.error, QString());
    QCOMPARE(a.bookIndex, 79);
    QCOMPARE(a.title, u("老师的 单词"));
    QCOMPARE(readAll(ownFolder(player) + "/79.wrd"), QByteArray("mine\r\n"));
    QCOMPARE(readAll(ownFolder(player) + "/80.wrd"), bytes);
    AddedBook b = addOwnBook(player, QString(), entries);
    QCOMPARE(b.bookIndex, 80);
    QCOMPARE(readAll(ownFolder(player) + "/index.txt"),
             (u("80.wrd\t老师的 单词\r\n81.wrd\t我的单词表\r\n")).toUtf8());
    const auto books = readOwnBooks(player);
    QCOMPARE(books.size(), size_t(2));
    QCOMPARE(ownBookPath(player, books[1]), ownFolder(player) + "/81.wrd");

    // An index that cannot be read is never replaced.
    QFile::remove(ownFolder(player) + "/index.txt");
    QVERIFY(QFile::link(ownFolder(player) + "/80.wrd", ownFolder(player) + "/index.txt"));
    AddedBook c = addOwnBook(player, "x", entries);
    QVERIFY(!c.error.isEmpty());
    QCOMPARE(c.bookIndex, -1);
    QVERIFY(!QFile::exists(ownFolder(player) + "/82.wrd"));
}

void TestImport::refusesAnUnreadableFile() {
    QTemporaryDir dir;
    QCOMPARE(importFile(dir.path() + "/none.txt", nullptr).error,
             u("无法读取文件 %1").arg(dir.path() + "/none.txt"));
    QCOMPARE(importFile(dir.path(), nullptr).error, u("无法读取文件 %1").arg(dir.path()));
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
