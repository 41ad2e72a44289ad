// Word-list file speed: load, save and a missing find on big generated lists, next to the
// cost of just reading the same file and counting its line breaks.
#include "entries.h"
#include "timing.h"
#include "wordlist.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int fileEntries = 1000000;
constexpr int findEntries = 100000;

// The reference: the least any loader must do, read the bytes and find the line breaks.
qsizetype readAndCountLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    return std::count(bytes.constBegin(), bytes.constEnd(), '\n');
}

} // namespace

int main(int argc, char **argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath("big.wrd");
    const QString savePath = dir.filePath("saved.wrd");

    bench::EntryMaker maker;
    QByteArray fileBytes;
    fileBytes.reserve(qsizetype(fileEntries) * 64);
    for (int i = 0; i < fileEntries; ++i) {
        fileBytes += maker.make(i);
        fileBytes += "\r\n";
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(fileBytes) != fileBytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("file: %d entries, %.1f MB, average %.1f bytes a line\n", fileEntries,
                double(fileBytes.size()) / 1e6, double(fileBytes.size()) / fileEntries);
    fileBytes.clear();
    fileBytes.squeeze();

    // Warm the page cache and check both readers see every line.
    const qsizetype lines = readAndCountLines(path);
    WordList check;
    check.load(path);
    if (lines != fileEntries || check.count() != fileEntries) {
        std::fprintf(stderr, "line counts differ: %lld %d\n", qlonglong(lines), check.count());
        return 1;
    }

    // Reference and load alternate, so both see the same machine state. Thread CPU time is
    // kept beside wall time: on a busy machine it is the steadier of the two.
    std::vector<double> refNs, loadNs, refCpuNs, loadCpuNs, splitCpuNs, saveNs;
    QByteArray inMemory;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            inMemory = f.readAll();
    }
    for (int r = 0; r < reps; ++r) {
        double t = bench::wallNs(), c = bench::threadCpuNs();
        const qsizetype n = readAndCountLines(path);
        refNs.push_back(bench::wallNs() - t);
        refCpuNs.push_back(bench::threadCpuNs() - c);
        {
            WordList list;
            t = bench::wallNs();
            c = bench::threadCpuNs();
            list.load(path);
            loadNs.push_back(bench::wallNs() - t);
            loadCpuNs.push_back(bench::threadCpuNs() - c);
            if (n != list.count())
                return 1;
        } // freeing the list is not part of the load
        // The cutting into entries alone, on the bytes already in memory.
        c = bench::threadCpuNs();
        const std::vector<QByteArray> cut = splitLines(inMemory);
        splitCpuNs.push_back(bench::threadCpuNs() - c);
        if (qsizetype(cut.size()) != n)
            return 1;
    }
    inMemory.clear();
    for (int r = 0; r < reps; ++r) {
        const double t = bench::wallNs();
        check.save(savePath);
        saveNs.push_back(bench::wallNs() - t);
    }
    if (QFile(savePath).size() != QFile(path).size()) {
        std::fprintf(stderr, "saved file differs in size\n");
        return 1;
    }

    // A find that misses walks the whole list. Two kinds of miss: a new word, and the last
    // entry with its final byte changed (same length as its neighbours, differs at the end).
    WordList hundredK;
    for (int i = 0; i < findEntries; ++i)
        hundredK.append(check.get(i));
    const QByteArray newWord = bench::EntryMaker().make(fileEntries + 7);
    QByteArray lastByteChanged = hundredK.get(findEntries - 1);
    lastByteChanged[lastByteChanged.size() - 1] = 'x';
    std::vector<double> findNewNs, findNearNs;
    for (int r = 0; r < 21 * reps; ++r) {
        double t = bench::wallNs();
        const int a = hundredK.find(newWord);
        findNewNs.push_back(bench::wallNs() - t);
        t = bench::wallNs();
        const int b = hundredK.find(lastByteChanged);
        findNearNs.push_back(bench::wallNs() - t);
        if (a != -1 || b != -1)
            return 1;
    }

    std::printf("\nwall time, %d repetitions (finds: %d)\n", reps, 21 * reps);
    bench::printRow("reference: QFile::readAll + count '\\n'", refNs, 1e6, "ms");
    bench::printRow("WordList::load", loadNs, 1e6, "ms");
    bench::printRow("WordList::save (QSaveFile, commit)", saveNs, 1e6, "ms");
    bench::printRow("WordList::find, miss, 100k, new word", findNewNs, 1e6, "ms");
    bench::printRow("WordList::find, miss, 100k, last byte", findNearNs, 1e6, "ms");
    std::printf("\nthread CPU time, same repetitions\n");
    bench::printRow("reference: QFile::readAll + count '\\n'", refCpuNs, 1e6, "ms");
    bench::printRow("WordList::load", loadCpuNs, 1e6, "ms");
    bench::printRow("splitLines on the bytes in memory", splitCpuNs, 1e6, "ms");
    std::printf("\nload / reference (medians): wall %.2fx, thread CPU %.2fx\n",
                bench::median(loadNs) / bench::median(refNs),
                bench::median(loadCpuNs) / bench::median(refCpuNs));
    return 0;
}
