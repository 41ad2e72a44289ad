#include "listsactions.h"

#include "listswindow.h"
#include "mainwindow.h"

#include <QAction>
#include <QMenu>

void addListsActions(QMenu *menu, TForm1 *form) {
    auto *lists = new QAction(QString::fromUtf8("我的单词表…"), form);
    lists->setObjectName("listsAction");
    lists->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QObject::connect(lists, &QAction::triggered, form, [form] { openListsWindow(form); });
    auto *import = new QAction(QString::fromUtf8("导入单词表…"), form);
    import->setObjectName("importAction");
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    QObject::connect(import, &QAction::triggered, form,
                     [form] { openListsWindow(form)->importList(); });
    menu->addAction(lists);
    menu->addAction(import);
}
