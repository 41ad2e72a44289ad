#include "importer.h"

#include "dictionary.h"
#include "gbk.h"
#include "wordlist.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <map>
#include <utility>

namespace lists {

QString fewMeaningsMessage() {
    return QString::fromUtf8("不够四个不同的释义,不能做成课本");
}

namespace {

QString emptyMessage() {
    return QString::fromUtf8("文件是空的,没有可以导入的单词");
}

QString unreadableMessage(const QString &path) {
    return QString::fromUtf8("无法读取文件 %1").arg(path);
}

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Steps over one line break at `i` (CR LF, LF or CR).
void skipLineEnd(const QString &text, qsizetype &i) {
    if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
        ++i;
    ++i;
}

bool decodeStrict(QStringDecoder &&decoder, QByteArrayView bytes, QString &out) {
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

QString charactersOutsideGbk(const QString &text) {
    if (fromGbk(toGbk(text)) == text)
        return {};
    QString bad;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (fromGbk(toGbk(ch)) != ch && !bad.contains(ch))
            bad += ch;
        i += len;
    }
    return bad;
}

namespace {

// Cuts `meaning` to at most maxMeaningBytes GBK bytes without splitting a character.
QString cutMeaning(const QString &meaning, bool &cut) {
    cut = false;
    if (toGbk(meaning).size() <= maxMeaningBytes)
        return meaning;
    cut = true;
    QString kept;
    int bytes = 0;
    for (qsizetype i = 0; i < meaning.size();) {
        const qsizetype len = meaning[i].isHighSurrogate() && i + 1 < meaning.size() ? 2 : 1;
        const QString ch = meaning.mid(i, len);
        bytes += static_cast<int>(toGbk(ch).size());
        if (bytes > maxMeaningBytes)
            break;
        kept += ch;
        i += len;
    }
    return kept.trimmed();
}

// Collects entries, saying what it leaves out and why.
class Collector {
  public:
    Collector(ImportResult &result, const Dictionary *dictionary)
        : m_result(result), m_dictionary(dictionary) {}

    void add(int line, QString word, QString meaning) {
        word = word.simplified();
        meaning = meaning.simplified();
        if (word.isEmpty()) {
            if (!meaning.isEmpty())
                note(line, word, QString::fromUtf8("只有释义,没有单词,未导入"));
            return;
        }
        for (const char *marker : {"[W]", "[T]", "[M]"}) {
            if (word.contains(QLatin1String(marker)) || meaning.contains(QLatin1String(marker))) {
                note(line, word, QString::fromUtf8("含有 [W]、[T] 或 [M],会打乱单词表,未导入"));
                return;
            }
        }
        const QString key = word.toLower();
        if (const auto it = m_seen.constFind(key); it != m_seen.constEnd()) {
            note(line, word,
                 QString::fromUtf8("重复的单词,只保留第 %1 行的那一个").arg(it.value()));
            return;
        }
        if (meaning.isEmpty() && m_dictionary)
            meaning = fromGbk(m_dictionary->meaning(word)).simplified();
        if (meaning.isEmpty()) {
            m_seen.insert(key, line);
            m_result.unknown << word;
            return;
        }
        const QString bad = charactersOutsideGbk(word + meaning);
        if (!bad.isEmpty()) {
            note(line, word, QString::fromUtf8("含有 GBK 不能保存的字符“%1”,未导入").arg(bad));
            return;
        }
        bool cut = false;
        meaning = cutMeaning(meaning, cut);
        if (toGbk(word).size() + toGbk(meaning).size() + 6 > WordList::maxEntryBytes) {
            note(line, word, QString::fromUtf8("单词太长,未导入"));
            return;
        }
        if (cut)
            note(line, word,
                 QString::fromUtf8("释义超过 %1 字节,只保留了前面的部分").arg(maxMeaningBytes));
        m_seen.insert(key, line);
        m_result.entries.push_back({word, meaning});
    }

    void note(int line, const QString &word, const QString &text) {
        m_result.notes.push_back({line, word, text});
    }

