// score.ini: the integer-reading rules and writes that keep the rest of the file.
#include "error.h"
#include "scorefile.h"

#include <QtTest>

class TestScoreFile : public QObject {
    Q_OBJECT
  private slots:
    void readsIntegers_data();
    void readsIntegers();
    void readsAFileWrittenByTheDesktop();
    void writesCreateAndReplaceKeys();
    void missingFileReadsDefaultsAndCreatesNothing();
    void unwritableFileReportsItsPath();
};

void TestScoreFile::readsIntegers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::addRow("decimal") << "5" << true << 5;
    QTest::addRow("negative") << "-12" << true << -12;
    QTest::addRow("plus sign") << "+7" << true << 7;
    QTest::addRow("0x prefix") << "0x3" << true << 3;
    QTest::addRow("0X prefix") << "0X1f" << true << 31;
    QTest::addRow("dollar") << "$A" << true << 10;
    QTest::addRow("x prefix") << "x10" << true << 16;
    QTest::addRow("X prefix") << "XfF" << true << 255;
    QTest::addRow("negative dollar") << "-$A" << true << -10;
    QTest::addRow("eight hex digits are a pattern") << "$FFFFFFFF" << true << -1;
    QTest::addRow("0x eight digits") << "0x80000000" << true << int(0x80000000u);
    QTest::addRow("nine hex digits") << "$100000000" << false << 0;
    QTest::addRow("int max") << "2147483647" << true << 2147483647;
    QTest::addRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::addRow("over int max") << "2147483648" << false << 0;
    QTest::addRow("huge") << "99999999999999999999" << false << 0;
    QTest::addRow("bare 0x") << "0x" << false << 0;
    QTest::addRow("bare dollar") << "$" << false << 0;
    QTest::addRow("bare sign") << "-" << false << 0;
    QTest::addRow("letters") << "abc" << false << 0;
    QTest::addRow("empty") << "" << false << 0;
    QTest::addRow("trailing junk") << "12a" << false << 0;
    QTest::addRow("inner blank") << "1 2" << false << 0;
    QTest::addRow("leading zeros") << "007" << true << 7;
    QTest::addRow("bad hex digit") << "$G" << false << 0;
}

void TestScoreFile::readsIntegers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const auto read = parseIniInteger(text.toStdString());
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, value);

    // The same rule through the file, with the caller's default for unreadable values.
    QTemporaryDir dir;
    const QString path = dir.filePath("score.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[GameSave]\r\nLevel=" + text.toLatin1() + "\r\n");
    f.close();
    QCOMPARE(ScoreFile(path).readInteger("GameSave", "Level", 1), valid ? value : 1);
}

void TestScoreFile::readsAFileWrittenByTheDesktop() {
    QTemporaryDir dir;
    const QString path = dir.filePath("score.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; settings\r\n[Other]\r\nBookFile=40\r\n\r\n[gamesave]\r\nbookfile=7\r\n"
            "; records\r\nScore7=1500\r\nLevel = 4\r\n");
    f.close();
    ScoreFile ini(path);
    QCOMPARE(ini.readInteger("GameSave", "BookFile", 1), 7);
    QCOMPARE(ini.readInteger("GameSave", "SCORE7", 0), 1500);
    QCOMPARE(ini.readInteger("GameSave", "Level", 1), 4);
    QCOMPARE(ini.readInteger("GameSave", "Score8", 0), 0);

    ini.writeInteger("GameSave", "Score7", 1800);
    QCOMPARE(ini.readInteger("GameSave", "Score7", 0), 1800);
    QCOMPARE(ini.readInteger("Other", "BookFile", 0), 40);
    QCOMPARE(ini.readInteger("GameSave", "Level", 1), 4);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("; records"));
    QVERIFY(text.contains("Score7=1800\r\n"));
    QVERIFY(!text.contains("1500"));
    QVERIFY(!QByteArray(text).replace("\r\n", "").contains('\n'));
}

void TestScoreFile::writesCreateAndReplaceKeys() {
    QTemporaryDir dir;
    const QString path = dir.filePath("score.ini");
    ScoreFile ini(path);
    ini.writeInteger("GameSave", "Level", 5);
    ini.writeInteger("GameSave", "Score12", 800);
    ini.writeInteger("GameSave", "Level", -3);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[GameSave]\r\nLevel=-3\r\nScore12=800\r\n"));
}

void TestScoreFile::missingFileReadsDefaultsAndCreatesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("score.ini");
    ScoreFile ini(path);
    QCOMPARE(ini.readInteger("GameSave", "BookFile", 1), 1);
    QVERIFY(!QFile::exists(path));
}

void TestScoreFile::unwritableFileReportsItsPath() {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/score.ini");
    try {
        ScoreFile(path).writeInteger("GameSave", "Level", 2);
        QFAIL("write into a missing folder succeeded");
    } catch (const VelmoraError &e) {
        QCOMPARE(e.text(), "Unable to write to " + path);
    }
}

QTEST_APPLESS_MAIN(TestScoreFile)
#include "tst_scorefile.moc"
