#pragma once
// The learning history's listener: it hears of each game and judged word on the UI thread,
// keeps them in memory for a moment and has a writer thread commit them to the history
// database, so play never waits on the disk. It also keeps every word's memory state, to pick
// the review word the player is closest to forgetting when review by memory is on.

#include "fsrs.h"
#include "game/playreport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace history {

/// The key a word's memory is kept under: the whole entry, case folded.
QString wordKey(const QByteArray &entry);

/// What the UI thread hands the writer.
struct Event {
    enum Kind : quint8 { Start, Judgement, End, Setting } kind = Judgement;
    qint64 at = 0; ///< ms since the epoch
    play::Source source = play::Source::Book;
    int book = 0, level = 1;
    QByteArray entry, chosen;
    bool right = false, clue = false, brick = false;
    qint64 ms = -1; ///< from the word shown to its judgement; -1 unknown
    qint32 score = 0;
    int bricks = 0;
    bool record = false;
    QString key, value;
};

class Writer;

class Recorder : public QObject, public play::Listener, public play::ReviewPicker {
    Q_OBJECT
  public:
    /// Records into the database at `path`. `report` hears, on the UI thread, of a damaged file
    /// set aside and, once until a write succeeds again, of a write that failed.
    Recorder(const QString &path, std::function<void(const QString &)> report,
             QObject *parent = nullptr);
    /// Commits what is pending and waits for the writer to finish.
    ~Recorder() override;

    void gameStarted(const play::GameStarted &report) override;
    void roundStarted(const play::RoundStarted &report) override;
    void judged(const play::Judged &report) override;
    void gameEnded(const play::GameEnded &report) override;

    /// With review by memory on and the history read, the candidate with the lowest predicted
    /// recall; otherwise nothing.
    std::optional<QByteArray> pick(const WordList &candidates) override;

    /// Review by memory: off until the player turns it on; kept in the database.
    bool reviewByMemory() const { return m_reviewByMemory; }
    void setReviewByMemory(bool on);
    /// Whether the history has been read (the scheduler knows the words of earlier runs).
    bool isLoaded() const { return m_loaded; }
    const Scheduler &scheduler() const { return m_scheduler; }
    QString path() const { return m_path; }
    /// Waits until everything handed over so far is committed or has failed.
    void sync();
    /// The clock of the recorded times (ms since the epoch); tests set their own.
    std::function<qint64()> clock;

  signals:
    /// The history of earlier runs has been read.
    void loaded();
    /// A batch was committed; `judgements` counts the judged words committed in this run.
    void committed(qint64 judgements);

  private:
    friend class Writer;
    void enqueue(Event &&event);
    void takeLoaded(std::shared_ptr<Scheduler> scheduler, bool reviewByMemory);

    QString m_path;
    std::function<void(const QString &)> m_report;
    QThread m_thread;
    Writer *m_writer = nullptr;
    std::mutex m_mutex;
    std::vector<Event> m_pending; ///< guarded by m_mutex
    bool m_drainPosted = false;   ///< guarded by m_mutex
    Scheduler m_scheduler;
    /// Answers of this run heard before the history was read.
    std::vector<std::pair<QString, std::pair<bool, qint64>>> m_early;
    bool m_loaded = false;
    bool m_reviewByMemory = false, m_reviewChosenHere = false;
    play::Source m_source = play::Source::Book;
    int m_book = 0;
    bool m_brickRound = false;
    QElapsedTimer m_round;
};

} // namespace history
