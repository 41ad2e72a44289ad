// The shipped dictionary: its size, how many of the shipped books' words it knows, a few
// meanings, and that every line is an entry of the game's format.
#include "dictionary.h"
#include "entry.h"
#include "gbk.h"
#include "wordlist.h"

#include <QFile>
#include <QSet>
#include <QTest>

using lists::Dictionary;

class TestDictionary : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void isWellFormed();
    void knowsTheBooksWords();
    void meanings_data();
    void meanings();

  private:
    Dictionary m_dictionary;
    QByteArray m_bytes;
};

void TestDictionary::initTestCase() {
    const QString path = QStringLiteral(VELMORA_SOURCE_DICT);
    QVERIFY(m_dictionary.load(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_bytes = f.readAll();
}

void TestDictionary::isWellFormed() {
    QVERIFY2(m_dictionary.size() >= 25000, qPrintable(QString::number(m_dictionary.size())));
    QVERIFY(m_bytes.endsWith("\r\n"));
    QSet<QByteArray> words;
    for (const QByteArray &line : splitLines(m_bytes)) {
        QVERIFY2(line.startsWith("[W]") && line.count("[M]") == 1 && !line.contains("[T]"),
                 line.constData());
        const QByteArray word = entryword(line), meaning = entrymeaning(line);
        QVERIFY2(!word.isEmpty() && !meaning.isEmpty() && !meaning.contains('?'), line.constData());
        QVERIFY2(toGbk(fromGbk(line)) == line, line.constData());
        QVERIFY2(!words.contains(word), word.constData());
        words.insert(word);
    }
}

void TestDictionary::knowsTheBooksWords() {
    // The words of the 79 books, each once; at least 95 in 100 have a meaning here.
    QSet<QByteArray> words;
    for (int n = 0; n < 79; ++n) {
        WordList book;
        book.load(QStringLiteral(VELMORA_SOURCE_WRD "/%1.wrd").arg(n));
        for (int i = 0; i < book.count(); ++i)
            words.insert(entryword(book.get(i)));
    }
    int known = 0;
    for (const QByteArray &w : words)
        known += !m_dictionary.meaning(fromGbk(w)).isEmpty();
    const double share = double(known) / double(words.size());
    qInfo("%d of %lld book words known (%.1f%%)", known, qlonglong(words.size()), 100 * share);
    QVERIFY(words.size() > 10000);
    QVERIFY(share >= 0.95);
}

void TestDictionary::meanings_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("meaning");
    QTest::addRow("common noun") << "apple" << QString::fromUtf8("苹果");
    QTest::addRow("two senses") << "bank" << QString::fromUtf8("银行；河岸");
    QTest::addRow("capitalised") << "China" << QString::fromUtf8("中国");
    QTest::addRow("phrase") << "look after" << QString::fromUtf8("照顾；照料");
    QTest::addRow("adjective") << "beautiful" << QString::fromUtf8("美丽的");
    QTest::addRow("upper case asked, lower case kept")
        << "Computer" << QString::fromUtf8("电脑；计算机");
    QTest::addRow("not a word") << "zzqx" << QString();
}

void TestDictionary::meanings() {
    QFETCH(QString, word);
    QFETCH(QString, meaning);
    QCOMPARE(fromGbk(m_dictionary.meaning(word)), meaning);
}

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
