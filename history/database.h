#pragma once
// The history database: a SQLite file in the player's folder, opened through Qt SQL in WAL mode,
// its schema brought to the current version by ordered migrations. A file SQLite finds damaged
// is renamed aside, never deleted, and a new one is made in its place.

#include <QSqlDatabase>
#include <QString>

namespace history {

/// The file's name in the player's folder.
QString databaseFileName();
/// The schema version this program writes.
int currentSchemaVersion();

/// How an open went.
struct OpenResult {
    bool ok = false;
    /// For the player: why the history cannot be written, or that a damaged file was set
    /// aside; empty when there is nothing to say.
    QString message;
    /// Where a damaged file was moved; empty when none was.
    QString setAside;
};

/// Opens the database at `path` on the connection `connection` of the calling thread (created,
/// WAL, migrated). With `repair`, a damaged file is renamed to "<path>.damaged-<time>" (its
/// write-ahead log beside it) and a new file is made.
OpenResult openDatabase(const QString &path, const QString &connection, bool repair = true);

/// Runs the migrations after the database's version up to `upTo`, each in its own transaction.
/// False with `error` set when one fails. Exposed for tests of older files.
bool migrate(QSqlDatabase &db, int upTo, QString *error);
/// The database's schema version (0 for an empty file, -1 when it cannot be read).
int schemaVersion(QSqlDatabase &db);

/// A player-facing text for a write that failed.
QString writeFailedText(const QString &path, const QString &why);

} // namespace history
