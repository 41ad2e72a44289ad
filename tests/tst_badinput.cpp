// Bad input through the window: broken word files as a book and as the review list, broken
// score.ini files, and markup in word lists. The program reports what it must, keeps running,
// and leaves alone every file it did not mean to change.
#include "booktable.h"
#include "entry.h"
#include "formfixture.h"
#include "game/brick.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>
#include <random>

namespace {
enum Kind { File, Directory, Missing };

const char *const refusal = "这个单词表里不同的单词不到四个，无法出题。";

// Bytes of a literal that may hold zero bytes.
template <size_t N> QByteArray raw(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

// The lines as CR LF file bytes: what a list file holds after the program saved it.
QByteArray crlf(const QList<QByteArray> &lines) {
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// 300 lines of random bytes (no zero, CR or LF inside a line) with mixed line breaks.
void garbageLines(QByteArray &bytes, QList<QByteArray> &lines) {
    std::mt19937 random(2024);
    const char *breaks[] = {"\r", "\n", "\r\n"};
    for (int i = 0; i < 300; ++i) {
        QByteArray line;
        const int length = 1 + int(random() % 200);
        while (line.size() < length) {
            const char c = char(1 + random() % 255);
            if (c != '\r' && c != '\n')
                line += c;
        }
        lines << line;
        bytes += line;
        if (i < 299)
            bytes += breaks[random() % 3];
    }
}

void place(const ProgramFolder &folder, const QString &relative, int kind,
           const QByteArray &bytes) {
    if (kind == Directory)
        QDir(folder.dir.path()).mkpath(relative);
    else if (kind == File)
        folder.write(relative, bytes);
    else
        QFile::remove(folder.path(relative));
}

// The file is as the fixture left it: the same bytes, still a directory, or still absent.
void verifyUntouched(const ProgramFolder &folder, const QString &relative, int kind,
                     const QByteArray &bytes) {
    const QFileInfo info(folder.path(relative));
    if (kind == Directory)
        QVERIFY2(info.isDir(), qPrintable(relative));
    else if (kind == Missing)
        QVERIFY2(!info.exists(), qPrintable(relative));
    else
        QVERIFY2(folder.read(relative) == bytes, qPrintable(relative + " was changed"));
}

bool allFrom(const WordList &choices, const QList<QByteArray> &lines) {
    for (int i = 0; i < choices.count(); ++i)
        if (!lines.contains(choices.get(i)))
            return false;
    return choices.count() == 4;
}
} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
  private slots:
    void badBookFile_data() { wordFileRows(); }
    void badBookFile();
    void badReviewList_data() { wordFileRows(); }
    void badReviewList();
    void badScoreFile_data();
    void badScoreFile();
    void duplicatedSectionsAndKeys();
    void markupInWordListsShowsAsText();

  private:
    void wordFileRows();
};

// A word file as bytes, the entries the game must see in it, and whether four of them differ.
void TestBadInput::wordFileRows() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("fourDifferent");

    QByteArray garbage;
    QList<QByteArray> garbageList;
    garbageLines(garbage, garbageList);
    QTest::addRow("binary garbage") << int(File) << garbage << garbageList << true;

    QTest::addRow("zero byte ends the text")
        << int(File) << raw("[W]a[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n\0[W]d[M]4\r\n[W]e[M]5\r\n")
        << QList<QByteArray>{"[W]a[M]1", "[W]b[M]2", "[W]c[M]3"} << false;
    QTest::addRow("zero byte inside the fifth entry")
        << int(File) << raw("[W]a[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n[W]d[M]4\r\n[W]e\0[M]5\r\n")
        << QList<QByteArray>{"[W]a[M]1", "[W]b[M]2", "[W]c[M]3", "[W]d[M]4", "[W]e"} << true;

    const QByteArray longLine = "[W]" + QByteArray(10 * 1024 * 1024, 'x') + "[M]long";
    QTest::addRow("10 MB single line")
        << int(File) << longLine << QList<QByteArray>{longLine} << false;

    QTest::addRow("only blank lines") << int(File) << QByteArray("\r\n\r\n\n\r\r\n\n")
                                      << QList<QByteArray>(6, QByteArray()) << false;

    const QList<QByteArray> badGbk{"[W]\x81[M]\xFF\xFF", "[W]\x80\x80[M]\x81\x7F\x81", "[W]x\x81",
                                   "[W]\xFE\x40\xFE[M]\xA1"};
    QTest::addRow("invalid GBK") << int(File) << crlf(badGbk) << badGbk << true;

