// Opening the history database: WAL, the schema version row, ordered migrations, and damaged
// files set aside.
#include "database.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace history {

namespace {

// Each entry brings the schema from version i to i + 1.
const char *const migrations[][4] = {
    // 1: games and the judged words.
    {"CREATE TABLE games (id INTEGER PRIMARY KEY, started INTEGER NOT NULL, ended INTEGER, "
     "source TEXT NOT NULL, book INTEGER NOT NULL, level INTEGER NOT NULL, score INTEGER, "
     "bricks INTEGER, record INTEGER)",
     "CREATE TABLE judgements (id INTEGER PRIMARY KEY, game INTEGER REFERENCES games(id), "
     "at INTEGER NOT NULL, source TEXT NOT NULL, book INTEGER NOT NULL, entry TEXT NOT NULL, "
     "word TEXT NOT NULL, meaning TEXT NOT NULL, chosen TEXT NOT NULL, "
     "right INTEGER NOT NULL, clue INTEGER NOT NULL, level INTEGER NOT NULL, "
     "brick INTEGER NOT NULL, ms INTEGER)",
     nullptr, nullptr},
    // 2: the player's choices, and the time index the progress views read by.
    {"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
     "CREATE INDEX judgements_at ON judgements(at)", "CREATE INDEX games_started ON games(started)",
     nullptr},
    // 3: each different entry numbered once, so the history is read back by number.
    {"CREATE TABLE words (id INTEGER PRIMARY KEY, entry TEXT NOT NULL UNIQUE)",
     "INSERT OR IGNORE INTO words (entry) SELECT entry FROM judgements ORDER BY id",
     "ALTER TABLE judgements ADD COLUMN word_id INTEGER REFERENCES words(id)",
     "UPDATE judgements SET word_id = (SELECT id FROM words WHERE words.entry = judgements.entry)"},
};
constexpr int latest = int(sizeof migrations / sizeof migrations[0]);

bool exec(QSqlQuery &q, const QString &sql, QString *error) {
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// SQLite's "database disk image is malformed" and "file is not a database".
bool isDamage(const QSqlError &e) {
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("11") || code == QLatin1String("26");
}

enum class Check { Ok, Damaged, Failed };

Check prepare(QSqlDatabase &db, QString *error) {
    QSqlQuery q(db);
    // Reading the schema is the first thing to fail on a file that is not a database.
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        *error = q.lastError().text();
        return isDamage(q.lastError()) ? Check::Damaged : Check::Failed;
    }
    if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        *error = q.value(0).toString();
        return Check::Damaged;
    }
    q.finish();
    // A file of a newer program is left exactly as it is.
    const int version = schemaVersion(db);
    if (version < 0) {
        *error = QStringLiteral("the schema version cannot be read");
        return Check::Damaged;
    }
    if (version > latest) {
        *error = QStringLiteral("newer");
        return Check::Failed;
    }
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        *error = q.lastError().text();
        return isDamage(q.lastError()) ? Check::Damaged : Check::Failed;
    }
    // A committed transaction survives a crash of the program; a power cut may lose the last
    // few, never the file.
    exec(q, QStringLiteral("PRAGMA synchronous=NORMAL"), nullptr);
    if (!migrate(db, latest, error))
        return Check::Failed;
    return Check::Ok;
}

} // namespace

QString databaseFileName() {
    return QStringLiteral("history.sqlite");
}

int currentSchemaVersion() {
    return latest;
}

int schemaVersion(QSqlDatabase &db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='schema_version'")) ||
        !q.next())
        return -1;
    if (q.value(0).toInt() == 0)
        return 0;
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool migrate(QSqlDatabase &db, int upTo, QString *error) {
    int version = schemaVersion(db);
    if (version < 0) {
        *error = QStringLiteral("the schema version cannot be read");
        return false;
    }
    for (; version < upTo && version < latest; ++version) {
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        bool ok = true;
        if (version == 0)
            ok = exec(q, QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
                      error) &&
                 exec(q, QStringLiteral("INSERT INTO schema_version VALUES (0)"), error);
        for (const char *sql : migrations[version])
            if (ok && sql)
                ok = exec(q, QString::fromLatin1(sql), error);
        if (ok)
            ok = exec(q, QStringLiteral("UPDATE schema_version SET version = %1").arg(version + 1),
                      error);
        q.finish();
        if (!ok || !db.commit()) {
            if (ok)
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return true;
}

QString writeFailedText(const QString &path, const QString &why) {
    return QString::fromUtf8("无法写入学习记录 %1：%2\n游戏照常进行；记录恢复写入之前，"
                             "这段时间的学习记录保存不了。")
        .arg(path, why);
}

OpenResult openDatabase(const QString &path, const QString &connection, bool repair) {
    OpenResult result;
    QString error;
    Check check = Check::Failed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.isValid())
            error = QStringLiteral("the SQLite driver of Qt SQL is not installed");
        else if (!db.open())
            error = db.lastError().text();
        else
            check = prepare(db, &error);
        if (check == Check::Ok) {
            result.ok = true;
            return result;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);

    if (check == Check::Failed || !repair) {
        result.message = error == QLatin1String("newer")
                             ? QString::fromUtf8("学习记录 %1 由更新版本的维莫拉写成，"
                                                 "这个版本不改动它，也不记录这次的学习。")
                                   .arg(path)
                             : writeFailedText(path, error);
        return result;
    }
    // Damaged: keep the file (and its log) under a new name and start a new one.
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(path, aside)) {
        result.message = writeFailedText(path, error);
        return result;
    }
    for (const char *suffix : {"-wal", "-shm"})
        if (QFile::exists(path + QLatin1String(suffix)))
            QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    result.setAside = aside;
    OpenResult fresh = openDatabase(path, connection, false);
    result.ok = fresh.ok;
    result.message = QString::fromUtf8("学习记录 %1 已损坏（%2）。它已改名为 %3 保留下来，"
                                       "新的学习记录从现在开始。")
                         .arg(path, error, aside);
    if (!fresh.ok)
        result.message += QLatin1Char('\n') + fresh.message;
    return result;
}

} // namespace history
