#pragma once
// The program's errors: an exception that carries the text shown to the player.

#include <QString>
#include <stdexcept>

class VelmoraError : public std::runtime_error {
  public:
    explicit VelmoraError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    /// The text shown in the error report.
    const QString &text() const { return m_text; }

    /// "Cannot open file %s"
    static VelmoraError cannotOpen(const QString &path) {
        return VelmoraError(QStringLiteral("Cannot open file %1").arg(path));
    }
    /// "Cannot create file %s"
    static VelmoraError cannotCreate(const QString &path) {
        return VelmoraError(QStringLiteral("Cannot create file %1").arg(path));
    }
    /// "Cannot create folder %s": a folder of the player's files that cannot be made
    static VelmoraError cannotCreateFolder(const QString &path) {
        return VelmoraError(QStringLiteral("Cannot create folder %1").arg(path));
    }
    /// "List index out of bounds (%d)"
    static VelmoraError indexOutOfBounds(qint64 index) {
        return VelmoraError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
    /// "Unable to write to %s"
    static VelmoraError unableToWrite(const QString &path) {
        return VelmoraError(QStringLiteral("Unable to write to %1").arg(path));
    }

  private:
    QString m_text;
};
