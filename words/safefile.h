#pragma once
// Reading and writing the program's own files safely: only regular files whose folder lies
// inside a given root, never through a link, never blocking on a pipe or a device, never
// more than a size limit; writes reach the disk whole or leave the old file untouched.

#include <QByteArray>
#include <QString>
#include <optional>

namespace safefile {

/// What lies at a path, without following a link there.
enum class Kind { Missing, Regular, Other };
Kind kindOf(const QString &path);

/// True when the folder holding `path` is, after resolving links, `root` or a folder under it.
bool folderInside(const QString &root, const QString &path);

/// The bytes of the regular file at `path`, or nullopt when it is missing, is a link, a pipe,
/// a device or a folder, lies outside `root` (empty: no root check), cannot be read, or holds
/// more than `maxBytes`. Never blocks and never follows a link.
std::optional<QByteArray> read(const QString &root, const QString &path, qint64 maxBytes);

/// Writes `bytes` to `path` through a temporary file in the same folder that is renamed over it
/// once every byte is on disk. The old file's mode is kept; a new file follows the umask.
/// Refuses (false, nothing changed) when `path` exists but is not a regular file or is not
/// writable, when its folder lies outside `root` (empty: no root check), and when any write,
/// flush or rename fails.
bool write(const QString &root, const QString &path, const QByteArray &bytes);

/// Removes the temporary files that write() leaves beside `path` when the process is killed
/// part-way: regular files named "." + the file's name + "." + six letters or digits.
void removeStaleTemporaries(const QString &path);

/// The mode a new file gets: 0666 less the process's umask.
unsigned newFileMode();

/// Test seam: from now on every write fails with "no space left" once `bytes` bytes have been
/// written in one call of write(); a negative value turns the failure off.
void failWritesAfterForTesting(qint64 bytes);

} // namespace safefile
