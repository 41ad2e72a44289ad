// Reading integers from score.ini: parseIniInteger against a model built on the C library's
// number parsers; and a file of any bytes given a key by iniWithValue, which iniValue then
// reads back while every other key reads as before, and by ScoreFile through a real file.
#include "error.h"
#include "fuzz_support.h"
#include "scorefile.h"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One to eight hex digits and nothing else, as a 32-bit pattern.
std::optional<uint32_t> modelHex(const std::string &digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    for (char c : digits)
        if (!isHexDigit(c))
            return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

std::optional<qint32> modelParse(const std::string &s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (auto v = modelHex(s.substr(2)))
            return static_cast<qint32>(*v);
        return std::nullopt;
    }
    const size_t digitsAt = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    const bool negative = digitsAt == 1 && s[0] == '-';
    if (digitsAt < s.size() && (s[digitsAt] == '$' || s[digitsAt] == 'x' || s[digitsAt] == 'X')) {
        auto v = modelHex(s.substr(digitsAt + 1));
        if (!v)
            return std::nullopt;
        return static_cast<qint32>(negative ? uint32_t(0) - *v : *v);
    }
    // Decimal: the sign and at least one digit, nothing else (strtoll alone would also take
    // leading blanks and stop at the first non-digit).
    if (digitsAt >= s.size())
        return std::nullopt;
    for (size_t i = digitsAt; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno == ERANGE || end != s.c_str() + s.size() || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<qint32>(v);
}

qint32 int32From(const uint8_t *data, size_t size) {
    uint32_t v = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        v = (v << 8) | data[i];
    return static_cast<qint32>(v);
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

struct Key {
    const char *section;
    const char *name;
};
const Key keys[] = {
    {"GameSave", "Level"}, {"GameSave", "Score7"}, {"GameSave", "BookFile"}, {"Other", "BookFile"}};
constexpr int keyCount = sizeof(keys) / sizeof(keys[0]);
constexpr qint32 fallback = -123456789; // a value the seeds never hold
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The whole input as one value text.
    const std::string text(reinterpret_cast<const char *>(data), size);
    FUZZ_CHECK(parseIniInteger(text) == modelParse(text));

    // Every 32-bit value reads back from the forms a file may hold it in.
    const qint32 value = int32From(data, size);
    const uint32_t pattern = static_cast<uint32_t>(value);
    char hex[16];
    FUZZ_CHECK(parseIniInteger(std::to_string(value)) == value);
    std::snprintf(hex, sizeof hex, "0x%08X", pattern);
    FUZZ_CHECK(parseIniInteger(hex) == value);
    std::snprintf(hex, sizeof hex, "$%x", pattern);
    FUZZ_CHECK(parseIniInteger(hex) == value);
    std::snprintf(hex, sizeof hex, "-X%X", 0u - pattern);
    FUZZ_CHECK(parseIniInteger(hex) == value);

    // The input as a score.ini file: a write sets one key, in place or added, and every other
    // key reads the same text as before; writing the same value again changes nothing.
    const QByteArray file = bytesOf(data, size);
    const int written = static_cast<int>(size % keyCount);
    const QString section = QString::fromLatin1(keys[written].section);
    const QString name = QString::fromLatin1(keys[written].name);
    const QByteArray number = QByteArray::number(value);
    const QByteArray after = iniWithValue(file, section, name, number);
    for (int k = 0; k < keyCount; ++k) {
        const QString s = QString::fromLatin1(keys[k].section),
                      n = QString::fromLatin1(keys[k].name);
        const std::optional<std::string> read = iniValue(after, s, n);
        if (k == written)
            FUZZ_CHECK(read == number.toStdString());
        else
            FUZZ_CHECK(read == iniValue(file, s, n));
    }
    FUZZ_CHECK(iniWithValue(after, section, name, number) == after);
    // The file keeps its byte-order mark, and grows by at most one line and a section header.
    FUZZ_CHECK(after.left(2) == file.left(2) || file.size() < 2);
    FUZZ_CHECK(after.size() <= file.size() + 2 * (32 + number.size()) + 2);

    // The same through a real file, by the integer rules.
    const QString path = scratchPath("score.ini");
    writeFile(path, file);
    ScoreFile ini(path);
    try {
        ini.writeInteger(keys[written].section, name, value);
    } catch (const VelmoraError &e) {
        std::fprintf(stderr, "writeInteger failed: %s\n", e.what());
        std::abort();
    }
    FUZZ_CHECK(ini.readInteger(keys[written].section, name, fallback) == value);
    return 0;
}