  private:
    ImportResult &m_result;
    const Dictionary *m_dictionary;
    QHash<QString, int> m_seen; ///< lower-case word -> its line
};

// Anki's header lines ("#separator:tab", "#html:true", "#deck column:3" ...).
struct AnkiHeader {
    bool present = false;
    QChar separator = QLatin1Char('\t');
    QSet<int> skipColumns; ///< 0-based columns that hold no side of the card
};

AnkiHeader readAnkiHeader(QString &text) {
    AnkiHeader h;
    static const QRegularExpression headerLine(QStringLiteral("^#([a-z ]+):(.*)$"));
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        const auto m = headerLine.match(text.mid(pos, end - pos));
        if (!m.hasMatch())
            break;
        h.present = true;
        const QString key = m.captured(1).trimmed(), value = m.captured(2).trimmed();
        if (key == QLatin1String("separator")) {
            const QString v = value.toLower();
            if (v == QLatin1String("comma") || v == QLatin1String(","))
                h.separator = QLatin1Char(',');
            else if (v == QLatin1String("semicolon") || v == QLatin1String(";"))
                h.separator = QLatin1Char(';');
            else if (v == QLatin1String("pipe") || v == QLatin1String("|"))
                h.separator = QLatin1Char('|');
            else if (v == QLatin1String("space"))
                h.separator = QLatin1Char(' ');
        } else if (key.endsWith(QLatin1String(" column"))) {
            h.skipColumns.insert(value.toInt() - 1);
        }
        pos = end;
        if (pos < text.size())
            skipLineEnd(text, pos);
    }
    // Lines are counted from the file's start: blank the header instead of cutting it off.
    for (qsizetype i = 0; i < pos; ++i)
        if (!isLineEnd(text[i]))
            text[i] = QLatin1Char(' ');
    return h;
}

bool looksLikeHtml(const QString &text) {
    static const QRegularExpression tag(
        QStringLiteral("<(br|div|p|span|b|i|u|font|img)\\b[^>]*>|&nbsp;|\\[sound:"),
        QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).hasMatch();
}

// Counts lines holding `c` outside double quotes.
int linesWith(const QString &text, QChar c) {
    int count = 0;
    bool inLine = false, quoted = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (isLineEnd(ch) && !quoted)
            inLine = false;
        else if (ch == c && !quoted && !inLine) {
            inLine = true;
            ++count;
        }
    }
    return count;
}

// A spreadsheet's heading row, such as "word,meaning" or "单词,释义".
bool isHeading(const Record &r) {
    static const QStringList words = {QStringLiteral("word"),    QStringLiteral("english"),
                                      QStringLiteral("front"),   QString::fromUtf8("单词"),
                                      QString::fromUtf8("英文"), QString::fromUtf8("英语")};
    static const QStringList meanings = {QStringLiteral("meaning"), QStringLiteral("chinese"),
                                         QStringLiteral("back"),    QStringLiteral("translation"),
                                         QString::fromUtf8("释义"), QString::fromUtf8("中文"),
                                         QString::fromUtf8("意思"), QString::fromUtf8("词义")};
    return r.fields.size() >= 2 && words.contains(r.fields[0].trimmed().toLower()) &&
           meanings.contains(r.fields[1].trimmed().toLower());
}

void readColumns(const QString &text, QChar separator, const QSet<int> &skip, bool html,
                 Collector &out) {
    bool first = true;
    for (const Record &r : splitRecords(text, separator)) {
        if (std::exchange(first, false) && !r.malformed && isHeading(r))
            continue;
        if (r.malformed) {
            out.note(r.line, r.fields.value(0).left(40).simplified(),
                     QString::fromUtf8("引号没有配对,这一行未导入"));
            continue;
        }
        QStringList sides;
        for (int i = 0; i < r.fields.size(); ++i)
            if (!skip.contains(i))
                sides << (html ? stripHtml(r.fields[i]) : r.fields[i]);
        out.add(r.line, sides.value(0), sides.value(1));
    }
}

void readPlain(const QString &text, Collector &out) {
    int line = 1;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        out.add(line, text.mid(i, end - i), QString());
        i = end;
        if (i < text.size())
            skipLineEnd(text, i);
        ++line;
    }
}