    const QList<QByteArray> withBom{"\xEF\xBB\xBF[W]a[M]1", "[W]b[M]2", "[W]c[M]3", "[W]d[M]4"};
    QTest::addRow("UTF-8 byte-order mark") << int(File) << crlf(withBom) << withBom << true;
    QByteArray utf16("\xFF\xFE");
    for (char c : QByteArray("[W]a[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n[W]d[M]4\r\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::addRow("UTF-16 with byte-order mark")
        << int(File) << utf16 << QList<QByteArray>{"\xFF\xFE["} << false;

    const QList<QByteArray> threeDifferent{"[W]a[M]1", "[W]A[M]1", "[W]b[M]2", "[W]c[M]3",
                                           "[W]B[M]2"};
    QTest::addRow("five entries, three different")
        << int(File) << crlf(threeDifferent) << threeDifferent << false;

    QTest::addRow("a directory") << int(Directory) << QByteArray() << QList<QByteArray>() << false;
    QTest::addRow("missing") << int(Missing) << QByteArray() << QList<QByteArray>() << false;
}

void TestBadInput::badBookFile() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, fourDifferent);
    ProgramFolder folder;
    place(folder, "wrd/1.wrd", kind, bytes);
    folder.write("wrd/2.wrd", bookBytes(8, "g"));
    QByteArray errSaved, rightSaved;
    {
        Game game(folder);
        TForm1 &f = *game;
        QCOMPARE(game.errors, QStringList());
        QStringList expected;
        f.Image21Click();
        if (kind != File)
            expected << "Cannot open file " + folder.path("wrd/1.wrd");
        else if (!fourDifferent)
            expected << QString::fromUtf8(refusal);
        QCOMPARE(game.errors, expected);
        if (kind == File) {
            QCOMPARE(f.bookwords.count(), lines.size());
            for (int i = 0; i < lines.size(); ++i)
                QVERIFY(f.bookwords.get(i) == lines[i]);
        }
        QCOMPARE(f.Timer1->isEnabled(), fourDifferent);
        if (fourDifferent)
            QVERIFY(allFrom(f.choices, lines));
        else
            QCOMPARE(f.choices.count(), 0);

        // A restart asks the same book again: a round or the same refusal, never a hang.
        f.Image23Click();
        if (kind == File && !fourDifferent)
            expected << QString::fromUtf8(refusal);
        QCOMPARE(game.errors, expected);
        if (fourDifferent) {
            QVERIFY(allFrom(f.choices, lines));
            QVERIFY(game.fallToLanding() > 0);
            QCOMPARE(f.donecount, 1);
        }

        // Another book plays on as usual.
        f.combobox2->setCurrentRow(2);
        f.Image21Click();
        QCOMPARE(game.errors, expected);
        QVERIFY(f.Timer1->isEnabled());
        const int done = f.donecount;
        QVERIFY(game.fallToLanding() > 0);
        QCOMPARE(f.donecount, done + 1);
        errSaved = f.errwords.serialize();
        rightSaved = f.rightwords.serialize();
        game.form.reset();
        QCOMPARE(game.errors, expected);
    }
    verifyUntouched(folder, "wrd/1.wrd", kind, bytes);
    verifyUntouched(folder, "wrd/2.wrd", File, bookBytes(8, "g"));
    // The next start reads back exactly what was saved, odd entries included.
    QCOMPARE(folder.read("wrd/err.wrd"), errSaved);
    QCOMPARE(folder.read("wrd/right.wrd"), rightSaved);
    Game again(folder);
    QCOMPARE(again.errors, QStringList());
    QCOMPARE(again->errwords.serialize(), errSaved);
    QCOMPARE(again->rightwords.serialize(), rightSaved);
}

