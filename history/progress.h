#pragma once
// The history read back for the progress views: answers and accuracy per day, words mastered
// over time, best scores per book, a table per book, and the words falling due; and the whole
// history as CSV.

#include <QDate>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace history {

/// A word counts as mastered once its stability reaches this many days (the memory would last
/// three weeks before recall falls to 90 %).
constexpr double masteredStability = 21.0;

struct DayCount {
    QDate day;
    int answered = 0;
    int right = 0;
    /// Right answers in per cent, 0 on a day without answers.
    double accuracy() const { return answered ? 100.0 * right / answered : 0.0; }
};

struct BookRow {
    int book = -1; ///< book index; -1 for the review list's games
    int seen = 0;  ///< different words answered in this book's games
    int mastered = 0;
    QStringList weakest; ///< up to three words with the lowest recall now, lowest first
};

struct Progress {
    QList<DayCount> days;            ///< each of the last days, oldest first, today last
    QList<int> mastered;             ///< words mastered at the end of each of those days
    QMap<int, QList<int>> bestScore; ///< per book: the best score up to each of those days
    QList<BookRow> books;            ///< books with answers, by index; the review list last
    QList<int> forecast;             ///< words falling due on each coming day, today first
    double stabilityScale = 1.0;     ///< the fitted factor the forecast used
    qint64 judgements = 0;
};

/// Reads the history from `db`. `nowMs` is the present; `days` days end with its day, and the
/// forecast covers `forecastDays` days from it (words already due count on its day).
Progress readProgress(QSqlDatabase &db, qint64 nowMs, int days, int forecastDays, QString *error);

/// Writes every judged word, oldest first, as UTF-8 CSV with a header row (a byte order mark
/// first, so spreadsheet programs read the Chinese right). False with `error` set on failure.
bool exportCsv(QSqlDatabase &db, const QString &csvPath, QString *error);

} // namespace history
