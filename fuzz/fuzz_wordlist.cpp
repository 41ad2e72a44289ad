// Word-list file bytes: cutting into lines, loading through a real file, saving and loading
// again. Lines never carry break or zero bytes, and a saved list reloads to the same entries.
#include "fuzz_support.h"
#include "wordlist.h"

#include <QFile>
#include <vector>

namespace {
std::vector<QByteArray> entriesOf(const WordList &list) {
    std::vector<QByteArray> entries;
    for (int i = 0; i < list.count(); ++i)
        entries.push_back(list.get(i));
    return entries;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// What the lines must add up to, worked out byte by byte: the text before the first zero
// byte without its break bytes, and one line per break plus one for unbroken trailing text.
void checkAgainstText(const QByteArray &input, const std::vector<QByteArray> &lines) {
    const qsizetype zero = input.indexOf('\0');
    const QByteArray text = zero >= 0 ? input.left(zero) : input;
    QByteArray kept;
    size_t breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r')))
            ++breaks;
        if (c != '\r' && c != '\n')
            kept.append(c);
    }
    const bool trailing = !text.isEmpty() && !text.endsWith('\r') && !text.endsWith('\n');
    FUZZ_CHECK(lines.size() == breaks + (trailing ? 1 : 0));

    QByteArray joined;
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        joined.append(line);
    }
    FUZZ_CHECK(joined == kept);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = bytesOf(data, size);
    const std::vector<QByteArray> lines = splitLines(input);
    checkAgainstText(input, lines);

    // Loading a file gives exactly the lines of its bytes.
    const QString source = scratchPath("in.wrd");
    writeFile(source, input);
    WordList list;
    list.load(source);
    FUZZ_CHECK(entriesOf(list) == lines);

    // The saved form cuts back into the same entries.
    const QByteArray serialized = list.serialize();
    FUZZ_CHECK(splitLines(serialized) == lines);

    // save writes the serialized bytes; loading and saving that file again changes nothing.
    const QString saved = scratchPath("saved.wrd");
    list.save(saved);
    FUZZ_CHECK(readFile(saved) == serialized);
    WordList reloaded;
    reloaded.load(saved);
    FUZZ_CHECK(entriesOf(reloaded) == lines);
    reloaded.save(saved);
    FUZZ_CHECK(readFile(saved) == serialized);
    return 0;
}
