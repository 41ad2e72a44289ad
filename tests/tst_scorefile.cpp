// score.ini: the integer-reading rules and writes that keep the rest of the file.
#include "catchrow.h"
#include "error.h"
#include "scorefile.h"

#include <QtTest>

class TestScoreFile : public QObject {
    Q_OBJECT
  private slots:
    void readsIntegers_data();
    void readsIntegers();
    void readsAFileWrittenByTheDesktop();
    void readsAsTheDesktopDoes_data();
    void readsAsTheDesktopDoes();
    void writesAsTheDesktopDoes_data();
    void writesAsTheDesktopDoes();
    void writesCreateAndReplaceKeys();
    void missingFileReadsDefaultsAndCreatesNothing();
    void unwritableFileReportsItsPath();
    void aWriteNeverPassesTheReadLimit_data();
    void aWriteNeverPassesTheReadLimit();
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

namespace {
// UTF-16 file bytes after a byte-order mark; a U+FEFF in `text` stays as text.
QByteArray utf16(const char16_t *text, bool littleEndian) {
    QByteArray out = littleEndian ? "\xff\xfe" : "\xfe\xff";
    for (QChar c : QStringView(text)) {
        const char low = char(c.unicode() & 0xff), high = char(c.unicode() >> 8);
        out.append(littleEndian ? low : high);
        out.append(littleEndian ? high : low);
    }
    return out;
}
QByteArray utf16le(const char16_t *text) {
    return utf16(text, true);
}
QByteArray utf16be(const char16_t *text) {
    return utf16(text, false);
}

// A key the read cannot find, so the caller's default stands.
const QByteArray missing = "<default>";

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}
} // namespace

