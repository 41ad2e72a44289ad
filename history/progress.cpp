// Reading the history for the progress views, and the CSV export.
#include "progress.h"

#include "booktable.h"
#include "fsrs.h"
#include "safefile.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace history {

namespace {

// The local day of a time, through the offset of its UTC day (looked up once per day).
class Days {
  public:
    QDate of(qint64 ms) {
        const qint64 utcDay = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
        auto it = m_offsets.find(utcDay);
        if (it == m_offsets.end()) {
            const QDateTime noon = QDateTime::fromMSecsSinceEpoch(utcDay * 86400000 + 43200000);
            it = m_offsets.insert(utcDay, qint64(noon.offsetFromUtc()) * 1000);
        }
        return QDate(1970, 1, 1)
            .addDays((ms + *it) >= 0 ? (ms + *it) / 86400000 : (ms + *it - 86399999) / 86400000);
    }

  private:
    QHash<qint64, qint64> m_offsets;
    qint64 m_lastDay = std::numeric_limits<qint64>::min(), m_lastOffset = 0;
};

// The word of an entry as stored (the text between "[W]" and "[T]" or "[M]").
QString entryWord(const QString &entry) {
    const int from = entry.startsWith(QLatin1String("[W]")) ? 3 : 0;
    int to = entry.indexOf(QLatin1String("[T]"), from);
    if (to < 0)
        to = entry.indexOf(QLatin1String("[M]"), from);
    return entry.mid(from, to < 0 ? -1 : to - from);
}

QString csvField(const QString &s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) &&
        !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

Progress readProgress(QSqlDatabase &db, qint64 nowMs, int days, int forecastDays, QString *error) {
    Progress p;
    Days local;
    const QDate today = local.of(nowMs);
    const QDate first = today.addDays(-(days - 1));
    for (int i = 0; i < days; ++i)
        p.days.append(DayCount{first.addDays(i)});
    p.mastered = QList<int>(days, 0);

    // Answers in time order: the day counts, the words' states, mastery at each day's end.
    // The words are numbered as they first appear; their states sit in a vector by number.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The words first: numbered by their first spelling, an entry differing only in letter
    // case taken as the same word.
    QList<QString> entries;    // by word number: the first spelling seen
    std::vector<int> wordOfId; // words table id -> word number
    {
        QHash<QString, int> byKey; // case-folded entry -> word number
        if (!q.exec(QStringLiteral("SELECT id, entry FROM words ORDER BY id"))) {
            *error = q.lastError().text();
            return p;
        }
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QString entry = q.value(1).toString();
            const QString key = entry.toCaseFolded();
            int word = byKey.value(key, -1);
            if (word < 0) {
                word = int(entries.size());
                byKey.insert(key, word);
                entries.append(entry);
            }
            if (id >= 0 && id < 100000000) {
                if (size_t(id) >= wordOfId.size())
                    wordOfId.resize(size_t(id) + 1, -1);
                wordOfId[size_t(id)] = word;
            }
        }
    }
    if (!q.exec(QStringLiteral("SELECT at, right, source = 'review', book, word_id "
                               "FROM judgements ORDER BY id"))) {
        *error = q.lastError().text();
        return p;
    }
    const Fsrs model;
    std::vector<MemoryState> states(size_t(entries.size()));
    std::vector<Observation> observations;
    std::vector<std::pair<int, int>> seenPairs; // (book or -1 for review, word number)
    int masteredNow = 0;
    int lastDay = -1;
    auto settleDays = [&](int upTo) {
        for (int d = std::max(lastDay + 1, 0); d <= upTo && d < days; ++d)
            p.mastered[d] = masteredNow;
    };
    while (q.next()) {
        const qint64 at = q.value(0).toLongLong();
        const bool right = q.value(1).toInt() != 0;
        const bool review = q.value(2).toInt() != 0;
        const int book = q.value(3).toInt();
        const qint64 id = q.value(4).toLongLong();
        if (id < 0 || size_t(id) >= wordOfId.size() || wordOfId[size_t(id)] < 0)
            continue;
        const int word = wordOfId[size_t(id)];
        const int dayIndex = int(first.daysTo(local.of(at)));
        // Mastery before this answer holds for the days before it.
        if (dayIndex > lastDay) {
            settleDays(dayIndex - 1);
            lastDay = std::max(lastDay, dayIndex - 1);
        }
        MemoryState &state = states[size_t(word)];
        const bool wasMastered = state.answers > 0 && state.stability >= masteredStability;
        const Grade grade = right ? Grade::Good : Grade::Again;
        if (state.answers == 0) {
            state = model.first(grade, at);
        } else {
            Observation o;
            state = model.next(state, grade, at, &o);
            observations.push_back(o);
        }
        masteredNow += int(state.stability >= masteredStability) - int(wasMastered);
        if (dayIndex >= 0 && dayIndex < days) {
            ++p.days[dayIndex].answered;
            p.days[dayIndex].right += int(right);
        }
        seenPairs.emplace_back(review ? -1 : book, word);
        ++p.judgements;
    }
    settleDays(days - 1);
    const double scale = fitStabilityScale(observations, Scheduler::minimumForFit);
    p.stabilityScale = scale;
    auto recallNow = [&](int w) {
        const MemoryState &s = states[size_t(w)];
        return Fsrs::retrievability(double(nowMs - s.lastMs) / Fsrs::dayMs, s.stability * scale);
    };

