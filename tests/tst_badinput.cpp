// Bad input through the window: broken word files as a book and as the review list, broken
// score.ini files, and markup in word lists. The program reports what it must, keeps running,
// and leaves alone every file it did not mean to change.
#include "booktable.h"
#include "brick.h"
#include "entry.h"
#include "formfixture.h"
#include "safefile.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What stands at a file's path: a regular file with the row's bytes, a folder, nothing, a
// named pipe, a link to a file outside the program folder holding the row's bytes, a link to
// nowhere, or a link to the endless /dev/zero.
enum Kind { File, Directory, Missing, Fifo, LinkOut, DanglingLink, DevZero };

// The folder the links point into: outside every program folder.
QTemporaryDir &outside() {
    static QTemporaryDir dir;
    return dir;
}

QString outsideTarget(const QString &relative) {
    return outside().filePath(QString(relative).replace('/', '_'));
}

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
    const QString path = folder.path(relative);
    QFile::remove(path);
    QFile::remove(outsideTarget(relative));
    if (kind == Directory) {
        QDir(folder.dir.path()).mkpath(relative);
    } else if (kind == File) {
        folder.write(relative, bytes);
    } else if (kind == Fifo) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (kind == LinkOut) {
        QFile target(outsideTarget(relative));
        QVERIFY(target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size());
        QVERIFY(QFile::link(target.fileName(), path));
    } else if (kind == DanglingLink) {
        QVERIFY(QFile::link(outsideTarget(relative), path));
    } else if (kind == DevZero) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }
}

// The file is as the fixture left it: the same bytes, still a directory, or still absent.
void verifyUntouched(const ProgramFolder &folder, const QString &relative, int kind,
                     const QByteArray &bytes) {
    const QFileInfo info(folder.path(relative));
    if (kind == Directory) {
        QVERIFY2(info.isDir(), qPrintable(relative));
    } else if (kind == Missing) {
        QVERIFY2(!info.exists(), qPrintable(relative));
    } else if (kind == Fifo) {
        struct stat st;
        QVERIFY(::lstat(QFile::encodeName(info.filePath()).constData(), &st) == 0);
        QVERIFY2(S_ISFIFO(st.st_mode), qPrintable(relative + " is no longer a pipe"));
    } else if (kind == File) {
        QVERIFY2(folder.read(relative) == bytes, qPrintable(relative + " was changed"));
    } else {
        const QString target =
            kind == DevZero ? QStringLiteral("/dev/zero") : outsideTarget(relative);
        QCOMPARE(info.symLinkTarget(), target);
        if (kind == LinkOut) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() == bytes, "the file outside the folder was changed");
        } else if (kind == DanglingLink) {
            QVERIFY2(!QFile::exists(target), "a file was created outside the folder");
        }
    }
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
    // A read that blocked on a pipe or ran on endlessly would hang the suite: end it instead,
    // later in a sanitized build, which runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
    void initTestCase() { ::alarm(840); }
#else
    void initTestCase() { ::alarm(240); }
#endif
    void badBookFile_data() { wordFileRows(); }
    void badBookFile();
    void badReviewList_data() { wordFileRows(); }
    void badReviewList();
    void badScoreFile_data();
    void badScoreFile();
    void duplicatedSectionsAndKeys();
    void markupInWordListsShowsAsText();
    void scoreFileNotRegular_data();
    void scoreFileNotRegular();
    void listNotReadWholeKeepsNewWords_data();
    void listNotReadWholeKeepsNewWords();
    void sideFileBelongsToTheList_data();
    void sideFileBelongsToTheList();
    void fullDiskKeepsEveryFile();
    void readOnlyList();
    void recordNeverLowered();

  private:
    void wordFileRows();
};

