// Cutting the word and the meaning out of an entry, and GBK text for display.
#include "entry.h"
#include "gbk.h"

#include <QtTest>

class TestEntry : public QObject {
    Q_OBJECT
  private slots:
    void cutsWordAndMeaning_data();
    void cutsWordAndMeaning();
    void meaningIsCutAfter256Bytes();
    void gbkDecodesAndDropsALoneLeadByte_data();
    void gbkDecodesAndDropsALoneLeadByte();
};

static QByteArray g(const char *utf8) {
    return toGbk(QString::fromUtf8(utf8));
}

void TestEntry::cutsWordAndMeaning_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("meaning");
    QTest::addRow("with transcription") << g("[W]cat[T]kat[M]猫") << QByteArray("cat") << g("猫");
    QTest::addRow("without transcription") << g("[W]cat[M]猫") << QByteArray("cat") << g("猫");
    QTest::addRow("no [M], no [T]") << g("[W]cat") << QByteArray() << QByteArray("]cat");
    QTest::addRow("no [W]") << g("cat[M]猫") << QByteArray("[") << g("猫");
    QTest::addRow("[W] at byte 2") << g(" [W]cat[M]猫") << QByteArray("]ca") << g("猫");
    QTest::addRow("[T] behind [M]") << g("[W]cat[M]猫[T]x") << g("cat[M]猫") << g("猫[T]x");
    QTest::addRow("lower-case marker") << g("[W]cat[m]猫") << QByteArray() << g("]cat[m]猫");
    QTest::addRow("no markers") << QByteArray("cat") << QByteArray() << QByteArray("t");
    QTest::addRow("empty line") << QByteArray() << QByteArray() << QByteArray();
    QTest::addRow("blanks kept") << g("[W] cat [M]猫") << QByteArray(" cat ") << g("猫");
    QTest::addRow("first markers count")
        << g("[W]a[M]b[M]c") << QByteArray("a") << QByteArray("b[M]c");
    QTest::addRow("empty meaning") << QByteArray("[W]cat[M]") << QByteArray("cat") << QByteArray();
}

void TestEntry::cutsWordAndMeaning() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, meaning);
    QCOMPARE(entryword(entry), word);
    QCOMPARE(entrymeaning(entry), meaning);
}

void TestEntry::meaningIsCutAfter256Bytes() {
    const QByteArray meaning = g("猫").repeated(150); // 300 bytes
    const QByteArray cut = entrymeaning("[W]cat[M]" + meaning);
    QCOMPARE(cut.size(), 256);
    QCOMPARE(cut, meaning.left(256));
    // Cut inside a character: the meaning ends with a lead byte, shown without a stray glyph.
    const QByteArray odd = entrymeaning("[W]cat[M]x" + meaning);
    QCOMPARE(odd.size(), 256);
    const QString shown = fromGbk(odd);
    QCOMPARE(shown, QStringLiteral("x") + QString::fromUtf8("猫").repeated(127));
}

void TestEntry::gbkDecodesAndDropsALoneLeadByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addRow("ascii") << QByteArray("apple") << QStringLiteral("apple");
    QTest::addRow("chinese") << QByteArray("\xc6\xbb\xb9\xfb") << QString::fromUtf8("苹果");
    QTest::addRow("lone lead at end") << QByteArray("\xc6\xbb\xb9") << QString::fromUtf8("苹");
    QTest::addRow("trail byte looks like a letter")
        << QByteArray("\x81\x41") << QString(QChar(0x4E04));
}

void TestEntry::gbkDecodesAndDropsALoneLeadByte() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromGbk(bytes), text);
}

QTEST_APPLESS_MAIN(TestEntry)
#include "tst_entry.moc"
