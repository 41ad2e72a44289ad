// Word lists: the line rules of the files, byte-exact saves, find and remove, errors.
#include "catchrow.h"
#include "error.h"
#include "gbk.h"
#include "wordlist.h"

#include <QtTest>
#include <unistd.h>

using Lines = QList<QByteArray>;

class TestWordList : public QObject {
    Q_OBJECT
  private slots:
    void loadsLines_data();
    void loadsLines();
    void saveRoundTripIsByteExact_data();
    void saveRoundTripIsByteExact();
    void findIgnoresAsciiCaseOnly_data();
    void findIgnoresAsciiCaseOnly();
    void removeTakesTheFirstOfDuplicates();
    void errorsSayWhatAndWhere();
    void failedSaveLeavesTheOldFile();
    void appendAllCopies();
};

static QString writeTemp(QTemporaryDir &dir, const QByteArray &bytes) {
    const QString path = dir.filePath("list.wrd");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return path;
}

static Lines contents(const WordList &list) {
    Lines out;
    for (int i = 0; i < list.count(); ++i)
        out << list.get(i);
    return out;
}

void TestWordList::loadsLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("entries");
    QTest::addRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::addRow("LF, no final break") << QByteArray("a\nb") << Lines{"a", "b"};
    QTest::addRow("CR only") << QByteArray("a\rb\r") << Lines{"a", "b"};
    QTest::addRow("LF CR is two breaks") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    QTest::addRow("blank line") << QByteArray("a\r\n\r\nb") << Lines{"a", "", "b"};
    QTest::addRow("zero byte ends the text") << QByteArray("a\r\nb\0c\r\nd", 9) << Lines{"a", "b"};
    QTest::addRow("empty file") << QByteArray() << Lines{};
    QTest::addRow("only a break") << QByteArray("\r\n") << Lines{""};
    QTest::addRow("byte-order mark kept")
        << QByteArray("\xEF\xBB\xBF[W]a[M]b\r\n") << Lines{"\xEF\xBB\xBF[W]a[M]b"};
    QTest::addRow("blanks kept") << QByteArray(" a \t\r\n") << Lines{" a \t"};
}

void TestWordList::loadsLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, entries);
    QTemporaryDir dir;
    WordList list;
    list.append("stale");
    CATCH_ROW(list.load(writeTemp(dir, bytes)));
    QCOMPARE(contents(list), entries);
}

void TestWordList::saveRoundTripIsByteExact_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::addRow("blank line, no final break")
        << QByteArray("a\r\n\r\nb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::addRow("LF becomes CR LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::addRow("empty") << QByteArray() << QByteArray();
    const QByteArray gbk = toGbk(QString::fromUtf8("[W]apple[T]'æpl[M]苹果；苹果树"));
    QTest::addRow("GBK untouched") << gbk + "\r\n" << gbk + "\r\n";
}

void TestWordList::saveRoundTripIsByteExact() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = writeTemp(dir, bytes);
    WordList list;
    CATCH_ROW(list.load(path));
    CATCH_ROW(list.save(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), saved);
}

void TestWordList::findIgnoresAsciiCaseOnly_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("sought");
    QTest::addColumn<bool>("equal");
    const QByteArray apple = toGbk(QString::fromUtf8("[W]apple[M]苹果"));
    QTest::addRow("same") << apple << apple << true;
    QTest::addRow("ascii case") << apple << toGbk(QString::fromUtf8("[W]APPLE[M]苹果")) << true;
    QTest::addRow("marker case") << apple << toGbk(QString::fromUtf8("[w]apple[m]苹果")) << true;
    QTest::addRow("other text") << apple << toGbk(QString::fromUtf8("[W]apple[M]苹")) << false;
    // 0x81 0x41 and 0x81 0x61 are two different characters whose trail bytes look like A, a.
    QTest::addRow("trail byte is not a letter")
        << QByteArray("\x81\x41") << QByteArray("\x81\x61") << false;
    QTest::addRow("trail byte after ascii")
        << QByteArray("x\x81\x41") << QByteArray("X\x81\x61") << false;
    QTest::addRow("lone high byte at end") << QByteArray("a\x81") << QByteArray("A\x81") << true;
    QTest::addRow("empty") << QByteArray() << QByteArray() << true;
}

void TestWordList::findIgnoresAsciiCaseOnly() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, sought);
    QFETCH(bool, equal);
    WordList list;
    list.append("[W]other[M]x");
    list.append(stored);
    QCOMPARE(list.find(sought), equal ? 1 : -1);
    QCOMPARE(sameEntry(sought, stored), equal);
}

void TestWordList::removeTakesTheFirstOfDuplicates() {
    WordList list;
    for (const char *e :
         {"[W]a[M]1", "[W]b[M]2", "[W]cat[M]3", "[W]d[M]4", "[W]e[M]5", "[W]cat[M]3"})
        list.append(e);
    QCOMPARE(list.find("[W]Cat[M]3"), 2);
    list.remove(list.find("[W]Cat[M]3"));
    QCOMPARE(list.count(), 5);
    QCOMPARE(list.find("[W]CAT[M]3"), 4);
    QCOMPARE(list.get(2), QByteArray("[W]d[M]4"));
}

void TestWordList::errorsSayWhatAndWhere() {
    QTemporaryDir dir;
    WordList list;
    list.append("kept");
    const QString missing = dir.filePath("missing.wrd");
    try {
        list.load(missing);
        QFAIL("load of a missing file succeeded");
    } catch (const VelmoraError &e) {
        QCOMPARE(e.kind(), VelmoraError::Kind::CannotOpen);
        QCOMPARE(e.file(), missing);
    }
    QCOMPARE(list.count(), 1); // unchanged by the failed load
    try {
        list.load(dir.path()); // a folder is no word list
        QFAIL("load of a folder succeeded");
    } catch (const VelmoraError &e) {
        QCOMPARE(e.kind(), VelmoraError::Kind::CannotOpen);
        QCOMPARE(e.file(), dir.path());
    }
    const QString noFolder = dir.filePath("nowhere/err.wrd");
    try {
        list.save(noFolder);
        QFAIL("save into a missing folder succeeded");
    } catch (const VelmoraError &e) {
        QCOMPARE(e.kind(), VelmoraError::Kind::CannotCreate);
        QCOMPARE(e.file(), noFolder);
    }
    for (int position : {-1, 1, 7}) {
        try {
            list.get(position);
            QFAIL("get out of range succeeded");
        } catch (const VelmoraError &e) {
            QCOMPARE(e.kind(), VelmoraError::Kind::IndexOutOfBounds);
            QCOMPARE(e.index(), position);
        }
        QVERIFY_THROWS_EXCEPTION(VelmoraError, list.remove(position));
    }
}

void TestWordList::failedSaveLeavesTheOldFile() {
    QTemporaryDir dir;
    const QString path = writeTemp(dir, "old\r\n");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    WordList list;
    list.append("new");
    bool threw = false;
    try {
        list.save(path);
    } catch (const VelmoraError &) {
        threw = true;
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!threw && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    QVERIFY(threw);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old\r\n"));
}

void TestWordList::appendAllCopies() {
    WordList a, b;
    a.append("x");
    b.append("y");
    b.append("z");
    a.appendAll(b);
    b.remove(0);
    QCOMPARE(contents(a), (Lines{"x", "y", "z"}));
}

QTEST_APPLESS_MAIN(TestWordList)
#include "tst_wordlist.moc"
