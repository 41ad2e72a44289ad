// The right-click menu on the game's window.
#include "extras.h"

#include "mainwindow.h"
#include "progressmenu.h"

#include <QMenu>

void installExtras(TForm1 *form) {
    ProgressActions *progress = installProgress(form);
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(form, &QWidget::customContextMenuRequested, form,
                     [form, progress](const QPoint &at) {
                         QMenu menu(form);
                         addProgressActions(&menu, progress);
                         menu.exec(form->mapToGlobal(at));
                     });
}