// Each row's text is what GetPrivateProfileStringA gave for the same bytes under Wine 8
// (code page 1252), found with tools/winini.
void TestScoreFile::readsAsTheDesktopDoes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("text");
    const QByteArray head = "[GameSave]\r\n";
    auto row = [&](const char *name, const QByteArray &file, const QByteArray &text,
                   const QString &section = "GameSave", const QString &key = "BookFile") {
        QTest::addRow("%s", name) << file << section << key << text;
    };
    // Quotes.
    row("double quotes stripped", head + "BookFile=\"7\"\r\n", "7");
    row("single quotes stripped", head + "BookFile='7'\r\n", "7");
    row("spaces inside quotes kept", head + "BookFile=\" 7 \"\r\n", " 7 ");
    row("tab inside quotes kept", head + "BookFile=\"\t7\"\r\n", "\t7");
    row("unmatched quotes kept", head + "BookFile=\"7'\r\n", "\"7'");
    row("opening quote alone kept", head + "BookFile=\"7\r\n", "\"7");
    row("lone quote kept", head + "BookFile=\"\r\n", "\"");
    row("only the outer quotes go", head + "BookFile=\"\"7\"\"\r\n", "\"7\"");
    // Duplicates: the first section of a name, and its first line of a key.
    row("first of duplicated keys", head + "BookFile=7\r\nBookFile=12\r\n", "7");
    row("first of duplicated sections", head + "BookFile=7\r\n" + head + "BookFile=12\r\n", "7");
    row("later duplicate section not searched", head + "Level=3\r\n" + head + "BookFile=12\r\n",
        missing);
    row("key line without equals hides a later one", head + "BookFile\r\nBookFile=12\r\n", missing);
    // Encodings.
    row("utf-16 le with bom", utf16le(u"[GameSave]\r\nBookFile=7\r\n"), "7");
    row("utf-16 be with bom", utf16be(u"[GameSave]\r\nBookFile=7\r\n"), "7");
    row("utf-16 odd last byte", utf16le(u"[GameSave]\r\nBookFile=7") + " ", "7");
    row("utf-8 bom", "\xef\xbb\xbf" + head + "BookFile=7\r\n", "7");
    row("second bom is text", utf16le(u"\ufeff[GameSave]\r\nBookFile=7\r\n"), missing);
    row("invalid utf-8 comes back as question mark", "\xef\xbb\xbf" + head + "BookFile=7\xe2\r\n",
        "7?");
    // Blanks, line ends, names.
    row("plain", head + "BookFile=7\r\n", "7");
    row("blanks and tabs around equals and value", head + " \tBookFile \t= \t7 \t\r\n", "7");
    row("vertical tab, form feed and ctrl-z are blanks",
        "\x0b[GameSave]\x0c\r\nBookFile\x0b=\x0c"
        "7\x1a\r\n",
        "7");
    row("no-break space is not a blank",
        head + "BookFile=\xa0"
               "7\r\n",
        "\xa0"
        "7");
    // Wide spaces are no blanks; outside ASCII they come back as '?' (code page 1252 would turn
    // U+3000 into a space, code page 936 into two bytes: the value is unreadable either way).
    row("wide space in utf-16 is not a blank", utf16le(u"[GameSave]\r\nBookFile=\u20077\u2007\r\n"),
        "?7?");
    row("wide space in utf-8 is not a blank",
        "\xef\xbb\xbf" + head +
            "BookFile=\xe2\x80\x87"
            "7\r\n",
        "?7");
    row("lower-case names", "[gamesave]\r\nbookfile=7\r\n", "7");
    row("only ascii letters fold", utf16le(u"[GameSave]\r\nBookF\u0131le=7\r\n\u017fcore7=5\r\n"),
        missing);
    row("lf line ends", "[GameSave]\nBookFile=7\n", "7");
    row("cr line ends", "[GameSave]\rBookFile=7\r", "7");
    row("cr ends the value", head + "BookFile=7\r12\r\n", "7");
    // Comments and section headers.
    row("comments", "; BookFile=12\r\n" + head + "; BookFile=12\r\nBookFile=7\r\n", "7");
    row("comment after a value is part of it", head + "BookFile=7 ; seven\r\n", "7 ; seven");
    row("blanks in section header", "[ GameSave ]\r\nBookFile=7\r\n", "7");
    row("text after section header ignored", "[GameSave] ; x\r\nBookFile=7\r\n", "7");
    row("last bracket closes the header", "[Game]Save]\r\nBookFile=7\r\n", "7", "Game]Save");
    row("bracket line without close is a key", head + "[Other\r\nBookFile=7\r\n", "7");
    row("no section", "BookFile=7\r\n", missing);
    row("keys before the first section", "BookFile=12\r\n" + head + "BookFile=7\r\n", "7");
    // Values.
    row("hex value", head + "BookFile=0x0C\r\n", "0x0C");
    row("equals in value", head + "BookFile==7\r\n", "=7");
    row("empty value", head + "BookFile=\r\n", "");
    // A NUL ends a name or a value, as in a C string, after the blanks are dropped.
    row("nul ends value", head + QByteArray("BookFile=7\0junk\r\n", 18), "7");
    row("space before nul kept", head + QByteArray("BookFile=7 \0\r\n", 14), "7 ");
    row("tab before nul kept", head + QByteArray("BookFile=7\t\0\r\n", 14), "7\t");
    row("nul ends key", head + QByteArray("BookFile\0junk=7\r\n", 17), "7");
    row("nul ends section name", QByteArray("[GameSave\0junk]\r\nBookFile=7\r\n", 29), "7");
    row("blank before nul in section name", QByteArray("[GameSave \0]\r\nBookFile=7\r\n", 26),
        missing);
}

void TestScoreFile::readsAsTheDesktopDoes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, text);
    const std::optional<std::string> read = iniValue(file, section, key);
    QCOMPARE(read ? QByteArray::fromStdString(*read) : missing, text);

    // The game reads the same through the file, then by the integer rules.
    QTemporaryDir dir;
    const QString path = dir.filePath("score.ini");
    writeBytes(path, file);
    const qint32 expected = text == missing ? -1 : parseIniInteger(text.toStdString()).value_or(-1);
    QCOMPARE(ScoreFile(path).readInteger(section.toLatin1().constData(), key, -1), expected);
}

