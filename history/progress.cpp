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
#include <map>
#include <set>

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
};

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
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT at, right, source, book, entry, word FROM judgements "
                               "ORDER BY id"))) {
        *error = q.lastError().text();
        return p;
    }
    Scheduler scheduler;
    QHash<QString, int> keyIndex;      // entry as stored -> word number
    QList<QString> keys, words;        // by word number: case-folded key, word shown
    std::map<int, std::set<int>> seen; // book (-1 review) -> word numbers
    int masteredNow = 0;
    int lastDay = -1;
    auto settleDays = [&](int upTo) {
        for (int d = std::max(lastDay + 1, 0); d <= upTo && d < days; ++d)
            p.mastered[d] = masteredNow;
    };
    while (q.next()) {
        const qint64 at = q.value(0).toLongLong();
        const bool right = q.value(1).toInt() != 0;
        const bool review = q.value(2).toString() == QLatin1String("review");
        const int book = q.value(3).toInt();
        const QString entry = q.value(4).toString();
        int word = keyIndex.value(entry, -1);
        if (word < 0) {
            word = int(keys.size());
            keyIndex.insert(entry, word);
            keys.append(entry.toCaseFolded());
            words.append(q.value(5).toString());
        }
        const QDate date = local.of(at);
        const int dayIndex = int(first.daysTo(date));
        // Mastery before this answer holds for the days before it.
        if (dayIndex > lastDay) {
            settleDays(dayIndex - 1);
            lastDay = std::max(lastDay, dayIndex - 1);
        }
        const QString &key = keys[word];
        const auto before = scheduler.states().constFind(key);
        const bool wasMastered =
            before != scheduler.states().constEnd() && before->stability >= masteredStability;
        scheduler.answer(key, right, at);
        const bool isMastered = scheduler.states().value(key).stability >= masteredStability;
        masteredNow += int(isMastered) - int(wasMastered);
        if (dayIndex >= 0 && dayIndex < days) {
            ++p.days[dayIndex].answered;
            p.days[dayIndex].right += int(right);
        }
        seen[review ? -1 : book].insert(word);
        ++p.judgements;
    }
    settleDays(days - 1);
    scheduler.fit();
    p.stabilityScale = scheduler.stabilityScale();

    // The books: words seen, mastered, and the weakest by recall now.
    for (const auto &[book, set] : seen) {
        BookRow row;
        row.book = book;
        row.seen = int(set.size());
        std::vector<std::pair<double, int>> recall;
        for (int w : set) {
            if (scheduler.states().value(keys[w]).stability >= masteredStability)
                ++row.mastered;
            recall.emplace_back(scheduler.recall(keys[w], nowMs), w);
        }
        const size_t n = std::min<size_t>(3, recall.size());
        std::partial_sort(recall.begin(), recall.begin() + long(n), recall.end());
        for (size_t i = 0; i < n; ++i)
            row.weakest << words[recall[i].second];
        p.books.append(row);
    }
    // The review list's row (-1, the map's first key) goes last.
    if (!p.books.isEmpty() && p.books.first().book < 0)
        p.books.append(p.books.takeFirst());

    // Words falling due: each word once, on the day its recall falls to 90 %.
    p.forecast = QList<int>(forecastDays, 0);
    for (const QString &key : keys) {
        const qint64 due = scheduler.dueMs(key);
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
