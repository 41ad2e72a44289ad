#pragma once
// One running copy per folder of player's files: an advisory lock on a file in that folder.
// The system drops the lock when the process ends, however it ends, so a crash never leaves
// it behind.

#include <QString>

class ProgramLock {
  public:
    ProgramLock() = default;
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;
    ~ProgramLock();
    enum class Result { Acquired, HeldElsewhere, Unavailable };
    /// Takes the lock on "velmora.lock" in `folder`. Unavailable when the lock file cannot be
    /// made there (a read-only folder, a link in its place).
    Result acquire(const QString &folder);

  private:
    int m_fd = -1;
};
