#include "programlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Takes an exclusive lock on `fd` without waiting; the errno of a failure, or 0.
int lockNow(int fd) {
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}
} // namespace

ProgramLock::~ProgramLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

ProgramLock::Result ProgramLock::acquire(const QString &folder) {
    m_path = folder;
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Result::Unavailable;
    int error = lockNow(fd);
    if (error != 0 && error != EWOULDBLOCK) {
        // Some network file systems lock only what is open for writing.
        ::close(fd);
        m_path = folder + QStringLiteral("/velmora.lock");
        fd = ::open(QFile::encodeName(m_path).constData(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        struct stat st;
        if (fd < 0)
            return Result::Unavailable;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Result::Unavailable;
        }
        error = lockNow(fd);
    }
    if (error != 0) {
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return Result::Acquired;
}
