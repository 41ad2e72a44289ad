#pragma once
// The learning history's place in the game: a recorder listening to the window, review by
// memory as the window's review picker, and the menu actions for the progress window, the
// review mode and the CSV export.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class TForm1;
class ProgressWindow;
namespace history {
class Recorder;
}

class ProgressActions : public QObject {
    Q_OBJECT
  public:
    /// Records the play of `form` into the history in its player's folder. Owned by `form`.
    explicit ProgressActions(TForm1 *form);
    ~ProgressActions() override;

    history::Recorder *recorder() const { return m_recorder.get(); }
    /// "学习进度" (Ctrl+P), "按记忆复习" (checkable, Ctrl+M), "导出学习记录" (Ctrl+Shift+E).
    QAction *progressAction, *reviewAction, *exportAction;
    /// Opens the progress window (or raises the open one) on the history as it is now.
    ProgressWindow *openProgress();
    /// Writes the history as CSV to `path`; false with the reason in `error`.
    bool exportTo(const QString &path, QString *error);
    /// Says a damaged history set aside or a failed write (default: a box that does not wait
    /// for the player); a seam for tests.
    std::function<void(const QString &)> report;
    /// Chooses the export file; a seam so tests never open a dialog.
    std::function<QString()> chooseExportPath;

  private:
    TForm1 *m_form;
    std::unique_ptr<history::Recorder> m_recorder;
    QPointer<ProgressWindow> m_window;
};

/// Makes the history's actions for `form` (once) and returns them.
ProgressActions *installProgress(TForm1 *form);
/// Adds the history's actions to a menu of `form`.
void addProgressActions(QMenu *menu, ProgressActions *actions);
