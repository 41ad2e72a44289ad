#include "programlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ProgramLock::~ProgramLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

ProgramLock::Result ProgramLock::acquire(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/velmora.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return Result::Unavailable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return Result::Acquired;
}
