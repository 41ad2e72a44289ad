#pragma once
// The lists window: the review list, the mastered list and each own book as a table of word
// and meaning, with search, sorting, delete, move between the review and mastered lists, meaning
// edits, import and export. It edits the game's own review and mastered lists in memory while
// the game is paused (the window is modal), so the game's shut-down save writes them; an own
// book is saved with the safe save when another list is shown or the window closes.

#include "wordlist.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TForm1;

class ListsWindow : public QWidget {
    Q_OBJECT
  public:
    /// A window over `form`'s lists; it closes itself and is deleted on close.
    explicit ListsWindow(TForm1 *form);
    ~ListsWindow() override;

    // --- Seams for tests: the file dialogs and the message box.
    std::function<QString(const QString &caption, const QString &suggested, const QString &filter)>
        askSaveFile;
    std::function<QString(const QString &caption, const QString &filter)> askOpenFile;
    std::function<void(const QString &)> showMessage;

    // --- Controls.
    QComboBox *which;  ///< the list shown: review, mastered, then the own books
    QLineEdit *search; ///< filters the rows as one types
    QTableView *table; ///< word and meaning; the meaning is edited in place
    QPushButton *deleteButton, *moveButton, *importButton, *csvButton, *pdfButton, *closeButton;
    QLabel *status; ///< the count shown, or why an edit was refused

    /// Shows list `index` of `which`, saving an own book shown before.
    void showList(int index);
    /// Deletes the selected entries.
    void deleteSelected();
    /// Moves the selected entries between the review and mastered lists.
    void moveSelected();
    /// Imports a file as a new own book and shows it.
    void importList();
    /// The rows shown (filtered and sorted as shown) to CSV or PDF.
    void exportCsv();
    void exportPdf();

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    WordList &current();
    bool ownShown() const;
    void fill();
    void saveOwnBook();
    void meaningEdited(QStandardItem *item);
    /// The selected entries' positions in the list shown, highest first.
    std::vector<int> selectedPositions() const;
    QString listTitle() const;

    TForm1 *m_form;
    QStandardItemModel m_model;
    QSortFilterProxyModel m_proxy;
    WordList m_own;          ///< the own book shown
    int m_shown = -1;        ///< the index of `which` shown
    bool m_ownDirty = false; ///< the own book shown has unsaved changes
    bool m_listsChanged = false;
    bool m_filling = false;
};

/// Opens the lists window over `form` (or raises the one open), pausing a falling word.
ListsWindow *openListsWindow(TForm1 *form);
