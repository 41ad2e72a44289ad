// The recorder on the UI thread and its writer on a thread of its own.
#include "recorder.h"

#include "database.h"
#include "entry.h"
#include "gbk.h"
#include "wordlist.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QVariant>
#include <optional>

namespace history {

QString wordKey(const QByteArray &entry) {
    return fromGbk(entry).toCaseFolded();
}

namespace {
const QString reviewSetting = QStringLiteral("review_by_memory");
// Events kept for another try while writes fail; the oldest go beyond this.
constexpr size_t maxRetained = 200000;
// Room for events the UI thread hands over between two drains.
constexpr size_t pendingRoom = 4096;

QString sourceName(play::Source s) {
    return s == play::Source::Review ? QStringLiteral("review") : QStringLiteral("book");
}
} // namespace

/// Lives on the recorder's thread: opens the database, reads the history, commits batches.
class Writer : public QObject {
  public:
    Writer(Recorder *recorder, const QString &path)
        : m_recorder(recorder), m_path(path),
          m_connection(QStringLiteral("velmora-history-%1").arg(quintptr(this))) {}

    void open() {
        const OpenResult r = openDatabase(m_path, m_connection);
        if (!r.message.isEmpty()) {
            tellReport(r.message);
            // A damaged file set aside is said once; a failure is said once until it mends.
            m_reported = !r.ok;
        }
        m_open = r.ok;
        auto scheduler = std::make_shared<Scheduler>();
        bool review = false;
        if (m_open) {
            QSqlDatabase db = QSqlDatabase::database(m_connection);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QHash<qint64, QString> keys;
            if (q.exec(QStringLiteral("SELECT id, entry FROM words")))
                while (q.next())
                    keys.insert(q.value(0).toLongLong(), q.value(1).toString().toCaseFolded());
            if (q.exec(QStringLiteral("SELECT word_id, right, at FROM judgements ORDER BY id")))
                while (q.next())
                    scheduler->answer(keys.value(q.value(0).toLongLong()), q.value(1).toBool(),
                                      q.value(2).toLongLong());
            scheduler->fit();
            if (q.exec(QStringLiteral("SELECT value FROM settings WHERE key = '%1'")
                           .arg(reviewSetting)) &&
                q.next())
                review = q.value(0).toString() == QLatin1String("1");
        }
        QMetaObject::invokeMethod(
            m_recorder,
            [rec = m_recorder, scheduler, review] { rec->takeLoaded(scheduler, review); },
            Qt::QueuedConnection);
    }

    void drain() {
        // Only a swap under the lock: the UI thread never waits on more than that, and it
        // gets back an empty list with room for a good many events.
        std::vector<Event> taken;
        taken.reserve(pendingRoom);
        {
            std::lock_guard<std::mutex> lock(m_recorder->m_mutex);
            m_recorder->m_drainPosted = false;
            taken.swap(m_recorder->m_pending);
        }
        for (Event &e : taken)
            m_retained.push_back(std::move(e));
        if (m_retained.empty())
            return;
        if (m_retained.size() > maxRetained)
            m_retained.erase(m_retained.begin(),
                             m_retained.begin() + long(m_retained.size() - maxRetained));
        if (!m_open) {
            const OpenResult r = openDatabase(m_path, m_connection);
            m_open = r.ok;
            if (!r.ok) {
                fail(r.message);
                return;
            }
            if (!r.message.isEmpty())
                tellReport(r.message);
        }
        if (const QString low = lowSpace(); !low.isEmpty()) {
            fail(writeFailedText(m_path, low));
            return;
        }
        QString error;
        const qint64 game = m_game;
        qint64 judgements = 0;
        if (!write(&judgements, &error)) {
            m_game = game;
            m_wordIds.clear(); // numbers given in the failed transaction are gone
            fail(writeFailedText(m_path, error));
            return;
        }
        m_retained.clear();
        m_reported = false;
        m_committed += judgements;
        QMetaObject::invokeMethod(
            m_recorder, [rec = m_recorder, n = m_committed] { emit rec->committed(n); },
            Qt::QueuedConnection);
    }

