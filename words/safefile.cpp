#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {
namespace {
std::atomic<qint64> failAfter{-1};

QByteArray local(const QString &path) {
    return QFileInfo(path).absoluteFilePath().toLocal8Bit();
}

std::optional<QByteArray> realFolder(const QByteArray &path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return std::nullopt;
    return QByteArray(resolved);
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool writeAll(int fd, const char *data, qint64 size) {
    qint64 done = 0;
    const qint64 limit = failAfter.load();
    while (done < size) {
        qint64 chunk = size - done;
        if (limit >= 0) {
            if (done >= limit) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min(chunk, limit - done);
        }
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

Kind kindOf(const QString &path) {
    struct stat st;
    if (::lstat(local(path).constData(), &st) != 0)
        return Kind::Missing;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

bool folderInside(const QString &root, const QString &path) {
    const auto folder = realFolder(QFileInfo(path).absolutePath().toLocal8Bit());
    const auto base = realFolder(QFileInfo(root).absoluteFilePath().toLocal8Bit());
    if (!folder || !base)
        return false;
    if (*folder == *base || *base == "/")
        return true;
    return folder->startsWith(*base + '/');
}

std::optional<QByteArray> read(const QString &root, const QString &path, qint64 maxBytes) {
    if (!root.isEmpty() && !folderInside(root, path))
        return std::nullopt;
    // No link is followed and a pipe's open does not wait for a writer.
    Fd f{::open(local(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qint64 done = 0;
    // A file that grows while it is read is read only up to the limit, then refused.
    for (;;) {
        if (done == bytes.size()) {
            if (done > maxBytes)
                return std::nullopt;
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(done + 4096, maxBytes + 1)));
        }
        const ssize_t n =
            ::read(f.fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > maxBytes)
        return std::nullopt;
    bytes.truncate(static_cast<qsizetype>(done));
    return bytes;
}

bool write(const QString &root, const QString &path, const QByteArray &bytes) {
    const QByteArray target = local(path);
    if (!root.isEmpty() && !folderInside(root, path))
        return false;
    struct stat old;
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || ::access(target.constData(), W_OK) != 0))
        return false;
    if (!exists && errno != ENOENT)
        return false;

    QByteArray temp = QFileInfo(path).absolutePath().toLocal8Bit() + "/." +
                      QFileInfo(path).fileName().toLocal8Bit() + ".XXXXXX";
    Fd f{::mkostemp(temp.data(), O_CLOEXEC)};
    if (f.fd < 0)
        return false;
    bool ok = ::fchmod(f.fd, exists ? (old.st_mode & 07777) : newFileMode()) == 0;
    if (ok && exists && ::geteuid() == 0)
        ok = ::fchown(f.fd, old.st_uid, old.st_gid) == 0;
    ok = ok && writeAll(f.fd, bytes.constData(), bytes.size()) && ::fsync(f.fd) == 0;
    const int fd = f.release();
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

unsigned newFileMode() {
    // Read without umask(), which would change it for a moment under the other threads.
    static const unsigned mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("Umask:"))
                    return line.mid(6).trimmed().toUInt(nullptr, 8);
        return 022u;
    }();
    return 0666u & ~mask;
}

void removeStaleTemporaries(const QString &path) {
    const QFileInfo target(path);
    const QString prefix = QLatin1Char('.') + target.fileName() + QLatin1Char('.');
    const QDir folder = target.absoluteDir();
    for (const QString &name : folder.entryList({prefix + QStringLiteral("??????")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        const QString tail = name.mid(prefix.size());
        const bool ours = std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return c.isDigit() || (c.unicode() < 128 && c.isLetter());
        });
        if (ours && kindOf(folder.filePath(name)) == Kind::Regular)
            ::unlink(local(folder.filePath(name)).constData());
    }
}

void failWritesAfterForTesting(qint64 bytes) {
    failAfter.store(bytes);
}

} // namespace safefile
