// Importing a 10,000-line list: plain words looked up in the dictionary, two columns in UTF-8,
// and in GBK, each from reading the file to the own book saved; and loading the dictionary.
// Usage: bench_import [dictionary file] [repetitions]
#include "dictionary.h"
#include "gbk.h"
#include "importer.h"
#include "ownbooks.h"
#include "timing.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int lines = 10000;

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::exit(1);
}

QString wordOf(int i) {
    // Distinct lower-case words of 5 to 9 letters.
    QString w;
    int n = i + 100000;
    while (n > 0) {
        w += QChar('a' + n % 26);
        n /= 26;
    }
    return w + QStringLiteral("ing").left(i % 4);
}
} // namespace

int main(int argc, char **argv) {
    const QString dictPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int reps = argc > 2 ? std::max(3, std::atoi(argv[2])) : 9;
    QTemporaryDir dir;

    lists::Dictionary dictionary;
    std::vector<double> loadNs;
    QStringList plainWords;
    if (!dictPath.isEmpty()) {
        for (int r = 0; r < reps; ++r) {
            const double t = bench::wallNs();
            if (!dictionary.load(dictPath))
                return 1;
            loadNs.push_back(bench::wallNs() - t);
        }
        // Real headwords: every fifth line of the dictionary, first 10,000.
        QFile f(dictPath);
        f.open(QIODevice::ReadOnly);
        int n = 0;
        while (!f.atEnd() && plainWords.size() < lines) {
            const QByteArray line = f.readLine();
            if (n++ % 5 == 0)
                plainWords << fromGbk(line.mid(3, line.indexOf("[M]") - 3));
        }
    } else {
        for (int i = 0; i < lines; ++i) {
            dictionary.add(toGbk(wordOf(i)), toGbk(QString::fromUtf8("释义%1").arg(i)));
            plainWords << wordOf(i);
        }
    }

    QByteArray plain, columns;
    for (int i = 0; i < lines; ++i) {
        plain += plainWords.value(i % plainWords.size()).toUtf8() + "\n";
        columns += (wordOf(i) + QStringLiteral(",\"") +
                    QString::fromUtf8("第%1个释义，含逗号").arg(i) + QStringLiteral("\"\r\n"))
                       .toUtf8();
    }
    writeFile(dir.filePath("plain.txt"), plain);
    writeFile(dir.filePath("columns.csv"), columns);
    writeFile(dir.filePath("columns-gbk.csv"), toGbk(QString::fromUtf8(columns)));

    if (!loadNs.empty())
        bench::printRow("dictionary load", loadNs, 1e6, "ms");
    for (const char *name : {"plain.txt", "columns.csv", "columns-gbk.csv"}) {
        std::vector<double> ns;
        size_t got = 0;
        for (int r = 0; r < reps; ++r) {
            const QString player = dir.filePath(QStringLiteral("p%1-%2").arg(name).arg(r));
            const double t = bench::wallNs();
            const lists::ImportResult result = lists::importFile(dir.filePath(name), &dictionary);
            const lists::AddedBook added = lists::addOwnBook(player, QString(), result.entries);
            ns.push_back(bench::wallNs() - t);
            if (!result.ok() || !added.error.isEmpty())
                return 2;
            got = result.entries.size();
        }
        char label[80];
        std::snprintf(label, sizeof label, "import + save %s (%zu entries)", name, got);
        bench::printRow(label, ns, 1e6, "ms");
    }
    return 0;
}
