// Exporting a list: the CSV's exact bytes, and the PDF read back with pdftotext.
#include "export.h"
#include "fonts.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lists;

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}
} // namespace

class TestExport : public QObject {
    Q_OBJECT
  private slots:
    void csv_data();
    void csv();
    void pdfReadsBack();
    void saveRefusesAFolder();
};

void TestExport::csv_data() {
    QTest::addColumn<QStringList>("rows"); // word, meaning, word, meaning ...
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray head = "\xEF\xBB\xBF" + u("单词,释义\r\n").toUtf8();
    QTest::addRow("empty list") << QStringList{} << head;
    QTest::addRow("plain") << QStringList{"apple", u("苹果")}
                           << head + u("apple,苹果\r\n").toUtf8();
    QTest::addRow("comma and quote quoted")
        << QStringList{"say \"hi\"", u("打招呼, 问好")}
        << head + u("\"say \"\"hi\"\"\",\"打招呼, 问好\"\r\n").toUtf8();
    QTest::addRow("semicolon and Chinese comma as they are")
        << QStringList{"bank", u("银行；河岸，岸")} << head + u("bank,银行；河岸，岸\r\n").toUtf8();
    QTest::addRow("blanks at the ends kept by quotes")
        << QStringList{" look after", u("照顾")} << head + u("\" look after\",照顾\r\n").toUtf8();
}

void TestExport::csv() {
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, bytes);
    std::vector<Row> list;
    for (int i = 0; i + 1 < rows.size(); i += 2)
        list.push_back({rows[i], rows[i + 1]});
    QCOMPARE(csvBytes(list), bytes);
}

void TestExport::pdfReadsBack() {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is missing (scripts/setup.sh --tests installs poppler-utils)");
    std::vector<Row> rows;
    for (int i = 0; i < 150; ++i)
        rows.push_back({QStringLiteral("word%1").arg(i), u("释义%1").arg(i)});
    rows.push_back({"longest", QString(u("很长的释义")).repeated(20)});
    const QByteArray pdf = pdfBytes(u("我的单词表"), rows, songFont(16));
    QVERIFY(pdf.startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString path = dir.filePath("list.pdf");
    QCOMPARE(saveExport(path, pdf), QString());

    QProcess p;
    p.start(pdftotext, {"-layout", path, "-"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    const int n = int(pages.size());
    for (int i = 0; i < n; ++i) {
        QVERIFY2(pages[i].contains(u("我的单词表")), qPrintable(pages[i]));
        QVERIFY(pages[i].contains(u("单词")) && pages[i].contains(u("释义")));
        QVERIFY2(pages[i].contains(u("第 %1 页 / 共 %2 页").arg(i + 1).arg(n)),
                 qPrintable(pages[i]));
    }
    // Every row appears once, in order, with its meaning beside it.
    qsizetype at = 0;
    for (int i = 0; i < 150; ++i) {
        const QRegularExpression row(QStringLiteral("\\bword%1\\s+").arg(i) +
                                     u("释义%1\\b").arg(i));
        const auto m = row.match(text, at);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("row %1").arg(i)));
        at = m.capturedEnd();
    }
    QVERIFY(QString(text).remove(QRegularExpression("\\s")).contains(u("很长的释义").repeated(20)));
}

void TestExport::saveRefusesAFolder() {
    QTemporaryDir dir;
    QCOMPARE(saveExport(dir.path(), "x"), QStringLiteral("Cannot create file %1").arg(dir.path()));
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