// `after` is this program's result; `reads` lists "section/key=value" as
// GetPrivateProfileStringA under Wine reads them from those bytes ("-": the default).
void TestScoreFile::writesAsTheDesktopDoes_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("reads");
    QTest::addRow("first of duplicated keys set")
        << QByteArray("[GameSave]\r\nLevel=2\r\nLevel=3\r\n") << "Level" << 5
        << QByteArray("[GameSave]\r\nLevel=5\r\nLevel=3\r\n") << QStringList{"GameSave/Level=5"};
    QTest::addRow("key added to its section only, other levels kept")
        << QByteArray("; "
                      "top\r\n[Player]\r\nLevel=9\r\n\r\n[GameSave]\r\nBookFile=7\r\n[Extra]"
                      "\r\nLevel=2\r\n")
        << "Level" << 5
        << QByteArray("; "
                      "top\r\n[Player]\r\nLevel=9\r\n\r\n[GameSave]\r\nBookFile=7\r\nLevel=5\r\n["
                      "Extra]\r\nLevel=2\r\n")
        << QStringList{"GameSave/Level=5", "GameSave/BookFile=7", "Player/Level=9",
                       "Extra/Level=2"};
    QTest::addRow("lower-case names set in place")
        << QByteArray("[gamesave]\r\nlevel=2\r\n") << "Level" << 5
        << QByteArray("[gamesave]\r\nlevel=5\r\n") << QStringList{"GameSave/Level=5"};
    QTest::addRow("comments, blanks and quotes of other keys kept")
        << QByteArray(
               "; settings\r\n[GameSave]\r\n; level\r\n Level \t= 2 \r\nScore7 = \"1500\"\r\n")
        << "Level" << 5
        << QByteArray("; settings\r\n[GameSave]\r\n; level\r\n Level \t=5\r\nScore7 = \"1500\"\r\n")
        << QStringList{"GameSave/Level=5", "GameSave/Score7=1500"};
    QTest::addRow("lf file gets a cr lf line")
        << QByteArray("[GameSave]\nLevel=2\nBookFile=7\n") << "Score7" << 800
        << QByteArray("[GameSave]\nLevel=2\nBookFile=7\nScore7=800\r\n")
        << QStringList{"GameSave/Level=2", "GameSave/BookFile=7", "GameSave/Score7=800"};
    QTest::addRow("key added to the first of duplicated sections")
        << QByteArray("[GameSave]\r\nBookFile=7\r\n[GameSave]\r\nLevel=2\r\n") << "Level" << 5
        << QByteArray("[GameSave]\r\nBookFile=7\r\nLevel=5\r\n[GameSave]\r\nLevel=2\r\n")
        << QStringList{"GameSave/Level=5", "GameSave/BookFile=7"};
    QTest::addRow("section added after a last line without line break")
        << QByteArray("[Other]\r\nLevel=2") << "Level" << 5
        << QByteArray("[Other]\r\nLevel=2\r\n[GameSave]\r\nLevel=5\r\n")
        << QStringList{"GameSave/Level=5", "Other/Level=2"};
    QTest::addRow("key added after a last line without line break")
        << QByteArray("[GameSave]\r\nBookFile=7") << "Level" << 5
        << QByteArray("[GameSave]\r\nBookFile=7\r\nLevel=5\r\n")
        << QStringList{"GameSave/Level=5", "GameSave/BookFile=7"};
    QTest::addRow("empty file") << QByteArray() << "Level" << 5
                                << QByteArray("[GameSave]\r\nLevel=5\r\n")
                                << QStringList{"GameSave/Level=5"};
    QTest::addRow("utf-16 file stays utf-16")
        << utf16le(u"[GameSave]\r\nLevel=2\r\n") << "BookFile" << 12
        << utf16le(u"[GameSave]\r\nLevel=2\r\nBookFile=12\r\n")
        << QStringList{"GameSave/Level=2", "GameSave/BookFile=12"};
    QTest::addRow("utf-16 be file stays utf-16 be")
        << utf16be(u"[GameSave]\r\nLevel=2\r\n") << "Level" << -3
        << utf16be(u"[GameSave]\r\nLevel=-3\r\n") << QStringList{"GameSave/Level=-3"};
    QTest::addRow("utf-8 bom kept")
        << QByteArray("\xef\xbb\xbf[GameSave]\r\nLevel=2\r\n") << "Level" << 5
        << QByteArray("\xef\xbb\xbf[GameSave]\r\nLevel=5\r\n") << QStringList{"GameSave/Level=5"};
    QTest::addRow("key line without equals gets the value")
        << QByteArray("[GameSave]\r\nLevel\r\nLevel=3\r\n") << "Level" << 5
        << QByteArray("[GameSave]\r\nLevel=5\r\nLevel=3\r\n") << QStringList{"GameSave/Level=5"};
    QTest::addRow("quoted value replaced")
        << QByteArray("[GameSave]\r\nLevel=\"2\"\r\n") << "Level" << 5
        << QByteArray("[GameSave]\r\nLevel=5\r\n") << QStringList{"GameSave/Level=5"};
    QTest::addRow("key added before the blank line ending its section")
        << QByteArray("[GameSave]\r\nLevel=2\r\n\r\n[Other]\r\nBookFile=40\r\n") << "BookFile" << 7
        << QByteArray("[GameSave]\r\nLevel=2\r\nBookFile=7\r\n\r\n[Other]\r\nBookFile=40\r\n")
        << QStringList{"GameSave/Level=2", "GameSave/BookFile=7", "Other/BookFile=40"};
    QTest::addRow("blanks in section header kept")
        << QByteArray("[ GameSave ]\r\nLevel=2\r\n") << "Level" << 5
        << QByteArray("[ GameSave ]\r\nLevel=5\r\n") << QStringList{"GameSave/Level=5"};
    QTest::addRow("cr line ends kept")
        << QByteArray("[GameSave]\rLevel=2\r") << "Level" << 5
        << QByteArray("[GameSave]\rLevel=5\r") << QStringList{"GameSave/Level=5"};
    QTest::addRow("keys before the first section untouched")
        << QByteArray("Level=9\r\n[GameSave]\r\nBookFile=7\r\n") << "Level" << 5
        << QByteArray("Level=9\r\n[GameSave]\r\nBookFile=7\r\nLevel=5\r\n")
        << QStringList{"GameSave/Level=5", "GameSave/BookFile=7"};
    // The desktop's own write drops the "[]" line, so BookFile would move into GameSave.
    QTest::addRow("empty section header kept")
        << QByteArray("[GameSave]\r\nLevel=2\r\n[]\r\nBookFile=40\r\n") << "Level" << 5
        << QByteArray("[GameSave]\r\nLevel=5\r\n[]\r\nBookFile=40\r\n")
        << QStringList{"GameSave/Level=5", "GameSave/BookFile=-"};
    QTest::addRow("nul in key line kept")
        << QByteArray("[GameSave]\r\nLevel\0x=2\r\n", 22) << "Level" << 5
        << QByteArray("[GameSave]\r\nLevel\0x=5\r\n", 22) << QStringList{"GameSave/Level=5"};
}

