#pragma once
// Reading a list the player brings: plain text (one word or phrase per line, meanings from the
// dictionary), two columns (tab, comma or semicolon; CSV quoting), KVTML 2 and Anki's plain-text
// export. The text may be UTF-8 (with or without a byte-order mark), UTF-16 or GBK. Nothing
// here shows a dialog: the result carries every message and the caller decides.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace lists {

class Dictionary;

enum class Format { PlainText, Columns, Kvtml, Anki };

/// One accepted entry: the word and its meaning, both known to fit in GBK.
struct ImportedEntry {
    QString word;
    QString meaning;
    bool operator==(const ImportedEntry &o) const { return word == o.word && meaning == o.meaning; }
};

/// Something said about one line or entry of the file: what was left out or changed, and why.
struct ImportNote {
    int line = 0; ///< 1-based line of the file (KVTML: of the XML), 0 when none
    QString word;
    QString text;
};

struct ImportResult {
    Format format = Format::PlainText;
    QString encoding;                   ///< "UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE", "GBK"
    QString title;                      ///< a title the file names (KVTML), else empty
    std::vector<ImportedEntry> entries; ///< in the file's order, one per word
    QStringList unknown;                ///< words without a meaning: not in the dictionary
    std::vector<ImportNote> notes;      ///< entries left out or changed, with the reason
    QString error;                      ///< non-empty: the file is refused, with this message

    bool ok() const { return error.isEmpty(); }
};

/// Largest file read, in bytes.
constexpr qint64 maxImportBytes = 16 * 1024 * 1024;
/// Longest meaning kept, in GBK bytes: the game shows no more.
constexpr int maxMeaningBytes = 256;

/// The refusal of a list that cannot make rounds.
QString fewMeaningsMessage();

/// Reads `bytes`, the contents of a file named `fileName` (its extension hints at KVTML).
/// `dictionary` may be null: plain words then all count as unknown.
ImportResult parseList(const QByteArray &bytes, const QString &fileName,
                       const Dictionary *dictionary);

/// Reads the file at `path` and parses it; a missing, unreadable or too large file gives an
/// error result.
ImportResult importFile(const QString &path, const Dictionary *dictionary);

/// The text in Unicode and the name of its encoding; empty name when it is none of the four.
struct DecodedText {
    QString text;
    QString encoding;
};
DecodedText decodeText(const QByteArray &bytes);

/// Fields of delimited text as spreadsheets write it: `separator` between fields, fields in
/// double quotes may hold separators, line breaks and doubled quotes. Each record keeps the
/// line it starts on. A quote that never closes makes its line a record of `malformed` true
/// holding the line's raw text, and reading goes on at the next line.
struct Record {
    int line = 0;
    QStringList fields;
    bool malformed = false;
};
std::vector<Record> splitRecords(const QString &text, QChar separator);

/// The characters of `text` that GBK cannot hold, each once; empty when it holds them all.
QString charactersOutsideGbk(const QString &text);

/// Anki's field text as plain text: tags dropped (line breaks and blocks become blanks),
/// entities decoded, [sound:...] references dropped, blanks collapsed.
QString stripHtml(const QString &html);

} // namespace lists
