#include "scorefile.h"

#include "error.h"

#include "safefile.h"

#include <vector>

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

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

// The file as the profile functions see it. `units` holds the text after the byte-order
// mark: one unit per byte for ANSI and UTF-8 (so edits keep every byte), one per 16-bit code
// unit for UTF-16. A last odd byte of a UTF-16 file counts as a unit of its own.
struct IniText {
    Encoding encoding = Encoding::Ansi;
    QByteArray bom;
    QString units;
};

IniText decodeFile(const QByteArray &file) {
    IniText text;
    if (file.startsWith("\xef\xbb\xbf")) {
        text.encoding = Encoding::Utf8;
        text.bom = file.left(3);
    } else if (file.startsWith("\xff\xfe")) {
        text.encoding = Encoding::Utf16Le;
        text.bom = file.left(2);
    } else if (file.startsWith("\xfe\xff")) {
        text.encoding = Encoding::Utf16Be;
        text.bom = file.left(2);
    }
    const QByteArray body = file.mid(text.bom.size());
    if (text.encoding == Encoding::Ansi || text.encoding == Encoding::Utf8) {
        text.units = QString::fromLatin1(body);
        return text;
    }
    const bool le = text.encoding == Encoding::Utf16Le;
    text.units.reserve((body.size() + 1) / 2);
    for (qsizetype i = 0; i < body.size(); i += 2) {
        const auto first = static_cast<uchar>(body[i]);
        const auto second = i + 1 < body.size() ? static_cast<uchar>(body[i + 1]) : uchar(0);
        text.units.append(QChar(le ? ushort(first | second << 8) : ushort(first << 8 | second)));
    }
    return text;
}

QByteArray encodeFile(const IniText &text) {
    QByteArray file = text.bom;
    if (text.encoding == Encoding::Ansi || text.encoding == Encoding::Utf8)
        return file + text.units.toLatin1(); // every unit is a byte
    const bool le = text.encoding == Encoding::Utf16Le;
    file.reserve(file.size() + 2 * text.units.size());
    for (QChar c : text.units) {
        const char low = char(c.unicode() & 0xff), high = char(c.unicode() >> 8);
        file.append(le ? low : high);
        file.append(le ? high : low);
    }
    return file;
}

// Blanks around lines, names and values: space, tab, LF, VT, FF, CR and Ctrl-Z (an old
// end-of-file mark); no other character, not even the wide spaces of UTF-16 and UTF-8 files.
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x1a;
}

QString trimmed(const QString &s) {
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

// Names and values end at a NUL character, as C strings do.
QString beforeNul(const QString &s) {
    const qsizetype nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}

bool sameName(const QString &a, const QString &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x -= 'a' - 'A';
        if (y >= 'a' && y <= 'z')
            y -= 'a' - 'A';
        if (x != y)
            return false;
    }
    return true;
}

// One line of units: its text [start, end), its line break [end, next). A line ends at CR,
// LF or CR LF.
struct Line {
    qsizetype start, end, next;
};

std::vector<Line> splitLines(const QString &units) {
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < units.size()) {
        qsizetype end = start;
        while (end < units.size() && units[end] != '\r' && units[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < units.size())
            next +=
                (units[next] == '\r' && next + 1 < units.size() && units[next + 1] == '\n') ? 2 : 1;
        lines.push_back({start, end, next});
        start = next;
    }
    return lines;
}

struct ParsedLine {
    enum Kind { Blank, Section, Key } kind = Blank;
    QString name;
    bool hasValue = false;
    QString value;
};

// A line read as the desktop's functions do: blanks around it dropped, a "[" with a "]" later
// on the line opens a section named by the text up to the last "]", anything else is a key
// with the text after its first "=" as the value (comments are keys too, named ";...").
ParsedLine parseLine(const IniText &text, const Line &line) {
    const QString raw = text.units.mid(line.start, line.end - line.start);
    const QString s =
        trimmed(text.encoding == Encoding::Utf8 ? QString::fromUtf8(raw.toLatin1()) : raw);
    ParsedLine parsed;
    if (s.isEmpty())
        return parsed;
    const qsizetype close = s.lastIndexOf(QLatin1Char(']'));
    if (s.startsWith(QLatin1Char('[')) && close > 0) {
        parsed.kind = ParsedLine::Section;
        parsed.name = beforeNul(trimmed(s.mid(1, close - 1)));
        return parsed;
    }
    parsed.kind = ParsedLine::Key;
    const qsizetype equals = s.indexOf(QLatin1Char('='));
    parsed.hasValue = equals >= 0;
    parsed.name = beforeNul(trimmed(equals >= 0 ? s.left(equals) : s));
    if (parsed.hasValue)
        parsed.value = beforeNul(trimmed(s.mid(equals + 1)));
    return parsed;
}