void TestBadInput::badReviewList() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, fourDifferent);
    ProgramFolder folder(false);
    place(folder, "wrd/err.wrd", kind, bytes);
    folder.write("wrd/right.wrd", bookBytes(3, "r"));
    folder.write("wrd/1.wrd", bookBytes(8));
    QStringList expected; // a missing list is reported too, and created at shut-down
    if (kind != File)
        expected << "Cannot open file " + folder.path("wrd/err.wrd");
    {
        Game game(folder);
        TForm1 &f = *game;
        QCOMPARE(game.errors, expected);
        QCOMPARE(f.errwords.count(), lines.size());
        QCOMPARE(f.Label8->text(), QString::fromUtf8("需要复习的单词数：%1个").arg(lines.size()));
        QCOMPARE(f.rightwords.count(), 3);

        f.Image24Click();
        if (lines.size() < 4) {
            QCOMPARE(game.messages, QStringList{QString::fromUtf8("不够四个错,不用复习了")});
        } else if (!fourDifferent) {
            expected << QString::fromUtf8(refusal);
            QCOMPARE(f.choices.count(), 0);
        } else {
            QVERIFY(allFrom(f.choices, lines));
        }
        QCOMPARE(game.errors, expected);

        // A new game from the book still works, and nothing has landed to change the lists.
        f.Image21Click();
        QCOMPARE(game.errors, expected);
        QVERIFY(f.Timer1->isEnabled());
        QCOMPARE(f.bookwords.serialize(), bookBytes(8));
        game.form.reset();
        QCOMPARE(game.errors, expected); // shut-down reports nothing more
    }
    if (kind == Directory)
        QVERIFY(QFileInfo(folder.path("wrd/err.wrd")).isDir());
    else
        QCOMPARE(folder.read("wrd/err.wrd"), crlf(lines));
    verifyUntouched(folder, "wrd/right.wrd", File, bookBytes(3, "r"));
    verifyUntouched(folder, "wrd/1.wrd", File, bookBytes(8));
}

void TestBadInput::badScoreFile_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("bookName");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("bookInRange");

    const QString unnamed = QString::fromUtf8("课本名称");
    QByteArray garbage;
    std::mt19937 random(77);
    for (int i = 0; i < 4096; ++i)
        garbage += char(random());
    QTest::addRow("binary garbage")
        << int(File) << garbage << 1 << bookTitle(1) << 600 << "0" << true;
    QTest::addRow("numbers beyond 32 bits read as missing")
        << int(File)
        << QByteArray("[GameSave]\r\nBookFile=99999999999999999999\r\nScore1=4294967296\r\n"
                      "Level=-2147483649\r\n")
        << 1 << bookTitle(1) << 600 << "0" << true;
    QTest::addRow("largest values")
        << int(File) << QByteArray("[GameSave]\r\nBookFile=2147483647\r\nLevel=2147483647\r\n")
        << 2147483647 << unnamed << 120 << "0" << false;
    QTest::addRow("negative values")
        << int(File) << QByteArray("[GameSave]\r\nBookFile=-1\r\nLevel=-7\r\nScore-1=500\r\n") << -1
        << unnamed << 600 << "500" << false;
    QTest::addRow("book just past the table")
        << int(File) << QByteArray("[GameSave]\r\nBookFile=79\r\nLevel=10\r\n") << 79 << unnamed
        << 120 << "0" << false;
    QTest::addRow("last book") << int(File)
                               << QByteArray(
                                      "[GameSave]\r\nBookFile=78\r\nScore78=300\r\nLevel=9\r\n")
                               << 78 << bookTitle(78) << 120 << "300" << true;
    QTest::addRow("hex patterns wrap to negative")
        << int(File) << QByteArray("[GameSave]\r\nBookFile=$FFFFFFFF\r\nLevel=0x80000000\r\n") << -1
        << unnamed << 600 << "0" << false;
    QTest::addRow("keys outside any section")
        << int(File) << QByteArray("BookFile=5\r\nLevel=3\r\nScore5=100\r\n") << 1 << bookTitle(1)
        << 600 << "0" << true;
    QTest::addRow("score.ini is a directory")
        << int(Directory) << QByteArray() << 1 << bookTitle(1) << 600 << "0" << true;
}