    // The books: words seen, mastered, and the weakest by recall now. The review list's row
    // (-1) goes last.
    std::sort(seenPairs.begin(), seenPairs.end());
    seenPairs.erase(std::unique(seenPairs.begin(), seenPairs.end()), seenPairs.end());
    std::stable_partition(seenPairs.begin(), seenPairs.end(),
                          [](const std::pair<int, int> &a) { return a.first >= 0; });
    for (size_t i = 0; i < seenPairs.size();) {
        BookRow row;
        row.book = seenPairs[i].first;
        std::vector<std::pair<double, int>> recall;
        for (; i < seenPairs.size() && seenPairs[i].first == row.book; ++i) {
            const int w = seenPairs[i].second;
            ++row.seen;
            row.mastered += int(states[size_t(w)].stability >= masteredStability);
            recall.emplace_back(recallNow(w), w);
        }
        const size_t n = std::min<size_t>(3, recall.size());
        std::partial_sort(recall.begin(), recall.begin() + long(n), recall.end());
        for (size_t k = 0; k < n; ++k)
            row.weakest << entryWord(entries[recall[k].second]);
        p.books.append(row);
    }

    // Words falling due: each word once, on the day its recall falls to 90 %.
    p.forecast = QList<int>(forecastDays, 0);
    for (const MemoryState &s : states) {
        const qint64 due = s.lastMs + qint64(Fsrs::interval(s.stability * scale) * Fsrs::dayMs);
        const qint64 offset = std::max<qint64>(0, today.daysTo(local.of(due)));
        if (offset < forecastDays)
            ++p.forecast[int(offset)];
    }

    // Best score per book, as it stood at the end of each day.
    if (!q.exec(QStringLiteral("SELECT book, COALESCE(ended, started), score FROM games "
                               "WHERE score IS NOT NULL ORDER BY 2"))) {
        *error = q.lastError().text();
        return p;
    }
    QMap<int, int> best;
    QMap<int, QList<int>> &curves = p.bestScore;
    while (q.next()) {
        const int book = q.value(0).toInt();
        const int dayIndex = int(first.daysTo(local.of(q.value(1).toLongLong())));
        const int score = q.value(2).toInt();
        if (!curves.contains(book))
            curves.insert(book, QList<int>(days, 0));
        const int b = std::max(best.value(book, 0), score);
        best[book] = b;
        QList<int> &curve = curves[book];
        for (int d = std::max(dayIndex, 0); d < days; ++d)
            curve[d] = b;
    }
    return p;
}

bool exportCsv(QSqlDatabase &db, const QString &csvPath, QString *error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT j.at, j.source, j.book, j.word, j.meaning, j.chosen, "
                               "j.right, j.clue, j.level, j.brick, j.ms, j.game, g.score "
                               "FROM judgements j LEFT JOIN games g ON g.id = j.game "
                               "ORDER BY j.id"))) {
        *error = q.lastError().text();
        return false;
    }
    QString text = QStringLiteral("time,source,book,book_title,word,meaning,chosen_meaning,"
                                  "right,clue_used,level,brick_round,milliseconds,game,"
                                  "game_score\r\n");
    while (q.next()) {
        const int book = q.value(2).toInt();
        const QString title = book >= 0 && book < bookCount ? bookTitle(book) : QString();
        QStringList row;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong());
        row << at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate) << q.value(1).toString()
            << QString::number(book) << title << q.value(3).toString() << q.value(4).toString()
            << q.value(5).toString() << q.value(6).toString() << q.value(7).toString()
            << q.value(8).toString() << q.value(9).toString() << q.value(10).toString()
            << q.value(11).toString() << q.value(12).toString();
        for (QString &f : row)
            f = csvField(f);
        text += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    if (!safefile::write(QString(), csvPath, "\xEF\xBB\xBF" + text.toUtf8())) {
        *error = QString::fromUtf8("无法写入 %1").arg(csvPath);
        return false;
    }
    return true;
}

} // namespace history
