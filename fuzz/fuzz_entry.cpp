// Cutting the word and the meaning out of an entry line: any bytes give parts of the line,
// and an entry assembled from marker-free parts gives those parts back.
#include "entry.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {
const char *const markers[] = {"[W]", "[T]", "[M]"};

// Removes markers until none is left (a removal can join a new one, as in "[[M]T]").
QByteArray withoutMarkers(QByteArray s) {
    bool found = true;
    while (found) {
        found = false;
        for (const char *marker : markers) {
            const qsizetype at = s.indexOf(marker);
            if (at >= 0) {
                s.remove(at, 3);
                found = true;
            }
        }
    }
    return s;
}

QByteArray toBytes(const std::string &s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Any line: both parts are pieces of it, the meaning at most 256 bytes.
    const QByteArray line = bytesOf(data, size);
    const QByteArray word = entryword(line);
    const QByteArray meaning = entrymeaning(line);
    FUZZ_CHECK(line.contains(word));
    FUZZ_CHECK(line.contains(meaning));
    FUZZ_CHECK(meaning.size() <= 256);
    const qsizetype m = line.indexOf("[M]");
    if (m >= 0)
        FUZZ_CHECK(meaning == line.mid(m + 3, 256));

    // A well-formed entry, with or without a transcription, gives its parts back.
    FuzzedDataProvider fdp(data, size);
    const bool transcribed = fdp.ConsumeBool();
    const QByteArray w = withoutMarkers(toBytes(fdp.ConsumeRandomLengthString(64)));
    const QByteArray t =
        transcribed ? withoutMarkers(toBytes(fdp.ConsumeRandomLengthString(64))) : QByteArray();
    const QByteArray mean = withoutMarkers(toBytes(fdp.ConsumeRemainingBytesAsString()));
    QByteArray entry = "[W]" + w;
    if (transcribed)
        entry += "[T]" + t;
    entry += "[M]" + mean;
    FUZZ_CHECK(entryword(entry) == w);
    FUZZ_CHECK(entrymeaning(entry) == mean.left(256));
    return 0;
}
