// The recorder, the review picker and the history's menu actions.
#include "progressmenu.h"

#include "history/database.h"
#include "history/recorder.h"
#include "mainwindow.h"
#include "progresswindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>

ProgressActions::ProgressActions(TForm1 *form) : QObject(form), m_form(form) {
    setObjectName(QStringLiteral("ProgressActions"));
    const QString path = QDir(form->programDir()).filePath(history::databaseFileName());
    // The history's troubles are said in a box that does not wait: play goes on behind it,
    // and a signal that ends the program is never held up by it.
    report = [form](const QString &text) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Velmora"), text,
                                    QMessageBox::Ok, form);
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    };
    m_recorder = std::make_unique<history::Recorder>(path, [this](const QString &text) {
        if (report)
            report(text);
    });
    form->setPlayListener(m_recorder.get());
    form->setReviewPicker(m_recorder.get());

    progressAction = new QAction(QString::fromUtf8("学习进度…"), form);
    progressAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    reviewAction = new QAction(QString::fromUtf8("按记忆复习"), form);
    reviewAction->setCheckable(true);
    reviewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    reviewAction->setToolTip(QString::fromUtf8("复习时先问最可能已经忘记的单词"));
    exportAction = new QAction(QString::fromUtf8("导出学习记录…"), form);
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    for (QAction *a : {progressAction, reviewAction, exportAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        form->addAction(a);
    }

    chooseExportPath = [form] {
        return QFileDialog::getSaveFileName(
            form, QString::fromUtf8("导出学习记录"),
            QDir(form->programDir()).filePath(QStringLiteral("velmora-history.csv")),
            QStringLiteral("CSV (*.csv)"));
    };
    connect(progressAction, &QAction::triggered, this, [this] { openProgress(); });
    connect(reviewAction, &QAction::toggled, this, [this](bool on) {
        if (on != m_recorder->reviewByMemory())
            m_recorder->setReviewByMemory(on);
    });
    connect(m_recorder.get(), &history::Recorder::loaded, this,
            [this] { reviewAction->setChecked(m_recorder->reviewByMemory()); });
    connect(exportAction, &QAction::triggered, this, [this] {
        const QString path = chooseExportPath();
        if (path.isEmpty())
            return;
        QString error;
        m_form->showMessage(exportTo(path, &error)
                                ? QString::fromUtf8("学习记录已导出到 %1").arg(path)
                                : QString::fromUtf8("学习记录没有导出：%1").arg(error));
    });
}

ProgressActions::~ProgressActions() = default;

ProgressWindow *ProgressActions::openProgress() {
    if (!m_window) {
        // What the game has handed over is committed first, so the window shows it.
        m_recorder->sync();
        m_window = new ProgressWindow(m_recorder->path(), m_recorder->clock(), m_form);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

bool ProgressActions::exportTo(const QString &path, QString *error) {
    m_recorder->sync();
    const QString connection = QStringLiteral("velmora-export-%1").arg(quintptr(this));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_recorder->path());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            *error = db.lastError().text();
        else
            ok = history::exportCsv(db, path, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

ProgressActions *installProgress(TForm1 *form) {
    if (auto *existing = form->findChild<ProgressActions *>(QStringLiteral("ProgressActions"),
                                                            Qt::FindDirectChildrenOnly))
        return existing;
    return new ProgressActions(form);
}

void addProgressActions(QMenu *menu, ProgressActions *actions) {
    menu->addAction(actions->progressAction);
    menu->addAction(actions->reviewAction);
    menu->addAction(actions->exportAction);
}
