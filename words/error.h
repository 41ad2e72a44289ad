#pragma once
// The program's errors: an exception that says what went wrong (a kind) and with what (a file
// or a list position). The window chooses the words the player reads for each kind.

#include <QString>
#include <stdexcept>

class VelmoraError : public std::runtime_error {
  public:
    /// What went wrong.
    enum class Kind {
        CannotOpen,         ///< a file could not be opened for reading
        CannotCreate,       ///< a file could not be created or replaced
        CannotCreateFolder, ///< a folder of the player's files could not be made
        IndexOutOfBounds,   ///< a list position out of range
        UnableToWrite,      ///< a value could not be written to the settings file
        TooFewEntries,      ///< a list cannot give a round: fewer than four different entries
        Other,              ///< an error that brings its own text
    };

    VelmoraError(Kind kind, const QString &file, qint64 index = 0)
        : std::runtime_error(message(kind, file, index)), m_kind(kind), m_file(file),
          m_index(index) {}
    /// An error that brings its own text (kind Other).
    explicit VelmoraError(const QString &text)
        : std::runtime_error(text.toStdString()), m_kind(Kind::Other), m_file(text) {}

    Kind kind() const { return m_kind; }
    /// The file concerned (CannotOpen, CannotCreate, UnableToWrite), or the text of Other.
    const QString &file() const { return m_file; }
    /// The list position concerned (IndexOutOfBounds).
    qint64 index() const { return m_index; }
    /// The text the player reads. The window words it: defined with the error report in ui/.
    QString text() const;

    static VelmoraError cannotOpen(const QString &path) { return {Kind::CannotOpen, path}; }
    static VelmoraError cannotCreate(const QString &path) { return {Kind::CannotCreate, path}; }
    static VelmoraError cannotCreateFolder(const QString &path) {
        return {Kind::CannotCreateFolder, path};
    }
    static VelmoraError indexOutOfBounds(qint64 index) {
        return {Kind::IndexOutOfBounds, QString(), index};
    }
    static VelmoraError unableToWrite(const QString &path) { return {Kind::UnableToWrite, path}; }
    static VelmoraError tooFewEntries() { return {Kind::TooFewEntries, QString()}; }

  private:
    // what(): for logs and developers, not for the player.
    static std::string message(Kind kind, const QString &file, qint64 index) {
        static const char *const names[] = {"cannot open",
                                            "cannot create",
                                            "cannot create folder",
                                            "index out of bounds",
                                            "cannot write",
                                            "too few entries",
                                            "error"};
        std::string m = names[static_cast<int>(kind)];
        if (kind == Kind::IndexOutOfBounds)
            m += ": " + std::to_string(index);
        else if (!file.isEmpty())
            m += ": " + file.toStdString();
        return m;
    }

    Kind m_kind;
    QString m_file;
    qint64 m_index = 0;
};