// A word file as bytes, the entries the game must see in it, whether four of them differ,
// whether the file is read at all, and whether it is read whole (a zero byte cuts it short).
void TestBadInput::wordFileRows() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("fourDifferent");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("whole");

    QByteArray garbage;
    QList<QByteArray> garbageList;
    garbageLines(garbage, garbageList);
    QTest::addRow("binary garbage") << int(File) << garbage << garbageList << true << true << true;

    QTest::addRow("zero byte ends the text")
        << int(File) << raw("[W]a[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n\0[W]d[M]4\r\n[W]e[M]5\r\n")
        << QList<QByteArray>{"[W]a[M]1", "[W]b[M]2", "[W]c[M]3"} << false << true << false;
    QTest::addRow("zero byte inside the fifth entry")
        << int(File) << raw("[W]a[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n[W]d[M]4\r\n[W]e\0[M]5\r\n")
        << QList<QByteArray>{"[W]a[M]1", "[W]b[M]2", "[W]c[M]3", "[W]d[M]4", "[W]e"} << true << true
        << false;

    // Past the size limits: refused like an unreadable file.
    const QByteArray longLine = "[W]" + QByteArray(10 * 1024 * 1024, 'x') + "[M]long";
    QTest::addRow("10 MB single line")
        << int(File) << longLine << QList<QByteArray>() << false << false << false;
    QTest::addRow("an entry of 2,000 bytes")
        << int(File) << crlf({"[W]a[M]1", "[W]" + QByteArray(2000, 'y') + "[M]2"})
        << QList<QByteArray>() << false << false << false;
    QTest::addRow("4 MB of bare line breaks") << int(File) << QByteArray(4 * 1024 * 1024, '\n')
                                              << QList<QByteArray>() << false << false << false;

    QTest::addRow("only blank lines")
        << int(File) << QByteArray("\r\n\r\n\n\r\r\n\n") << QList<QByteArray>(6, QByteArray())
        << false << true << true;

    const QList<QByteArray> badGbk{"[W]\x81[M]\xFF\xFF", "[W]\x80\x80[M]\x81\x7F\x81", "[W]x\x81",
                                   "[W]\xFE\x40\xFE[M]\xA1"};
    QTest::addRow("invalid GBK") << int(File) << crlf(badGbk) << badGbk << true << true << true;

    const QList<QByteArray> withBom{"\xEF\xBB\xBF[W]a[M]1", "[W]b[M]2", "[W]c[M]3", "[W]d[M]4"};
    QTest::addRow("UTF-8 byte-order mark")
        << int(File) << crlf(withBom) << withBom << true << true << true;
    QByteArray utf16("\xFF\xFE");
    for (char c : QByteArray("[W]a[M]1\r\n[W]b[M]2\r\n[W]c[M]3\r\n[W]d[M]4\r\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::addRow("UTF-16 with byte-order mark")
        << int(File) << utf16 << QList<QByteArray>{"\xFF\xFE["} << false << true << false;

    const QList<QByteArray> threeDifferent{"[W]a[M]1", "[W]A[M]1", "[W]b[M]2", "[W]c[M]3",
                                           "[W]B[M]2"};
    QTest::addRow("five entries, three different")
        << int(File) << crlf(threeDifferent) << threeDifferent << false << true << true;
    const QList<QByteArray> sharedMeanings{"[W]I[M]" + gbk("我"), "[W]me[M]" + gbk("我"),
                                           "[W]b[M]2", "[W]c[M]3"};
    QTest::addRow("four entries, three different meanings")
        << int(File) << crlf(sharedMeanings) << sharedMeanings << false << true << true;

    // Rounds from a list of one entry copied 99,997 times and three others: the draw ends.
    QList<QByteArray> copies(99997, "[W]same[M]1");
    copies << "[W]b[M]2" << "[W]c[M]3" << "[W]d[M]4";
    QTest::addRow("one entry 99,997 times and three others")
        << int(File) << crlf(copies) << copies << true << true << true;

    const QByteArray good = bookBytes(6, "o");
    QTest::addRow("a directory") << int(Directory) << QByteArray() << QList<QByteArray>() << false
                                 << false << false;
    QTest::addRow("missing") << int(Missing) << QByteArray() << QList<QByteArray>() << false
                             << false << true;
    QTest::addRow("a named pipe") << int(Fifo) << QByteArray() << QList<QByteArray>() << false
                                  << false << false;
    QTest::addRow("a link to a good file outside the folder")
        << int(LinkOut) << good << QList<QByteArray>() << false << false << false;
    QTest::addRow("a link to nowhere")
        << int(DanglingLink) << QByteArray() << QList<QByteArray>() << false << false << false;
    QTest::addRow("a link to /dev/zero")
        << int(DevZero) << QByteArray() << QList<QByteArray>() << false << false << false;
}

void TestBadInput::badBookFile() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, fourDifferent);
    QFETCH(bool, readable);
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
        if (!readable)
            expected << "Cannot open file " + folder.path("wrd/1.wrd");
        else if (!fourDifferent)
            expected << QString::fromUtf8(refusal);
        QCOMPARE(game.errors, expected);
        if (readable) {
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
        if (readable && !fourDifferent)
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
    QFETCH(bool, readable);
    QFETCH(bool, whole);
    ProgramFolder folder(false);
    place(folder, "wrd/err.wrd", kind, bytes);
    folder.write("wrd/right.wrd", bookBytes(3, "r"));
    folder.write("wrd/1.wrd", bookBytes(8));
    QStringList expected; // a missing list is reported too, and created at shut-down
    if (!readable)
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
    // A list read whole is saved back in the program's format; any other is left exactly as
    // it was, and with nothing added in the run nothing is put beside it.
    if (whole)
        QCOMPARE(folder.read("wrd/err.wrd"), crlf(lines));
    else
        verifyUntouched(folder, "wrd/err.wrd", kind, bytes);
    QVERIFY(!folder.exists("wrd/err-added.wrd"));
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

void TestBadInput::scoreFileNotRegular_data() {
    QTest::addColumn<int>("kind");
    QTest::addRow("a named pipe") << int(Fifo);
    QTest::addRow("a link to a file outside the folder") << int(LinkOut);
    QTest::addRow("a link to nowhere") << int(DanglingLink);
    QTest::addRow("a link to /dev/zero") << int(DevZero);
}

void TestBadInput::scoreFileNotRegular() {
    // Never read through, never written through: defaults, and each write reported.
    QFETCH(int, kind);
    const QByteArray ini = "[GameSave]\r\nBookFile=5\r\nLevel=3\r\nScore1=70\r\n";
    ProgramFolder folder;
    place(folder, "score.ini", kind, ini);
    folder.write("wrd/1.wrd", bookBytes(8));
    {
        Game game(folder);
        TForm1 &f = *game;
        QCOMPARE(game.errors, QStringList());
        QCOMPARE(f.bookindex, 1);
        QCOMPARE(f.level, 1);
        QCOMPARE(f.Edit3->text(), QStringLiteral("0"));
        f.ComboBox1->setCurrentIndex(4);
        f.ComboBox1Change();
        const QString refused = "Unable to write to " + folder.path("score.ini");
        QCOMPARE(game.errors, QStringList{refused});
        f.Image21Click(); // play goes on
        QVERIFY(f.Timer1->isEnabled());
        game.form.reset();
        QCOMPARE(game.errors, QStringList{refused});
    }
    verifyUntouched(folder, "score.ini", kind, ini);
}

void TestBadInput::listNotReadWholeKeepsNewWords_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("atStart");
    QTest::addRow("cut by a zero byte")
        << int(File) << raw("[W]a[M]1\r\n\0[W]b[M]2\r\n") << QString();
    QTest::addRow("a named pipe") << int(Fifo) << QByteArray() << "Cannot open file %1";
    QTest::addRow("a link to a file outside the folder")
        << int(LinkOut) << QByteArray("[W]a[M]1\r\n") << "Cannot open file %1";
}

