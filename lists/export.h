#pragma once
// A list as a spreadsheet file (CSV) or a printable PDF table.

#include <QFont>
#include <QString>
#include <utility>
#include <vector>

namespace lists {

/// One row of an exported list: the word and its meaning.
using Row = std::pair<QString, QString>;

/// UTF-8 with a byte-order mark (so spreadsheets read the Chinese right), a heading row
/// "单词,释义", CR LF line ends; a field holding a comma, a quote, a line break or blanks at its
/// ends is quoted, its quotes doubled.
QByteArray csvBytes(const std::vector<Row> &rows);

/// An A4 PDF: `title` on top of every page, a two-column table of word and meaning in `face`,
/// long meanings wrapped, "第 n 页 / 共 m 页" at the foot.
QByteArray pdfBytes(const QString &title, const std::vector<Row> &rows, const QFont &face);

/// Writes `bytes` to `path` with the safe save; an error text, or empty on success.
QString saveExport(const QString &path, const QByteArray &bytes);

} // namespace lists
