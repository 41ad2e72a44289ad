#pragma once
// score.ini: integer keys of one INI file, each write on disk at once.

#include <QString>
#include <optional>
#include <string>

/// Reads an integer the way the settings file stores it: "0x"/"0X" + hex; an optional sign
/// with decimal digits, or hex digits after "$", "x" or "X" (at most eight, a 32-bit
/// pattern); decimal within the signed 32-bit range. Anything else gives nullopt.
std::optional<qint32> parseIniInteger(const std::string &text);

/// The text the desktop's INI read (GetPrivateProfileStringA) gives for `key` in `section` of
/// a file holding `file`, or nullopt when it gives the caller's default: the section or key is
/// missing, or the key's line has no "=". Only the first section of that name is searched and
/// its first line of that key counts; names ignore ASCII letter case. The file is ANSI, or
/// UTF-8 or UTF-16 (LE or BE) after a byte-order mark; lines end at CR or LF; blanks around
/// names and values are dropped, and a value in matching double or single quotes loses them.
/// Characters outside ASCII in a UTF-8 or UTF-16 file come back as '?'.
std::optional<std::string> iniValue(const QByteArray &file, const QString &section,
                                    const QString &key);

/// `file` after the desktop's INI write (WritePrivateProfileStringA) of `value` (ASCII) to
/// `key` in `section`: the key that iniValue() reads gets the value in place; a missing key
/// goes after the last line of the first section of that name, a missing section at the end.
/// Every other byte stays, so every other key reads as before; added lines end in CR LF and
/// are in the file's own encoding.
QByteArray iniWithValue(const QByteArray &file, const QString &section, const QString &key,
                        const QByteArray &value);

class ScoreFile {
  public:
    /// Largest settings file read, in bytes; a longer one reads as unreadable.
    static constexpr qint64 maxFileBytes = 1024 * 1024;
    /// `path` is read and written only while it is a regular file whose folder lies inside
    /// `root` (empty: anywhere).
    explicit ScoreFile(const QString &path, const QString &root = QString())
        : m_path(path), m_root(root) {}
    const QString &path() const { return m_path; }
    /// The key's value, or `fallback` when the file, section or key is missing or the value
    /// cannot be read as an integer. Names of sections and keys ignore letter case.
    qint32 readInteger(const char *section, const QString &key, qint32 fallback) const;
    /// Writes `value` in decimal, creating the file, section and key as needed and keeping
    /// every other key; throws "Unable to write to %s" when the file cannot be written or
    /// would grow past maxFileBytes (the file then stays as it was).
    void writeInteger(const char *section, const QString &key, qint32 value);

  private:
    QString m_path;
    QString m_root;
};
