#include "ownbooks.h"

#include "gbk.h"
#include "safefile.h"

#include <QDir>
#include <QFile>

namespace lists {

namespace {
QString indexPath(const QString &player) {
    return ownFolder(player) + QStringLiteral("/index.txt");
}
} // namespace

QString ownFolder(const QString &player) {
    return player + QStringLiteral("/wrd/own");
}

QString ownBookPath(const QString &player, const OwnBook &book) {
    return ownFolder(player) + QLatin1Char('/') + book.fileName;
}

std::vector<OwnBook> readOwnBooks(const QString &player, bool *ok) {
    std::vector<OwnBook> books;
    const QString path = indexPath(player);
    if (ok)
        *ok = true;
    if (safefile::kindOf(path) == safefile::Kind::Missing)
        return books;
    const auto bytes = safefile::read(player, path, 1024 * 1024);
    if (!bytes) {
        if (ok)
            *ok = false;
        return books;
    }
    for (const QByteArray &line : bytes->split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab <= 0)
            continue;
        const QString file = text.left(tab);
        // Only plain file names inside wrd/own/.
        if (file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.')))
            continue;
        books.push_back({file, text.mid(tab + 1).trimmed()});
    }
    return books;
}

QByteArray wordListBytes(const std::vector<ImportedEntry> &entries) {
    QByteArray out;
    for (const ImportedEntry &e : entries)
        out += "[W]" + toGbk(e.word) + "[M]" + toGbk(e.meaning) + "\r\n";
    return out;
}

AddedBook addOwnBook(const QString &player, const QString &title,
                     const std::vector<ImportedEntry> &entries) {
    AddedBook added;
    added.title = QString(title).replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified();
    if (added.title.isEmpty())
        added.title = QString::fromUtf8("我的单词表");
    const QString folder = ownFolder(player);
    if (!QDir().mkpath(folder)) {
        added.error = QString::fromUtf8("无法建立文件夹 %1").arg(folder);
        return added;
    }
    bool indexOk = true;
    std::vector<OwnBook> books = readOwnBooks(player, &indexOk);
    if (!indexOk) {
        added.error = QString::fromUtf8("无法读取 %1,为保护它没有导入").arg(indexPath(player));
        return added;
    }
    // A file name no book uses and no file holds.
    int n = firstOwnBook + static_cast<int>(books.size());
    auto taken = [&](const QString &name) {
        for (const OwnBook &b : books)
            if (b.fileName == name)
                return true;
        return safefile::kindOf(folder + QLatin1Char('/') + name) != safefile::Kind::Missing;
    };
    while (taken(QString::number(n) + QStringLiteral(".wrd")))
        ++n;
    const OwnBook book{QString::number(n) + QStringLiteral(".wrd"), added.title};
    const QString path = ownBookPath(player, book);
    if (!safefile::write(player, path, wordListBytes(entries))) {
        added.error = QString::fromUtf8("Cannot create file %1").arg(path);
        return added;
    }
    books.push_back(book);
    QByteArray index;
    for (const OwnBook &b : books)
        index += (b.fileName + QLatin1Char('\t') + b.title).toUtf8() + "\r\n";
    if (!safefile::write(player, indexPath(player), index)) {
        QFile::remove(path);
        added.error = QString::fromUtf8("Cannot create file %1").arg(indexPath(player));
        return added;
    }
    added.bookIndex = firstOwnBook + static_cast<int>(books.size()) - 1;
    added.path = path;
    return added;
}

} // namespace lists
