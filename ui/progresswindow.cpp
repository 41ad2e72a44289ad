// The progress window's charts, table and export button.
#include "progresswindow.h"

#include "booktable.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {
QString bookName(int book) {
    if (book < 0)
        return QString::fromUtf8("复习列表");
    return book < bookCount ? bookTitle(book) : QString::number(book);
}

QChartView *viewOf(QChart *chart) {
    auto *view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QValueAxis *valueAxis(const QString &title, double max) {
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(0, std::max(1.0, max));
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}
} // namespace

ProgressWindow::ProgressWindow(const QString &databasePath, qint64 nowMs, QWidget *parent)
    : QWidget(parent, Qt::Window), m_path(databasePath),
      m_connection(QStringLiteral("velmora-progress-%1").arg(quintptr(this))) {
    setWindowTitle(QString::fromUtf8("学习进度"));
    setObjectName(QStringLiteral("ProgressWindow"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        // Read only: the window never changes the history the game writes.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            m_error = db.lastError().text();
        else
            m_progress = history::readProgress(db, nowMs, shownDays, forecastDays, &m_error);
    }
    build();
}

ProgressWindow::~ProgressWindow() {
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QChart *ProgressWindow::chart(const QString &name) const {
    for (QChart *c : m_charts)
        if (c->objectName() == name)
            return c;
    return nullptr;
}

bool ProgressWindow::exportCsv(const QString &path, QString *error) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        *error = m_error;
        return false;
    }
    return history::exportCsv(db, path, error);
}