void readKvtml(const QByteArray &bytes, ImportResult &result, Collector &out) {
    QXmlStreamReader xml(bytes);
    struct Item {
        int line;
        std::map<QString, QString> texts;
    };
    std::vector<Item> items;
    std::map<QString, QString> locales; // identifier id -> locale
    QString version;
    bool sawEntries = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartDocument()) {
            result.encoding = xml.documentEncoding().toString().toUpper();
            if (result.encoding.isEmpty())
                result.encoding = QStringLiteral("UTF-8");
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("kvtml")) {
            version = xml.attributes().value(QLatin1String("version")).toString();
        } else if (name == QLatin1String("title") && result.title.isEmpty() && items.empty()) {
            result.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        } else if (name == QLatin1String("identifier")) {
            const QString id = xml.attributes().value(QLatin1String("id")).toString();
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("locale"))
                    locales[id] = xml.readElementText().trimmed().toLower();
                else
                    xml.skipCurrentElement();
            }
        } else if (name == QLatin1String("entries")) {
            sawEntries = true;
        } else if (name == QLatin1String("entry")) {
            items.push_back({static_cast<int>(xml.lineNumber()), {}});
        } else if (name == QLatin1String("translation") && !items.empty()) {
            const QString id = xml.attributes().value(QLatin1String("id")).toString();
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("text"))
                    items.back().texts[id] =
                        xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError()) {
        result.error = QString::fromUtf8("KVTML 文件有错(第 %1 行),无法读取").arg(xml.lineNumber());
        return;
    }
    if (!version.startsWith(QLatin1Char('2')) || !sawEntries) {
        result.error = QString::fromUtf8("不是 KVTML 2 单词表文件,无法读取");
        return;
    }
    // The English side is the identifier with an English locale, the meaning a Chinese one;
    // without locales the first two.
    QString wordId = QStringLiteral("0"), meaningId = QStringLiteral("1");
    for (const auto &[id, locale] : locales)
        if (locale.startsWith(QLatin1String("en"))) {
            wordId = id;
            break;
        }
    for (const auto &[id, locale] : locales)
        if (id != wordId && locale.startsWith(QLatin1String("zh"))) {
            meaningId = id;
            break;
        }
    if (meaningId == wordId)
        meaningId = wordId == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
    for (const Item &item : items) {
        const auto w = item.texts.find(wordId), m = item.texts.find(meaningId);
        out.add(item.line, w == item.texts.end() ? QString() : w->second,
                m == item.texts.end() ? QString() : m->second);
    }
}

} // namespace

DecodedText decodeText(const QByteArray &bytes) {
    DecodedText d;
    const QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF")) {
        if (decodeStrict(QStringDecoder(QStringDecoder::Utf8), v.sliced(3), d.text))
            d.encoding = QStringLiteral("UTF-8 BOM");
        return d;
    }
    if (v.startsWith("\xFF\xFE") || v.startsWith("\xFE\xFF")) {
        const bool le = v.startsWith("\xFF\xFE");
        if (decodeStrict(QStringDecoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE),
                         v.sliced(2), d.text) &&
            v.size() % 2 == 0)
            d.encoding = le ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
        return d;
    }
    // UTF-16 without a mark: English text has a zero byte in every other place.
    if (v.size() >= 2 && v.size() % 2 == 0 && v.contains('\0')) {
        qsizetype even = 0, odd = 0;
        for (qsizetype i = 0; i < v.size(); ++i)
            if (v[i] == '\0')
                ++(i % 2 ? odd : even);
        const bool le = odd > even;
        static const QRegularExpression control(
            QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F]"));
        if (decodeStrict(QStringDecoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE), v,
                         d.text) &&
            !d.text.contains(control))
            d.encoding = le ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
        return d;
    }
    if (decodeStrict(QStringDecoder(QStringDecoder::Utf8), v, d.text)) {
        d.encoding = QStringLiteral("UTF-8");
        return d;
    }
    if (decodeStrict(QStringDecoder("GBK"), v, d.text) && !d.text.contains(QChar(0xFFFD)))
        d.encoding = QStringLiteral("GBK");
    return d;
}

std::vector<Record> splitRecords(const QString &text, QChar separator) {
    std::vector<Record> records;
    const QChar quote = QLatin1Char('"');
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        Record r;
        r.line = line;
        const qsizetype recordStart = i;
        const int startLine = line;
        QString field;
        bool done = false;
        while (!done) {
            if (i < n && text[i] == quote) {
                // A quoted field: up to the closing quote, "" standing for one quote.
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == quote) {
                        if (i + 1 < n && text[i + 1] == quote) {
                            field += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (isLineEnd(text[i])) {
                        field += QLatin1Char('\n');
                        skipLineEnd(text, i);
                        ++line;
                        continue;
                    }
                    field += text[i++];
                }
                if (!closed) {
                    // The quote never closes: this line alone is malformed.
                    qsizetype end = recordStart;
                    while (end < n && !isLineEnd(text[end]))
                        ++end;
                    r = Record{startLine, {text.mid(recordStart, end - recordStart)}, true};
                    records.push_back(r);
                    i = end;
                    if (i < n)
                        skipLineEnd(text, i);
                    line = startLine + 1;
                    goto nextRecord;
                }
            }
            // Unquoted text, or what follows a closing quote, up to a separator or line end.
            while (i < n && text[i] != separator && !isLineEnd(text[i]))
                field += text[i++];
            r.fields << field;
            field.clear();
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            if (i < n) {
                skipLineEnd(text, i);
                ++line;
            }
            done = true;
        }
        records.push_back(r);
    nextRecord:;
    }
    return records;
}

