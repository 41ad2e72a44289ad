#pragma once
// The progress window: the learning history in charts and a table, in Chinese like the game.
// Tabs: answers and accuracy per day, words mastered over time, best score per book, the books
// table, and the words falling due in the coming days.

#include "history/progress.h"

#include <QWidget>

class QTableWidget;
class QChart;

class ProgressWindow : public QWidget {
    Q_OBJECT
  public:
    /// Days shown in the charts over time, and days of the forecast.
    static constexpr int shownDays = 28, forecastDays = 14;
    /// Reads the history database at `databasePath` as it is at `nowMs` (ms since the epoch).
    ProgressWindow(const QString &databasePath, qint64 nowMs, QWidget *parent = nullptr);
    ~ProgressWindow() override;

    /// What was read; empty when the database could not be read (see readError).
    const history::Progress &progress() const { return m_progress; }
    QString readError() const { return m_error; }
    /// The chart named "daily", "mastered", "best" or "forecast"; null for another name.
    QChart *chart(const QString &name) const;
    QTableWidget *booksTable() const { return m_table; }
    /// Writes the history as CSV to `path`; false with the reason in `error`.
    bool exportCsv(const QString &path, QString *error);

  private:
    void build();
    QString m_path, m_connection, m_error;
    history::Progress m_progress;
    QTableWidget *m_table = nullptr;
    QList<QChart *> m_charts;
};