void TestBadInput::listNotReadWholeKeepsNewWords() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, atStart);
    ProgramFolder folder;
    place(folder, "wrd/err.wrd", kind, bytes);
    folder.write("wrd/1.wrd", bookBytes(8));
    const QString list = folder.path("wrd/err.wrd");
    const QString side = folder.path("wrd/err-added.wrd");
    // An earlier run's words beside the list are kept, and not written twice.
    folder.write("wrd/err-added.wrd", "[W]old[M]x\r\n");
    QByteArray missed;
    {
        Game game(folder);
        TForm1 &f = *game;
        QStringList expected;
        if (!atStart.isEmpty())
            expected << atStart.arg(list);
        QCOMPARE(game.errors, expected);
        f.Image21Click();
        game.answerWrong();
        missed = f.errwords.get(f.errwords.count() - 1);
        game.answerRight();
        game.form.reset();
        expected << QString::fromUtf8(
                        "%1 没有完整读入，为保护它没有改写；本次新加的 1 个单词存在 %2 里。")
                        .arg(list, side);
        QCOMPARE(game.errors, expected);
    }
    verifyUntouched(folder, "wrd/err.wrd", kind, bytes);
    QCOMPARE(folder.read("wrd/err-added.wrd"), "[W]old[M]x\r\n" + missed + "\r\n");
    QVERIFY(folder.read("wrd/right.wrd").size() > 0); // the other list is saved as usual
}

