// The right-click menu on the game's window.
#include "extras.h"

#include "listsactions.h"
#include "mainwindow.h"
#include "progressmenu.h"

#include <QMenu>

void installExtras(TForm1 *form) {
    ProgressActions *progress = installProgress(form);
    auto *menu = new QMenu(form);
    menu->setObjectName("extrasMenu");
    addListsActions(menu, form);
    // The shortcuts work wherever the focus is in the window: the actions belong to it too.
    form->addActions(menu->actions());
    menu->addSeparator();
    addProgressActions(menu, progress);
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(form, &QWidget::customContextMenuRequested, menu,
                     [form, menu](const QPoint &at) { menu->popup(form->mapToGlobal(at)); });
}
