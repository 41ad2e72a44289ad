#include "scorefile.h"

#include "error.h"

#include "safefile.h"

#define SI_CONVERT_ICU // as Debian builds the library
#include <SimpleIni.h>

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<quint32> parseHex(const std::string &digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<quint32>(d);
    }
    return value;
}

// The file's bytes: empty when it is missing; nullopt when it exists but is not a readable
// regular file inside `root` (a link, a pipe, a device, too large).
std::optional<QByteArray> fileBytes(const QString &root, const QString &path) {
    if (safefile::kindOf(path) == safefile::Kind::Missing)
        return QByteArray();
    return safefile::read(root, path, ScoreFile::maxFileBytes);
}

// Loads the file into `ini`; a missing file reads as empty. False when it exists but
// cannot be read.
bool loadIni(CSimpleIniA &ini, const QString &root, const QString &path) {
    const std::optional<QByteArray> bytes = fileBytes(root, path);
    if (!bytes)
        return false;
    return ini.LoadData(bytes->constData(), static_cast<size_t>(bytes->size())) >= 0;
}

// SimpleIni writes LF; the settings file keeps the desktop INI convention of CR LF.
struct CrLfWriter : CSimpleIniA::OutputWriter {
    std::string out;
    void Write(const char *text) override {
        for (const char *p = text; *p; ++p) {
            if (*p == '\n' && (out.empty() || out.back() != '\r'))
                out.push_back('\r');
            out.push_back(*p);
        }
    }
};
} // namespace

std::optional<qint32> parseIniInteger(const std::string &text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (auto v = parseHex(text.substr(2)))
            return static_cast<qint32>(*v);
        return std::nullopt;
    }
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        auto v = parseHex(text.substr(i + 1));
        if (!v)
            return std::nullopt;
        const quint32 pattern = negative ? 0u - *v : *v; // wraps as 32-bit arithmetic does
        return static_cast<qint32>(pattern);
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<qint32>(value);
}

qint32 ScoreFile::readInteger(const char *section, const QString &key, qint32 fallback) const {
    CSimpleIniA ini(false, false, false);
    if (!loadIni(ini, m_root, m_path))
        return fallback;
    const char *value = ini.GetValue(section, key.toLatin1().constData(), nullptr);
    if (!value)
        return fallback;
    return parseIniInteger(value).value_or(fallback);
}

void ScoreFile::writeInteger(const char *section, const QString &key, qint32 value) {
    CSimpleIniA ini(false, false, false);
    ini.SetSpaces(false);
    if (!loadIni(ini, m_root, m_path))
        throw VelmoraError::unableToWrite(m_path);
    ini.SetValue(section, key.toLatin1().constData(), std::to_string(value).c_str());
    CrLfWriter writer;
    ini.Save(writer);
    if (!safefile::write(m_root, m_path, QByteArray::fromStdString(writer.out)))
        throw VelmoraError::unableToWrite(m_path);
}
