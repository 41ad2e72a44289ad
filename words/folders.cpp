#include "folders.h"

#include "booktable.h"
#include "safefile.h"

#include <QDir>
#include <QFileInfo>

Folders locateFolders(const QString &executableDir, const QString &playerData) {
    const QDir exe(executableDir);
    // A folder that brings its own word lists is a portable program, writable or not: a
    // read-only one reports what it cannot save rather than play from somewhere else.
    const QDir books(exe.filePath(QStringLiteral("wrd")));
    QStringList names{QStringLiteral("err.wrd"), QStringLiteral("right.wrd")};
    for (int n = 0; n < bookCount; ++n)
        names << QString::number(n) + QStringLiteral(".wrd");
    for (const QString &name : names)
        if (QFileInfo(books.filePath(name)).isFile())
            return {exe.filePath(QStringLiteral("wrd")), exe.absolutePath(), false};
    return {QDir::cleanPath(exe.filePath(QStringLiteral("../share/velmora/wrd"))), playerData,
            true};
}

bool preparePlayerFolder(const QString &player) {
    if (!QDir().mkpath(player + QStringLiteral("/wrd")))
        return false;
    for (const char *name : {"err.wrd", "right.wrd"}) {
        const QString path = player + QStringLiteral("/wrd/") + QLatin1String(name);
        if (safefile::kindOf(path) == safefile::Kind::Missing)
            safefile::write(player, path, QByteArray());
    }
    return true;
}

QString unmadeFolder(const QString &player) {
    return QFileInfo(player).isDir() ? player + QStringLiteral("/wrd") : player;
}