QString stripHtml(const QString &html) {
    static const QRegularExpression sound(QStringLiteral("\\[sound:[^\\]]*\\]"));
    static const QRegularExpression blockTag(
        QStringLiteral("<\\s*/?\\s*(br|div|p|li|tr|td)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    QString s = html;
    s.remove(sound);
    s.replace(blockTag, QStringLiteral(" "));
    s.remove(tag);
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString value;
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            value = QString::fromUcs4(
                std::array<char32_t, 1>{name.mid(2).toUInt(nullptr, 16)}.data(), 1);
        else if (name.startsWith(QLatin1Char('#')))
            value = QString::fromUcs4(std::array<char32_t, 1>{name.mid(1).toUInt()}.data(), 1);
        else if (name == QLatin1String("nbsp"))
            value = QStringLiteral(" ");
        else if (name == QLatin1String("amp"))
            value = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            value = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            value = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            value = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            value = QStringLiteral("'");
        else
            value = m.captured(0);
        out += value;
        last = m.capturedEnd();
    }
    out += s.mid(last);
    return out.simplified();
}

ImportResult parseList(const QByteArray &bytes, const QString &fileName,
                       const Dictionary *dictionary) {
    ImportResult result;
    Collector out(result, dictionary);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    DecodedText decoded = decodeText(bytes);
    const QString head = decoded.text.left(200).trimmed();
    if (suffix == QLatin1String("kvtml") || head.startsWith(QLatin1String("<?xml")) ||
        head.startsWith(QLatin1String("<kvtml"))) {
        result.format = Format::Kvtml;
        if (bytes.trimmed().isEmpty()) {
            result.error = emptyMessage();
            return result;
        }
        readKvtml(bytes, result, out);
        if (!result.ok())
            return result;
    } else {
        if (decoded.encoding.isEmpty()) {
            result.error = QString::fromUtf8("文件不是 UTF-8、UTF-16 或 GBK 文字,无法读取");
            return result;
        }
        result.encoding = decoded.encoding;
        QString &text = decoded.text;
        if (text.trimmed().isEmpty()) {
            result.error = emptyMessage();
            return result;
        }
        const AnkiHeader anki = readAnkiHeader(text);
        const int tabs = linesWith(text, QLatin1Char('\t'));
        if (anki.present || (tabs > 0 && looksLikeHtml(text))) {
            result.format = Format::Anki;
            readColumns(text, anki.separator, anki.skipColumns, true, out);
        } else {
            const int commas = linesWith(text, QLatin1Char(','));
            const int semicolons = linesWith(text, QLatin1Char(';'));
            QChar separator;
            if (tabs > 0 && tabs >= commas && tabs >= semicolons)
                separator = QLatin1Char('\t');
            else if (commas > 0 && commas >= semicolons)
                separator = QLatin1Char(',');
            else if (semicolons > 0)
                separator = QLatin1Char(';');
            if (!separator.isNull()) {
                result.format = Format::Columns;
                readColumns(text, separator, {}, false, out);
            } else {
                result.format = Format::PlainText;
                readPlain(text, out);
            }
        }
    }
    if (result.entries.empty() && result.unknown.isEmpty() && result.notes.empty()) {
        result.error = emptyMessage();
        return result;
    }
    QSet<QString> meanings;
    for (const ImportedEntry &e : result.entries)
        meanings.insert(e.meaning.toLower());
    if (meanings.size() < 4)
        result.error = fewMeaningsMessage();
    return result;
}

ImportResult importFile(const QString &path, const Dictionary *dictionary) {
    // The player's own file, wherever it lies: a link to it is followed, but a pipe, a device
    // or a folder is refused before it is opened, so nothing blocks.
    const QFileInfo info(path);
    QFile file(path);
    ImportResult r;
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        r.error = unreadableMessage(path);
        return r;
    }
    if (info.size() > maxImportBytes) {
        r.error = QString::fromUtf8("文件太大(超过 %1 MB),无法导入").arg(maxImportBytes >> 20);
        return r;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        r.error = unreadableMessage(path);
        return r;
    }
    return parseList(bytes, path, dictionary);
}

} // namespace lists