    void close() {
        m_open = false;
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

  private:
    bool write(qint64 *judgements, QString *error) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        bool ok = true;
        {
            QSqlQuery q(db);
            for (const Event &e : m_retained) {
                if (!(ok = writeOne(q, e)))
                    break;
                if (e.kind == Event::Judgement)
                    ++*judgements;
            }
            if (!ok)
                *error = q.lastError().text();
        }
        if (ok && !db.commit()) {
            *error = db.lastError().text();
            ok = false;
        }
        if (!ok)
            db.rollback();
        return ok;
    }

    bool writeOne(QSqlQuery &q, const Event &e) {
        switch (e.kind) {
        case Event::Start:
            q.prepare(QStringLiteral("INSERT INTO games (started, source, book, level) "
                                     "VALUES (?, ?, ?, ?)"));
            q.addBindValue(e.at);
            q.addBindValue(sourceName(e.source));
            q.addBindValue(e.book);
            q.addBindValue(e.level);
            if (!q.exec())
                return false;
            m_game = q.lastInsertId().toLongLong();
            return true;
        case Event::Judgement: {
            const QString entry = fromGbk(e.entry);
            qint64 word = m_wordIds.value(entry, -1);
            if (word < 0) {
                q.prepare(QStringLiteral("INSERT OR IGNORE INTO words (entry) VALUES (?)"));
                q.addBindValue(entry);
                if (!q.exec())
                    return false;
                q.prepare(QStringLiteral("SELECT id FROM words WHERE entry = ?"));
                q.addBindValue(entry);
                if (!q.exec() || !q.next())
                    return false;
                word = q.value(0).toLongLong();
                m_wordIds.insert(entry, word);
            }
            q.prepare(QStringLiteral(
                "INSERT INTO judgements (game, at, source, book, entry, word, meaning, chosen, "
                "right, clue, level, brick, ms, word_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            q.addBindValue(m_game > 0 ? QVariant(m_game) : QVariant());
            q.addBindValue(e.at);
            q.addBindValue(sourceName(e.source));
            q.addBindValue(e.book);
            q.addBindValue(entry);
            q.addBindValue(fromGbk(entryword(e.entry)));
            q.addBindValue(fromGbk(entrymeaning(e.entry)));
            q.addBindValue(fromGbk(e.chosen));
            q.addBindValue(int(e.right));
            q.addBindValue(int(e.clue));
            q.addBindValue(e.level);
            q.addBindValue(int(e.brick));
            q.addBindValue(e.ms >= 0 ? QVariant(e.ms) : QVariant());
            q.addBindValue(word);
            return q.exec();
        }
        case Event::End:
            if (m_game <= 0)
                return true;
            q.prepare(QStringLiteral(
                "UPDATE games SET ended = ?, score = ?, bricks = ?, record = ? WHERE id = ?"));
            q.addBindValue(e.at);
            q.addBindValue(e.score);
            q.addBindValue(e.bricks);
            q.addBindValue(int(e.record));
            q.addBindValue(m_game);
            return q.exec();
        case Event::Setting:
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
            q.addBindValue(e.key);
            q.addBindValue(e.value);
            return q.exec();
        }
        return true;
    }

    // The game's own files come first: the history is not written while the folder has less
    // room than a megabyte plus twice what the lists and score.ini hold, so they can still be
    // saved. Empty when there is room.
    QString lowSpace() const {
        const QFileInfo db(m_path);
        const QDir folder = db.dir();
        qint64 keep = 1 << 20;
        for (const char *name : {"wrd/err.wrd", "wrd/right.wrd", "score.ini"})
            keep += 2 * QFileInfo(folder.filePath(QLatin1String(name))).size();
        QStorageInfo storage(folder.path());
        storage.refresh();
        if (!storage.isValid() || storage.bytesAvailable() < 0 || storage.bytesAvailable() >= keep)
            return QString();
        return QString::fromUtf8("磁盘空间不足（剩 %1 KB），留给单词表和纪录")
            .arg(storage.bytesAvailable() / 1024);
    }

    void fail(const QString &text) {
        if (m_reported)
            return;
        m_reported = true;
        tellReport(text);
    }

    void tellReport(const QString &text) {
        QMetaObject::invokeMethod(
            m_recorder,
            [rec = m_recorder, text] {
                if (rec->m_report)
                    rec->m_report(text);
            },
            Qt::QueuedConnection);
    }

    Recorder *m_recorder;
    QString m_path, m_connection;
    bool m_open = false, m_reported = false;
    qint64 m_game = 0, m_committed = 0;
    std::vector<Event> m_retained;
    QHash<QString, qint64> m_wordIds; ///< entry -> its number in the words table
};

Recorder::Recorder(const QString &path, std::function<void(const QString &)> report,
                   QObject *parent)
    : QObject(parent), clock([] { return QDateTime::currentMSecsSinceEpoch(); }), m_path(path),
      m_report(std::move(report)) {
    m_thread.setObjectName(QStringLiteral("history writer"));
    m_writer = new Writer(this, path);
    m_writer->moveToThread(&m_thread);
    m_pending.reserve(pendingRoom);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_writer, [w = m_writer] { w->open(); }, Qt::QueuedConnection);
}

Recorder::~Recorder() {
    QMetaObject::invokeMethod(
        m_writer,
        [w = m_writer] {
            w->drain();
            w->close();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_writer;
}

void Recorder::sync() {
    QMetaObject::invokeMethod(
        m_writer, [w = m_writer] { w->drain(); }, Qt::BlockingQueuedConnection);
}

void Recorder::enqueue(Event &&event) {
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(std::move(event));
        post = !m_drainPosted;
        m_drainPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(
            m_writer, [w = m_writer] { w->drain(); }, Qt::QueuedConnection);
}

void Recorder::gameStarted(const play::GameStarted &report) {
    m_source = report.source;
    m_book = report.bookindex;
    Event e;
    e.kind = Event::Start;
    e.at = clock();
    e.source = report.source;
    e.book = report.bookindex;
    e.level = report.level;
    enqueue(std::move(e));
}

void Recorder::roundStarted(const play::RoundStarted &report) {
    m_brickRound = report.brickRound;
    m_round.start();
}

void Recorder::judged(const play::Judged &report) {
    Event e;
    e.kind = Event::Judgement;
    e.at = clock();
    e.source = m_source;
    e.book = m_book;
    e.level = report.level;
    e.entry = report.entry;
    e.chosen = report.chosenMeaning;
    e.right = report.right;
    e.clue = report.clueused;
    e.brick = m_brickRound;
    e.ms = m_round.isValid() ? m_round.elapsed() : -1;
    m_round.invalidate();
    const QString key = wordKey(report.entry);
    if (m_loaded)
        m_scheduler.answer(key, report.right, e.at);
    else
        m_early.push_back({key, {report.right, e.at}});
    enqueue(std::move(e));
}

void Recorder::gameEnded(const play::GameEnded &report) {
    Event e;
    e.kind = Event::End;
    e.at = clock();
    e.score = report.score;
    e.bricks = report.bricks;
    e.record = report.recordBroken;
    enqueue(std::move(e));
}

std::optional<QByteArray> Recorder::pick(const WordList &candidates) {
    if (!m_reviewByMemory || !m_loaded || candidates.count() == 0)
        return std::nullopt;
    QList<QString> keys;
    keys.reserve(candidates.count());
    for (int i = 0; i < candidates.count(); ++i)
        keys << wordKey(candidates.get(i));
    const int at = m_scheduler.lowest(keys, clock());
    if (at < 0)
        return std::nullopt;
    return candidates.get(at);
}

void Recorder::setReviewByMemory(bool on) {
    m_reviewByMemory = on;
    m_reviewChosenHere = true;
    Event e;
    e.kind = Event::Setting;
    e.key = reviewSetting;
    e.value = on ? QStringLiteral("1") : QStringLiteral("0");
    enqueue(std::move(e));
}

void Recorder::takeLoaded(std::shared_ptr<Scheduler> scheduler, bool reviewByMemory) {
    m_scheduler = std::move(*scheduler);
    for (const auto &a : m_early)
        m_scheduler.answer(a.first, a.second.first, a.second.second);
    m_early.clear();
    if (!m_reviewChosenHere)
        m_reviewByMemory = reviewByMemory;
    m_loaded = true;
    emit loaded();
}

} // namespace history