void TestBadInput::badScoreFile() {
    QFETCH(int, kind);
    QFETCH(QByteArray, ini);
    QFETCH(int, book);
    QFETCH(QString, bookName);
    QFETCH(int, interval);
    QFETCH(QString, record);
    QFETCH(bool, bookInRange);
    ProgramFolder folder(false);
    folder.write("wrd/err.wrd", bookBytes(2, "e"));
    folder.write("wrd/right.wrd", bookBytes(3, "r"));
    place(folder, "score.ini", kind, ini);
    const QString bookFile = QStringLiteral("wrd/%1.wrd").arg(book);
    if (bookInRange)
        folder.write(bookFile, bookBytes(8));
    {
        Game game(folder);
        TForm1 &f = *game;
        QStringList expected;
        if (!bookInRange)
            expected << QStringLiteral("List index out of bounds (%1)").arg(book);
        QCOMPARE(game.errors, expected);
        QCOMPARE(f.bookindex, book);
        QCOMPARE(f.Label4->text(), bookName);
        QCOMPARE(f.Timer1->interval(), interval);
        QCOMPARE(f.Edit3->text(), record);
        QVERIFY(f.level >= 1 && f.level <= 9);

        f.Image21Click();
        if (!bookInRange)
            expected << "Cannot open file " + folder.path(bookFile);
        QCOMPARE(game.errors, expected);
        QCOMPARE(f.Timer1->isEnabled(), bookInRange);
        QCOMPARE(f.Timer1->interval(), interval);
        f.Image23Click(); // a restart: a round, or nothing loaded and nothing to ask
        QCOMPARE(game.errors, expected);
        QCOMPARE(f.Timer1->isEnabled(), bookInRange);
        game.form.reset();
        QCOMPARE(game.errors, expected);
    }
    verifyUntouched(folder, "score.ini", kind, ini); // reading never writes
    verifyUntouched(folder, "wrd/err.wrd", File, bookBytes(2, "e"));
    verifyUntouched(folder, "wrd/right.wrd", File, bookBytes(3, "r"));
    if (bookInRange)
        verifyUntouched(folder, bookFile, File, bookBytes(8));
}

void TestBadInput::duplicatedSectionsAndKeys() {
    // A hand-edited file: which copy counts is not the point; one of them does, cleanly.
    const QByteArray ini = "[GameSave]\r\nBookFile=3\r\nLevel=2\r\n[Other]\r\nLevel=8\r\n"
                           "[gamesave]\r\nBookFile=5\r\nLevel=4\r\nLevel=6\r\n";
    ProgramFolder folder;
    folder.write("score.ini", ini);
    folder.write("wrd/3.wrd", bookBytes(8));
    folder.write("wrd/5.wrd", bookBytes(8));
    {
        Game game(folder);
        TForm1 &f = *game;
        QCOMPARE(game.errors, QStringList());
        QVERIFY2(f.bookindex == 3 || f.bookindex == 5, qPrintable(QString::number(f.bookindex)));
        QCOMPARE(f.Label4->text(), bookTitle(f.bookindex));
        QVERIFY2(QList<int>({2, 4, 6}).contains(f.level), qPrintable(QString::number(f.level)));
        f.Image21Click();
        QCOMPARE(game.errors, QStringList());
        QVERIFY(f.Timer1->isEnabled());
    }
    QCOMPARE(folder.read("score.ini"), ini);
}

void TestBadInput::markupInWordListsShowsAsText() {
    const QList<QPair<QString, QString>> entries{
        {"<img src=x>", "<b>bold</b>"},
        {"<i>two</i>", "<a href=\"http://example.org\">link</a>"},
        {"&amp;three", "<font color=red>red</font>&lt;"},
        {"<br>four", "<h1>big</h1><script>x()</script>"},
    };
    QByteArray book;
    QStringList words, meanings;
    for (const auto &[word, meaning] : entries) {
        book += "[W]" + word.toLatin1() + "[M]" + meaning.toLatin1() + "\r\n";
        words << word;
        meanings << meaning;
    }
    ProgramFolder folder;
    folder.write("wrd/1.wrd", book);
    Game game(folder);
    TForm1 &f = *game;
    f.Image21Click();
    QCOMPARE(game.errors, QStringList());
    auto plain = [](QLabel *l) { return l->textFormat() == Qt::PlainText; };

    QVERIFY(plain(f.wordlabel));
    QCOMPARE(f.wordlabel->text(), fromGbk(entryword(f.choices.get(f.rightcol))));
    QVERIFY(words.contains(f.wordlabel->text()));
    QStringList shown;
    for (QLabel *l : f.answerlabels) {
        QVERIFY(plain(l));
        shown << l->text();
    }
    shown.sort();
    meanings.sort();
    QCOMPARE(shown, meanings);
    QVERIFY(plain(f.Label11));
    QCOMPARE(f.Label11->text(), f.answerlabels[0]->text());
    f.FormKeyDown(Qt::Key_Right);
    QCOMPARE(f.Label11->text(), f.answerlabels[1]->text());

    const QString word = f.wordlabel->text();
    const QString meaning = f.answerlabels[size_t(f.rightcol)]->text();
    game.answerWrong();
    Brick *brick = f.brickpanels[0];
    QVERIFY(brick);
    QVERIFY(plain(brick));
    QCOMPARE(brick->text(), word + QStringLiteral("    -    ") + meaning);
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
