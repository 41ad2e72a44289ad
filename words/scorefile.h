#pragma once
// score.ini: integer keys of one INI file, each write on disk at once.

#include <QString>
#include <optional>
#include <string>

/// Reads an integer the way the settings file stores it: "0x"/"0X" + hex; an optional sign
/// with decimal digits, or hex digits after "$", "x" or "X" (at most eight, a 32-bit
/// pattern); decimal within the signed 32-bit range. Anything else gives nullopt.
std::optional<qint32> parseIniInteger(const std::string &text);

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
    /// every other key; throws "Unable to write to %s" when the file cannot be written.
    void writeInteger(const char *section, const QString &key, qint32 value);

  private:
    QString m_path;
    QString m_root;
};
