#include "folders.h"

#include "safefile.h"

#include <QDir>
#include <QFileInfo>

Folders locateFolders(const QString &executableDir, const QString &playerData) {
    const QDir exe(executableDir);
    const QFileInfo portable(exe.filePath(QStringLiteral("wrd")));
    if (portable.isDir() && QFileInfo(executableDir).isWritable())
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
