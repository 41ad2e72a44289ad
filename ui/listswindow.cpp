#include "listswindow.h"

#include "dictionary.h"
#include "entry.h"
#include "error.h"
#include "export.h"
#include "fonts.h"
#include "gbk.h"
#include "importcommand.h"
#include "importer.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int reviewList = 0, masteredList = 1, firstOwn = 2;
constexpr int positionRole = Qt::UserRole + 1;

// `list` with the entry at `position` replaced.
WordList replaced(const WordList &list, int position, const QByteArray &entry) {
    WordList out;
    for (int i = 0; i < list.count(); ++i)
        out.append(i == position ? entry : list.get(i));
    return out;
}
} // namespace

ListsWindow::ListsWindow(TForm1 *form) : QWidget(form, Qt::Window), m_form(form) {
    setObjectName("ListsWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString::fromUtf8("我的单词表"));
    setFont(sansFont(13));
    resize(560, 480);

    askSaveFile = [this](const QString &caption, const QString &suggested, const QString &filter) {
        return QFileDialog::getSaveFileName(this, caption, suggested, filter);
    };
    askOpenFile = [this](const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    showMessage = [this](const QString &text) {
        QMessageBox::information(this, windowTitle(), text);
    };

    which = new QComboBox(this);
    which->addItem(QString::fromUtf8("需要复习的单词"));
    which->addItem(QString::fromUtf8("已经背会的单词"));
    for (const lists::OwnBook &b : form->ownbooks)
        which->addItem(b.title);
    search = new QLineEdit(this);
    search->setPlaceholderText(QString::fromUtf8("查找单词或释义"));
    search->setClearButtonEnabled(true);

    m_proxy.setSourceModel(&m_model);
    m_proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy.setFilterKeyColumn(-1);
    m_proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy.setSortLocaleAware(true);
    table = new QTableView(this);
    table->setModel(&m_proxy);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    table->verticalHeader()->hide();

    deleteButton = new QPushButton(QString::fromUtf8("删除"), this);
    moveButton = new QPushButton(this);
    importButton = new QPushButton(QString::fromUtf8("导入…"), this);
    csvButton = new QPushButton(QString::fromUtf8("导出 CSV…"), this);
    pdfButton = new QPushButton(QString::fromUtf8("导出 PDF…"), this);
    closeButton = new QPushButton(QString::fromUtf8("关闭"), this);
    status = new QLabel(this);
    status->setTextFormat(Qt::PlainText);

    auto *top = new QHBoxLayout;
    top->addWidget(which, 1);
    top->addWidget(search, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {deleteButton, moveButton, importButton, csvButton, pdfButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addWidget(status);
    layout->addLayout(buttons);

    connect(which, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { showList(i); });
    connect(search, &QLineEdit::textChanged, &m_proxy,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(&m_model, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem *item) { meaningEdited(item); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(moveButton, &QPushButton::clicked, this, [this] { moveSelected(); });
    connect(importButton, &QPushButton::clicked, this, [this] { importList(); });
    connect(csvButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    table->installEventFilter(this);
    auto *move = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    connect(move, &QShortcut::activated, this, [this] { moveSelected(); });
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, search, [this] { search->setFocus(); });

    showList(reviewList);
    table->setFocus();
}

ListsWindow::~ListsWindow() = default;

bool ListsWindow::eventFilter(QObject *watched, QEvent *event) {
    // Delete in the table (an open meaning editor keeps its own) deletes the selected entries.
    if (watched == table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete)) {
        deleteSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool ListsWindow::ownShown() const {
    return m_shown >= firstOwn;
}

WordList &ListsWindow::current() {
    if (m_shown == reviewList)
        return m_form->errwords;
    if (m_shown == masteredList)
        return m_form->rightwords;
    return m_own;
}

QString ListsWindow::listTitle() const {
    return which->itemText(m_shown);
}

void ListsWindow::showList(int index) {
    if (index == m_shown || index < 0)
        return;
    saveOwnBook();
    m_shown = index;
    if (which->currentIndex() != index)
        which->setCurrentIndex(index);
    if (ownShown()) {
        m_own.clear();
        const lists::OwnBook &book = m_form->ownbooks[size_t(index - firstOwn)];
        try {
            m_own.load(lists::ownBookPath(m_form->programDir(), book), m_form->programDir());
        } catch (const VelmoraError &e) {
            m_own.clear();
            status->setText(e.text());
        }
    }
    moveButton->setText(m_shown == masteredList ? QString::fromUtf8("移到需要复习")
                                                : QString::fromUtf8("移到已经背会"));
    moveButton->setEnabled(!ownShown());
    fill();
}

void ListsWindow::fill() {
    m_filling = true;
    const WordList &list = current();
    m_model.clear();
    m_model.setHorizontalHeaderLabels({QString::fromUtf8("单词"), QString::fromUtf8("释义")});
    for (int i = 0; i < list.count(); ++i) {
        const QByteArray entry = list.get(i);
        auto *word = new QStandardItem(fromGbk(entryword(entry)));
        word->setEditable(false);
        word->setData(i, positionRole);
        auto *meaning = new QStandardItem(fromGbk(entrymeaning(entry)));
        meaning->setData(i, positionRole);
        m_model.appendRow({word, meaning});
    }
    table->resizeColumnToContents(0);
    m_filling = false;
    status->setText(QString::fromUtf8("共 %1 个单词").arg(list.count()));
}

std::vector<int> ListsWindow::selectedPositions() const {
    std::vector<int> out;
    for (const QModelIndex &i : table->selectionModel()->selectedRows())
        out.push_back(m_proxy.mapToSource(i).data(positionRole).toInt());
    std::sort(out.rbegin(), out.rend());
    return out;
}

void ListsWindow::deleteSelected() {
    const std::vector<int> positions = selectedPositions();
    if (positions.empty())
        return;
    WordList &list = current();
    for (int p : positions)
        list.remove(p);
    (ownShown() ? m_ownDirty : m_listsChanged) = true;
    fill();
}

void ListsWindow::moveSelected() {
    if (ownShown())
        return;
    const std::vector<int> positions = selectedPositions();
    if (positions.empty())
        return;
    WordList &from = current();
    WordList &to = m_shown == reviewList ? m_form->rightwords : m_form->errwords;
    std::vector<QByteArray> moved;
    for (int p : positions) {
        moved.insert(moved.begin(), from.get(p));
        from.remove(p);
    }
    // As an answer does: the entry stands in one list, and only once there.
    for (const QByteArray &e : moved)
        if (to.find(e) < 0)
            to.append(e);
    m_listsChanged = true;
    fill();
}

void ListsWindow::meaningEdited(QStandardItem *item) {
    if (m_filling || item->column() != 1)
        return;
    const int position = item->data(positionRole).toInt();
    WordList &list = current();
    const QByteArray old = list.get(position);
    const QString meaning = item->text().simplified();
    QString refusal;
    if (meaning.isEmpty())
        refusal = QString::fromUtf8("释义不能是空的");
    else if (const QString bad = lists::charactersOutsideGbk(meaning); !bad.isEmpty())
        refusal = QString::fromUtf8("“%1”不能用 GBK 保存,释义没有改").arg(bad);
    else if (meaning.contains(QLatin1String("[W]")) || meaning.contains(QLatin1String("[T]")) ||
             meaning.contains(QLatin1String("[M]")))
        refusal = QString::fromUtf8("释义里不能有 [W]、[T] 或 [M]");
    else if (toGbk(meaning).size() > lists::maxMeaningBytes)
        refusal = QString::fromUtf8("释义太长,最多 %1 字节").arg(lists::maxMeaningBytes);
    if (!refusal.isEmpty()) {
        m_filling = true;
        item->setText(fromGbk(entrymeaning(old)));
        m_filling = false;
        status->setText(refusal);
        return;
    }
    const qsizetype m = old.indexOf("[M]");
    const QByteArray head = m >= 0 ? old.left(m + 3) : "[W]" + entryword(old) + "[M]";
    list = replaced(list, position, head + toGbk(meaning));
    (ownShown() ? m_ownDirty : m_listsChanged) = true;
    m_filling = true;
    item->setText(meaning);
    m_filling = false;
    status->setText(QString::fromUtf8("已改: %1").arg(fromGbk(entryword(old))));
}

void ListsWindow::saveOwnBook() {
    if (!ownShown() || !m_ownDirty)
        return;
    const lists::OwnBook &book = m_form->ownbooks[size_t(m_shown - firstOwn)];
    try {
        m_own.save(lists::ownBookPath(m_form->programDir(), book), m_form->programDir());
        m_ownDirty = false;
    } catch (const VelmoraError &e) {
        showMessage(e.text());
    }
}

void ListsWindow::importList() {
    const QString path =
        askOpenFile(QString::fromUtf8("导入单词表"),
                    QString::fromUtf8("单词表 (*.txt *.csv *.tsv *.kvtml);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    lists::Dictionary dictionary;
    const bool haveDictionary = dictionary.load(lists::Dictionary::pathFor(m_form->booksDir()));
    const lists::ImportResult result =
        lists::importFile(path, haveDictionary ? &dictionary : nullptr);
    QStringList lines = lists::importNotes(result);
    if (!result.ok()) {
        lines.prepend(result.error);
        showMessage(lines.join(QLatin1Char('\n')));
        return;
    }
    const QString title =
        result.title.isEmpty() ? QFileInfo(path).completeBaseName() : result.title;
    const lists::AddedBook added = lists::addOwnBook(m_form->programDir(), title, result.entries);
    if (!added.error.isEmpty()) {
        showMessage(added.error);
        return;
    }
    m_form->addOwnBookRows();
    which->addItem(added.title);
    showList(which->count() - 1);
    lines.prepend(QString::fromUtf8("已导入“%1”: %2 个单词,在课本列表的最后")
                      .arg(added.title)
                      .arg(result.entries.size()));
    showMessage(lines.join(QLatin1Char('\n')));
}

namespace {
std::vector<lists::Row> shownRows(const QSortFilterProxyModel &proxy) {
    std::vector<lists::Row> rows;
    for (int r = 0; r < proxy.rowCount(); ++r)
        rows.push_back({proxy.index(r, 0).data().toString(), proxy.index(r, 1).data().toString()});
    return rows;
}
} // namespace

void ListsWindow::exportCsv() {
    const QString path = askSaveFile(QString::fromUtf8("导出 CSV"), listTitle() + ".csv",
                                     QString::fromUtf8("CSV 表格 (*.csv)"));
    const QString error = lists::saveExport(path, lists::csvBytes(shownRows(m_proxy)));
    if (!error.isEmpty())
        showMessage(error);
}

void ListsWindow::exportPdf() {
    const QString path = askSaveFile(QString::fromUtf8("导出 PDF"), listTitle() + ".pdf",
                                     QString::fromUtf8("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    const QString error =
        lists::saveExport(path, lists::pdfBytes(listTitle(), shownRows(m_proxy), songFont(16)));
    if (!error.isEmpty())
        showMessage(error);
}

void ListsWindow::closeEvent(QCloseEvent *event) {
    saveOwnBook();
    if (m_listsChanged)
        m_form->writeStatistics();
    m_listsChanged = false;
    QWidget::closeEvent(event);
    m_form->Edit4->setFocus();
}

ListsWindow *openListsWindow(TForm1 *form) {
    if (auto *open = form->findChild<ListsWindow *>(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    // A falling word waits while its lists are edited.
    if (form->Timer1->isEnabled() && form->btnframe[2] == frames::pauseGame)
        form->Image22Click();
    auto *window = new ListsWindow(form);
    window->show();
    return window;
}
