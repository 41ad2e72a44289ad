#include "folders.h"

#include "booktable.h"
#include "gbk.h"
#include "safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString heldPrefix = QStringLiteral("/proc/self/fd/");
QMutex heldMutex;
QHash<QString, QByteArray> heldNames; // link -> the folder's raw name
} // namespace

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
    return {folderFrom(executableDir, QStringLiteral("../share/velmora/wrd")), playerData, true};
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

QString openablePath(const QByteArray &raw) {
    const QString name = QFile::decodeName(raw);
    if (QFile::encodeName(name) == raw)
        return name;
    const int fd = ::open(raw.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const QString link = heldPrefix + QString::number(fd);
    QMutexLocker lock(&heldMutex);
    heldNames.insert(link, raw);
    return link;
}

QString programFolder() {
    static const QString folder = [] {
        char target[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", target, sizeof target - 1);
        if (n <= 0)
            return QCoreApplication::applicationDirPath();
        QByteArray raw(target, n);
        raw.truncate(std::max<qsizetype>(raw.lastIndexOf('/'), 1));
        const QString path = openablePath(raw);
        return path.isEmpty() ? QCoreApplication::applicationDirPath() : path;
    }();
    return folder;
}

QString displayPath(const QString &path) {
    if (!path.startsWith(heldPrefix))
        return path;
    QMutexLocker lock(&heldMutex);
    for (auto it = heldNames.cbegin(); it != heldNames.cend(); ++it)
        if (path == it.key() || path.startsWith(it.key() + QLatin1Char('/')))
            return fromGbk(it.value()) + path.mid(it.key().size());
    return path;
}

QString folderFrom(const QString &base, const QString &relative) {
    const QString joined = base + QLatin1Char('/') + relative;
    if (base.startsWith(heldPrefix)) {
        QByteArray raw;
        {
            QMutexLocker lock(&heldMutex);
            raw = heldNames.value(base);
        }
        if (!raw.isEmpty()) {
            const QString held = openablePath(raw + '/' + QFile::encodeName(relative));
            if (!held.isEmpty())
                return held;
        }
        return joined; // a folder that is not there: named for the report
    }
    return QDir::cleanPath(joined);
}