void ProgressWindow::build() {
    auto *tabs = new QTabWidget;
    const history::Progress &p = m_progress;
    QStringList dayLabels;
    for (const history::DayCount &d : p.days)
        dayLabels << d.day.toString(QStringLiteral("MM-dd"));

    // Answers per day as bars, accuracy as a line on its own axis.
    {
        auto *chart = new QChart;
        chart->setObjectName(QStringLiteral("daily"));
        chart->setTitle(QString::fromUtf8("每天答题数和正确率（最近 %1 天）").arg(shownDays));
        auto *answered = new QBarSet(QString::fromUtf8("答题数"));
        auto *accuracy = new QLineSeries;
        accuracy->setName(QString::fromUtf8("正确率 %"));
        int most = 0;
        for (int i = 0; i < p.days.size(); ++i) {
            *answered << p.days[i].answered;
            accuracy->append(i, p.days[i].accuracy());
            most = std::max(most, p.days[i].answered);
        }
        auto *bars = new QBarSeries;
        bars->append(answered);
        chart->addSeries(bars);
        chart->addSeries(accuracy);
        auto *x = new QBarCategoryAxis;
        x->append(dayLabels);
        chart->addAxis(x, Qt::AlignBottom);
        auto *count = valueAxis(QString::fromUtf8("答题数"), most);
        chart->addAxis(count, Qt::AlignLeft);
        auto *percent = valueAxis(QString::fromUtf8("正确率 %"), 100);
        chart->addAxis(percent, Qt::AlignRight);
        bars->attachAxis(x);
        bars->attachAxis(count);
        accuracy->attachAxis(x);
        accuracy->attachAxis(percent);
        m_charts << chart;
        tabs->addTab(viewOf(chart), QString::fromUtf8("每天"));
    }
    // Words mastered at the end of each day.
    {
        auto *chart = new QChart;
        chart->setObjectName(QStringLiteral("mastered"));
        chart->setTitle(QString::fromUtf8("已掌握的单词数（记忆稳定性达到 %1 天）")
                            .arg(history::masteredStability));
        auto *line = new QLineSeries;
        line->setName(QString::fromUtf8("已掌握"));
        int most = 0;
        for (int i = 0; i < p.mastered.size(); ++i) {
            line->append(i, p.mastered[i]);
            most = std::max(most, p.mastered[i]);
        }
        chart->addSeries(line);
        auto *x = new QBarCategoryAxis;
        x->append(dayLabels);
        chart->addAxis(x, Qt::AlignBottom);
        auto *y = valueAxis(QString::fromUtf8("单词数"), most);
        chart->addAxis(y, Qt::AlignLeft);
        line->attachAxis(x);
        line->attachAxis(y);
        m_charts << chart;
        tabs->addTab(viewOf(chart), QString::fromUtf8("已掌握"));
    }
    // Best score per book: the six books with the highest.
    {
        auto *chart = new QChart;
        chart->setObjectName(QStringLiteral("best"));
        chart->setTitle(QString::fromUtf8("各书最高分"));
        QList<int> books = p.bestScore.keys();
        std::sort(books.begin(), books.end(),
                  [&p](int a, int b) { return p.bestScore[a].last() > p.bestScore[b].last(); });
        books = books.mid(0, 6);
        auto *x = new QBarCategoryAxis;
        x->append(dayLabels);
        chart->addAxis(x, Qt::AlignBottom);
        int most = 0;
        for (int book : books)
            most = std::max(most, p.bestScore[book].last());
        auto *y = valueAxis(QString::fromUtf8("分数"), most);
        chart->addAxis(y, Qt::AlignLeft);
        for (int book : books) {
            auto *line = new QLineSeries;
            line->setObjectName(QStringLiteral("best-%1").arg(book));
            line->setName(bookName(book));
            const QList<int> &curve = p.bestScore[book];
            for (int i = 0; i < curve.size(); ++i)
                line->append(i, curve[i]);
            chart->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
        m_charts << chart;
        tabs->addTab(viewOf(chart), QString::fromUtf8("最高分"));
    }
    // The books.
    {
        m_table = new QTableWidget(int(p.books.size()), 4);
        m_table->setHorizontalHeaderLabels(
            {QString::fromUtf8("书"), QString::fromUtf8("见过的单词"), QString::fromUtf8("已掌握"),
             QString::fromUtf8("最容易忘的单词")});
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->verticalHeader()->hide();
        m_table->horizontalHeader()->setStretchLastSection(true);
        for (int r = 0; r < p.books.size(); ++r) {
            const history::BookRow &b = p.books[r];
            m_table->setItem(r, 0, new QTableWidgetItem(bookName(b.book)));
            m_table->setItem(r, 1, new QTableWidgetItem(QString::number(b.seen)));
            m_table->setItem(r, 2, new QTableWidgetItem(QString::number(b.mastered)));
            m_table->setItem(r, 3, new QTableWidgetItem(b.weakest.join(QStringLiteral("，"))));
        }
        m_table->resizeColumnsToContents();
        tabs->addTab(m_table, QString::fromUtf8("各书"));
    }
    // Words falling due in the coming days.
    {
        auto *chart = new QChart;
        chart->setObjectName(QStringLiteral("forecast"));
        chart->setTitle(
            QString::fromUtf8("今后 %1 天要复习的单词数（回忆概率降到 90%）").arg(forecastDays));
        auto *due = new QBarSet(QString::fromUtf8("到期单词数"));
        QStringList labels;
        int most = 0;
        const QDate today = p.days.isEmpty() ? QDate::currentDate() : p.days.last().day;
        for (int i = 0; i < p.forecast.size(); ++i) {
            *due << p.forecast[i];
            labels << (i == 0 ? QString::fromUtf8("今天")
                              : today.addDays(i).toString(QStringLiteral("MM-dd")));
            most = std::max(most, p.forecast[i]);
        }
        auto *bars = new QBarSeries;
        bars->append(due);
        chart->addSeries(bars);
        auto *x = new QBarCategoryAxis;
        x->append(labels);
        chart->addAxis(x, Qt::AlignBottom);
        auto *y = valueAxis(QString::fromUtf8("单词数"), most);
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
        m_charts << chart;
        tabs->addTab(viewOf(chart), QString::fromUtf8("待复习"));
    }

    auto *note = new QLabel(
        m_error.isEmpty()
            ? QString::fromUtf8("共 %1 次答题。记忆模型：FSRS-4.5（默认参数，遗忘曲线按你的"
                                "记录乘以 %2）。")
                  .arg(p.judgements)
                  .arg(p.stabilityScale, 0, 'f', 2)
            : QString::fromUtf8("读不了学习记录：%1").arg(m_error));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    auto *exportButton = new QPushButton(QString::fromUtf8("导出 CSV…"));
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("导出学习记录"),
                                                          QStringLiteral("velmora-history.csv"),
                                                          QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty())
            return;
        QString error;
        if (exportCsv(path, &error))
            QMessageBox::information(this, QString::fromUtf8("导出学习记录"),
                                     QString::fromUtf8("学习记录已导出到 %1").arg(path));
        else
            QMessageBox::warning(this, QString::fromUtf8("导出学习记录"), error);
    });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(exportButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(bottom);
    resize(820, 520);
}