void TestBadInput::sideFileBelongsToTheList_data() {
    // A null file is a missing one; "<missing>" is what ProgramFolder::read gives for it.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("side");
    QTest::addColumn<int>("added");   // new entries put at the end of the list in the run
    QTest::addColumn<int>("atStart"); // entries of the review list at start
    QTest::addColumn<QString>("startError");
    QTest::addColumn<QByteArray>("listAfter");
    QTest::addColumn<QByteArray>("sideAfter");
    const QByteArray missing = "<missing>";
    const QByteArray cut = raw("[W]a[M]1\r\n\0[W]b[M]2\r\n");
    QTest::addRow("list cut by a zero byte, thirty words beside it")
        << cut << bookBytes(30, "s") << 0 << 31 << QString() << cut << bookBytes(30, "s");
    QTest::addRow("list cut by a zero byte, a new word joins those beside it")
        << cut << bookBytes(30, "s") << 1 << 31 << QString() << cut
        << bookBytes(30, "s") + bookBytes(1, "new");
    QTest::addRow("whole list, words beside it and one equal apart from case")
        << bookBytes(2, "e") << bookBytes(30, "s") + "[W]E0[M]" + gbk("义") + "0\r\n"
        << 0 << 32 << QString() << bookBytes(2, "e") + bookBytes(30, "s") << missing;
    QTest::addRow("missing list, words beside it")
        << QByteArray() << bookBytes(30, "s") << 0 << 30 << "Cannot open file %1"
        << bookBytes(30, "s") << missing;
    const QByteArray three = bookBytes(5, "s").mid(bookBytes(2, "s").size()); // s2 to s4
    const QByteArray sideCut = three + raw("\0[W]late[M]x\r\n");
    QTest::addRow("whole list, the words beside it cut by a zero byte")
        << bookBytes(2, "e") << sideCut << 0 << 5 << QString() << bookBytes(2, "e") + three
        << sideCut;
    // The limits of a list file: a save never writes a file that the next start refuses.
    const QByteArray full = bookBytes(WordList::maxEntries, "f");
    QTest::addRow("a list at the entry limit")
        << full << QByteArray() << 0 << WordList::maxEntries << QString() << full << missing;
    QTest::addRow("a list past the entry limit")
        << full << QByteArray() << 4 << WordList::maxEntries << QString() << full
        << bookBytes(4, "new");
    // Lines of 1003 bytes, then one that leaves 5 bytes: too few for one more entry.
    QByteArray big;
    while (big.size() + 1003 <= WordList::maxFileBytes) {
        const QByteArray n = QByteArray::number(big.size());
        big += "[W]" + n + "[M]" + QByteArray(995 - n.size(), 'x') + "\r\n";
    }
    big += "[W]z[M]" + QByteArray(WordList::maxFileBytes - big.size() - 14, 'y') + "\r\n";
    QTest::addRow("a list past the byte limit")
        << big << QByteArray() << 1 << int(splitLines(big).size()) << QString() << big
        << bookBytes(1, "new");
    // A long list cut short keeps its words apart at every quit, at once.
    const QByteArray longCut = bookBytes(99999, "c") + raw("\0");
    QTest::addRow("a long list cut by a zero byte")
        << longCut << QByteArray() << 500 << 99999 << QString() << longCut << bookBytes(500, "new");
}

void TestBadInput::sideFileBelongsToTheList() {
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, side);
    QFETCH(int, added);
    QFETCH(int, atStart);
    QFETCH(QString, startError);
    QFETCH(QByteArray, listAfter);
    QFETCH(QByteArray, sideAfter);
    ProgramFolder folder(false);
    folder.write("wrd/right.wrd", QByteArray());
    folder.write("wrd/1.wrd", bookBytes(8));
    if (!list.isNull())
        folder.write("wrd/err.wrd", list);
    if (!side.isNull())
        folder.write("wrd/err-added.wrd", side);
    const QStringList expected = startError.isEmpty()
                                     ? QStringList()
                                     : QStringList{startError.arg(folder.path("wrd/err.wrd"))};
    for (int run = 0; run < 2; ++run) {
        Game game(folder);
        TForm1 &f = *game;
        QCOMPARE(game.errors, run == 0 ? expected : QStringList());
        const int count = run == 0 ? atStart : atStart + added;
        QCOMPARE(f.errwords.count(), count);
        QCOMPARE(f.Label8->text(), QString::fromUtf8("需要复习的单词数：%1个").arg(count));
        if (count >= 4 && count < 1000) {
            f.Image24Click(); // review plays the words kept beside the list too
            QVERIFY(game.messages.isEmpty());
            QCOMPARE(f.bookwords.count(), count);
        }
        if (run == 0)
            for (const QByteArray &e : splitLines(bookBytes(added, "new")))
                f.errwords.append(e);
        QElapsedTimer quit;
        quit.start();
        game.form.reset();
        // Generous, for a loaded machine: a lookup by scanning took minutes here.
        QVERIFY2(quit.elapsed() < 30000, qPrintable(QString::number(quit.elapsed())));
        for (const QString &e : game.errors)
            QVERIFY2(e.contains(QString::fromUtf8("没有完整读入")) || expected.contains(e),
                     qPrintable(e));
        QCOMPARE(folder.read("wrd/err.wrd"), listAfter);
        QCOMPARE(folder.read("wrd/err-added.wrd"), sideAfter);
    }
}

