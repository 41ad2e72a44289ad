#include "importcommand.h"

#include "dictionary.h"
#include "folders.h"
#include "importer.h"
#include "ownbooks.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace lists {

namespace {
void out(FILE *to, const QString &text) {
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

QString formatName(Format f) {
    switch (f) {
    case Format::PlainText:
        return QString::fromUtf8("每行一个单词");
    case Format::Columns:
        return QString::fromUtf8("两列(单词和释义)");
    case Format::Kvtml:
        return QStringLiteral("KVTML");
    case Format::Anki:
        return QString::fromUtf8("Anki 文本");
    }
    return {};
}
} // namespace

QStringList importNotes(const ImportResult &result) {
    QStringList lines;
    for (const ImportNote &n : result.notes)
        lines << QString::fromUtf8("第 %1 行 %2: %3").arg(n.line).arg(n.word, n.text);
    if (!result.unknown.isEmpty())
        lines << QString::fromUtf8("词典里没有、未导入的单词(%1 个): %2")
                     .arg(result.unknown.size())
                     .arg(result.unknown.join(QStringLiteral(", ")));
    return lines;
}

bool importRequested(const QStringList &arguments) {
    for (const QString &a : arguments.mid(1))
        if (a == QLatin1String("--import") || a.startsWith(QLatin1String("--import=")))
            return true;
    return false;
}

int runImportCommand(const QStringList &arguments, const Folders &folders) {
    QCommandLineParser parser;
    const QCommandLineOption importOption(QStringLiteral("import"),
                                          QStringLiteral("Import FILE as a book of your own."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption titleOption(QStringLiteral("title"),
                                         QStringLiteral("The book's title in the book list."),
                                         QStringLiteral("TITLE"));
    parser.addOption(importOption);
    parser.addOption(titleOption);
    const QString usage = QString::fromUtf8("用法: velmora --import 文件 [--title 标题]");
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty() ||
        parser.values(importOption).size() != 1 || parser.values(titleOption).size() > 1) {
        if (!parser.errorText().isEmpty())
            out(stderr, parser.errorText());
        out(stderr, usage);
        return usageError;
    }
    const QString file = parser.value(importOption);

    Dictionary dictionary;
    const QString dictPath = Dictionary::pathFor(folders.books);
    const bool haveDictionary = dictionary.load(dictPath);
    const ImportResult result = importFile(file, haveDictionary ? &dictionary : nullptr);

    for (const QString &line : importNotes(result))
        out(stderr, line);
    if (!haveDictionary && !result.unknown.isEmpty())
        out(stderr, QString::fromUtf8("没有找到词典 %1").arg(displayPath(dictPath)));
    if (!result.ok()) {
        out(stderr, result.error);
        return refused;
    }
    if (folders.installed && !preparePlayerFolder(folders.player)) {
        out(stderr, QStringLiteral("Cannot create file %1").arg(displayPath(folders.player)));
        return notSaved;
    }
    QString title = parser.value(titleOption);
    if (title.isEmpty())
        title = result.title.isEmpty() ? QFileInfo(file).completeBaseName() : result.title;
    const AddedBook added = addOwnBook(folders.player, title, result.entries);
    if (!added.error.isEmpty()) {
        out(stderr, added.error);
        return notSaved;
    }
    out(stdout, QString::fromUtf8("已导入“%1”: %2 个单词(%3, %4),存为 %5,在课本列表的第 %6 行")
                    .arg(added.title)
                    .arg(result.entries.size())
                    .arg(formatName(result.format), result.encoding, displayPath(added.path))
                    .arg(added.bookIndex + 1));
    return imported;
}

} // namespace lists