// Where a key lies: the first section named `section`, the last non-blank line in it, and the
// first line in it that names `key` (-1 for each that is missing).
struct KeyPlace {
    qsizetype sectionLine = -1, lastLine = -1, keyLine = -1;
};

KeyPlace findKey(const IniText &text, const std::vector<Line> &lines, const QString &section,
                 const QString &key) {
    KeyPlace place;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const ParsedLine parsed = parseLine(text, lines[size_t(i)]);
        if (parsed.kind == ParsedLine::Section) {
            if (place.sectionLine >= 0)
                break;
            if (sameName(parsed.name, section))
                place.sectionLine = place.lastLine = i;
        } else if (parsed.kind == ParsedLine::Key && place.sectionLine >= 0) {
            place.lastLine = i;
            if (sameName(parsed.name, key)) {
                place.keyLine = i;
                break;
            }
        }
    }
    return place;
}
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

std::optional<std::string> iniValue(const QByteArray &file, const QString &section,
                                    const QString &key) {
    const IniText text = decodeFile(file);
    const std::vector<Line> lines = splitLines(text.units);
    const KeyPlace place = findKey(text, lines, section, key);
    if (place.keyLine < 0)
        return std::nullopt;
    const ParsedLine parsed = parseLine(text, lines[size_t(place.keyLine)]);
    if (!parsed.hasValue)
        return std::nullopt;
    QString value = parsed.value;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.mid(1, value.size() - 2);
    if (text.encoding == Encoding::Ansi)
        return value.toLatin1().toStdString(); // the file's own bytes
    std::string out;
    for (QChar c : value)
        out.push_back(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    return out;
}

QByteArray iniWithValue(const QByteArray &file, const QString &section, const QString &key,
                        const QByteArray &value) {
    IniText text = decodeFile(file);
    const std::vector<Line> lines = splitLines(text.units);
    const KeyPlace place = findKey(text, lines, section, key);
    const QString newValue = QString::fromLatin1(value);
    const QString crlf = QStringLiteral("\r\n");
    if (place.keyLine >= 0) {
        // The value after the first "=" up to the line break; "=" added to a bare key.
        const Line &line = lines[size_t(place.keyLine)];
        const qsizetype equals = text.units.indexOf(QLatin1Char('='), line.start);
        if (equals >= 0 && equals < line.end)
            text.units.replace(equals + 1, line.end - equals - 1, newValue);
        else
            text.units.insert(line.end, QLatin1Char('=') + newValue);
    } else if (place.sectionLine >= 0) {
        const Line &last = lines[size_t(place.lastLine)];
        const QString added = key + QLatin1Char('=') + newValue + crlf;
        if (last.next == last.end) // the file's last line, with no line break
            text.units.insert(last.end, crlf + added);
        else
            text.units.insert(last.next, added);
    } else {
        if (!text.units.isEmpty() && !text.units.endsWith('\r') && !text.units.endsWith('\n'))
            text.units += crlf;
        text.units += QLatin1Char('[') + section + QLatin1Char(']') + crlf + key +
                      QLatin1Char('=') + newValue + crlf;
    }
    return encodeFile(text);
}

qint32 ScoreFile::readInteger(const char *section, const QString &key, qint32 fallback) const {
    const std::optional<QByteArray> bytes = fileBytes(m_root, m_path);
    if (!bytes)
        return fallback;
    const std::optional<std::string> value = iniValue(*bytes, QString::fromLatin1(section), key);
    if (!value)
        return fallback;
    return parseIniInteger(*value).value_or(fallback);
}

void ScoreFile::writeInteger(const char *section, const QString &key, qint32 value) {
    const std::optional<QByteArray> bytes = fileBytes(m_root, m_path);
    if (!bytes)
        throw VelmoraError::unableToWrite(m_path);
    const QByteArray updated =
        iniWithValue(*bytes, QString::fromLatin1(section), key, QByteArray::number(value));
    // A file the next start would not read is never written: the old one stays.
    if (updated.size() > maxFileBytes || !safefile::write(m_root, m_path, updated))
        throw VelmoraError::unableToWrite(m_path);
}