void TestScoreFile::writesAsTheDesktopDoes() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, reads);
    QTemporaryDir dir;
    const QString path = dir.filePath("score.ini");
    writeBytes(path, before);
    ScoreFile ini(path);
    CATCH_ROW(ini.writeInteger("GameSave", key, value));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), after);
    for (const QString &read : reads) {
        const qsizetype slash = read.indexOf('/'), equals = read.indexOf('=');
        const QByteArray section = read.left(slash).toLatin1();
        const QString name = read.mid(slash + 1, equals - slash - 1);
        const QString expected = read.mid(equals + 1);
        QCOMPARE(ini.readInteger(section.constData(), name, -1),
                 expected == "-" ? -1 : expected.toInt());
    }
    // Writing the same value again changes nothing.
    QCOMPARE(iniWithValue(after, "GameSave", key, QByteArray::number(value)), after);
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
        QCOMPARE(e.kind(), VelmoraError::Kind::UnableToWrite);
        QCOMPARE(e.file(), path);
    }
}

void TestScoreFile::aWriteNeverPassesTheReadLimit_data() {
    // A file of `size` bytes: the section, then a comment line filling it up.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("written");
    const qint64 limit = ScoreFile::maxFileBytes;
    const qint64 grows = QByteArray("Score3=1500\r\n").size();
    QTest::addRow("the new key ends exactly at the limit") << limit - grows << true;
    QTest::addRow("the new key would pass the limit by one byte") << limit - grows + 1 << false;
    QTest::addRow("a file at the limit") << limit << false;
}

void TestScoreFile::aWriteNeverPassesTheReadLimit() {
    QFETCH(qint64, size);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath("score.ini");
    QByteArray bytes = "[GameSave]\r\nBookFile=3\r\n;";
    bytes += QByteArray(size - bytes.size() - 2, 'x') + "\r\n";
    writeBytes(path, bytes);
    ScoreFile ini(path);
    bool threw = false;
    try {
        ini.writeInteger("GameSave", "Score3", 1500);
    } catch (const VelmoraError &e) {
        threw = true;
        QCOMPARE(e.kind(), VelmoraError::Kind::UnableToWrite);
        QCOMPARE(e.file(), path);
    }
    QCOMPARE(threw, !written);
    // Either way the next start reads the file.
    QCOMPARE(ini.readInteger("GameSave", "BookFile", 1), 3);
    QCOMPARE(ini.readInteger("GameSave", "Score3", 0), written ? 1500 : 0);
    QCOMPARE(QFileInfo(path).size(), written ? ScoreFile::maxFileBytes : size);
}

QTEST_APPLESS_MAIN(TestScoreFile)
#include "tst_scorefile.moc"
