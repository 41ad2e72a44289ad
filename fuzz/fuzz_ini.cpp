// Reading integers from score.ini: parseIniInteger against a model built on the C library's
// number parsers, and ScoreFile reading a file of any bytes, writing a key and reading it back
// while the other keys keep their values.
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

    // The input as a score.ini file: a write replaces one key and keeps the others.
    const QString path = scratchPath("score.ini");
    writeFile(path, QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    ScoreFile ini(path);
    qint32 before[keyCount];
    for (int k = 0; k < keyCount; ++k)
        before[k] = ini.readInteger(keys[k].section, keys[k].name, fallback);
    const int written = static_cast<int>(size % keyCount);
    try {
        ini.writeInteger(keys[written].section, keys[written].name, value);
    } catch (const VelmoraError &e) {
        std::fprintf(stderr, "writeInteger failed: %s\n", e.what());
        std::abort();
    }
    for (int k = 0; k < keyCount; ++k) {
        const qint32 after = ini.readInteger(keys[k].section, keys[k].name, fallback);
        FUZZ_CHECK(after == (k == written ? value : before[k]));
    }
    return 0;
}
