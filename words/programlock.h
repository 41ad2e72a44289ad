#pragma once
// One running copy per folder of player's files: an advisory lock on that folder itself, taken
// through a read-only descriptor, so nothing placed in the folder (a file owned by another
// user, a link, a pipe) and nothing deleted from it can let a second copy in. The system drops
// the lock when the process ends, however it ends, so a crash never leaves it behind.

#include <QString>

class ProgramLock {
  public:
    ProgramLock() = default;
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;
    ~ProgramLock();
    enum class Result { Acquired, HeldElsewhere, Unavailable };
    /// Takes the lock on `folder`. Where the file system cannot lock a folder opened for
    /// reading, the lock is taken on "velmora.lock" in it instead. Unavailable when neither
    /// can be had; path() then names what could not be locked.
    Result acquire(const QString &folder);
    /// What the lock is taken on, or was tried on last.
    const QString &path() const { return m_path; }

  private:
    int m_fd = -1;
    QString m_path;
};