void TestBadInput::fullDiskKeepsEveryFile() {
    // Every write fails part-way, as on a full disk: each failure is reported and every file
    // keeps its old bytes. (The same on a real full file system: tst_signals.)
    ProgramFolder folder;
    const QByteArray ini = "[GameSave]\r\nBookFile=1\r\nLevel=2\r\n";
    folder.write("score.ini", ini);
    folder.write("wrd/err.wrd", bookBytes(300, "e"));
    folder.write("wrd/right.wrd", bookBytes(5, "r"));
    folder.write("wrd/1.wrd", bookBytes(8));
    safefile::failWritesAfterForTesting(10);
    {
        Game game(folder);
        TForm1 &f = *game;
        f.ComboBox1->setCurrentIndex(4);
        f.ComboBox1Change();
        f.Image21Click();
        game.answerWrong();
        game.answerRight();
        game.form.reset();
        QCOMPARE(game.errors, QStringList({"Unable to write to " + folder.path("score.ini"),
                                           "Cannot create file " + folder.path("wrd/err.wrd"),
                                           "Cannot create file " + folder.path("wrd/right.wrd")}));
    }
    safefile::failWritesAfterForTesting(-1);
    QCOMPARE(folder.read("score.ini"), ini);
    QCOMPARE(folder.read("wrd/err.wrd"), bookBytes(300, "e"));
    QCOMPARE(folder.read("wrd/right.wrd"), bookBytes(5, "r"));
    QCOMPARE(QDir(folder.path("wrd")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestBadInput::readOnlyList() {
    // A read-only list stays read-only: refused for a user, saved with its mode for root.
    ProgramFolder folder;
    folder.write("wrd/err.wrd", bookBytes(4, "e"));
    QFile::setPermissions(folder.path("wrd/err.wrd"), QFile::ReadOwner | QFile::ReadGroup);
    folder.write("wrd/1.wrd", bookBytes(8));
    QStringList errors;
    {
        Game game(folder);
        game->Image21Click();
        game.answerWrong();
        game.form.reset();
        errors = game.errors;
    }
    const QFile::Permissions mode = QFile::permissions(folder.path("wrd/err.wrd"));
    QCOMPARE(mode & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    if (::geteuid() == 0) {
        QCOMPARE(errors, QStringList());
        QCOMPARE(folder.read("wrd/err.wrd").count("\r\n"), 5);
    } else {
        QCOMPARE(errors, QStringList{"Cannot create file " + folder.path("wrd/err.wrd")});
        QCOMPARE(folder.read("wrd/err.wrd"), bookBytes(4, "e"));
    }
}

void TestBadInput::recordNeverLowered() {
    // Another copy or an editor raised the record on disk while this game ran: a lower score
    // never replaces it.
    ProgramFolder folder;
    folder.write("score.ini", "[GameSave]\r\nBookFile=1\r\nScore1=100\r\n");
    folder.write("wrd/1.wrd", bookBytes(8));
    Game game(folder);
    TForm1 &f = *game;
    QCOMPARE(f.bestscore, 100);
    folder.write("score.ini", "[GameSave]\r\nBookFile=1\r\nScore1=5000\r\n");
    f.Image21Click();
    for (int i = 0; i < 3; ++i)
        game.answerRight();
    QVERIFY(f.score > 100 && f.score < 5000);
    while (f.bricks < f.maxbricks)
        game.answerWrong();
    QCOMPARE(f.Label21->text(), QStringLiteral("游戏结束"));
    QCOMPARE(f.bestscore, 5000);
    QCOMPARE(ScoreFile(folder.path("score.ini")).readInteger("GameSave", "Score1", 0), 5000);
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
