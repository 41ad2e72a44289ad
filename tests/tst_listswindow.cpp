// The player's own books in the book list, and the lists window driven as a player would:
// search, delete, move, edit, import, export, then the saved files' bytes.
#include "extras.h"
#include "formfixture.h"
#include "listswindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
QString u(const char *s) {
    return QString::fromUtf8(s);
}
QByteArray entries(std::initializer_list<std::pair<const char *, const char *>> list) {
    QByteArray out;
    for (const auto &[w, m] : list)
        out += "[W]" + QByteArray(w) + "[M]" + gbk(m) + "\r\n";
    return out;
}
// The words the table shows, top to bottom.
QStringList shownWords(const ListsWindow *w) {
    QStringList out;
    for (int r = 0; r < w->table->model()->rowCount(); ++r)
        out << w->table->model()->index(r, 0).data().toString();
    return out;
}
int rowOf(const ListsWindow *w, const QString &word) {
    return int(shownWords(w).indexOf(word));
}
} // namespace

class TestListsWindow : public QObject {
    Q_OBJECT
  private slots:
    void ownBooksFollowTheShippedBooks_data();
    void ownBooksFollowTheShippedBooks();
    void editsTheListsAsAPlayerWould();
    void refusesAMeaningGbkCannotHold();
    void importsAndExports();
    void reachedByMenuAndShortcutsOnly();

  private:
    void writeFixtures(const ProgramFolder &folder);
    ListsWindow *open(Game &g);
};

void TestListsWindow::writeFixtures(const ProgramFolder &folder) {
    folder.write("wrd/err.wrd",
                 entries({{"apple", "苹果"}, {"banana", "香蕉"}, {"cat", "猫"}, {"dog", "狗"}}));
    folder.write("wrd/right.wrd", entries({{"egg", "蛋"}}));
    QDir(folder.dir.path()).mkpath("wrd/own");
    folder.write(
        "wrd/own/79.wrd",
        entries({{"red", "红色"}, {"blue", "蓝色"}, {"green", "绿色"}, {"black", "黑色"}}));
    folder.write("wrd/own/index.txt", u("79.wrd\t颜色\r\n").toUtf8());
}

ListsWindow *TestListsWindow::open(Game &g) {
    installExtras(g.form.get());
    g->show();
    QApplication::setActiveWindow(g.form.get());
    [&] { QVERIFY(QTest::qWaitForWindowActive(g.form.get())); }();
    g->Edit4->setFocus();
    QTest::keyClick(g->Edit4, Qt::Key_L, Qt::ControlModifier);
    ListsWindow *w = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((w = g->findChild<ListsWindow *>()) && w->isVisible(), 10000);
    }();
    if (w) {
        QApplication::setActiveWindow(w);
        [&] { QVERIFY(QTest::qWaitForWindowActive(w)); }();
        w->showMessage = [](const QString &) {};
        w->askOpenFile = [](const QString &, const QString &) { return QString(); };
        w->askSaveFile = [](const QString &, const QString &, const QString &) {
            return QString();
        };
    }
    return w;
}

void TestListsWindow::ownBooksFollowTheShippedBooks_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("titles");
    QTest::addRow("none") << QByteArray() << QStringList{};
    QTest::addRow("two") << u("79.wrd\t颜色\r\n80.wrd\t老师的单词\r\n").toUtf8()
                         << QStringList{u("颜色"), u("老师的单词")};
    QTest::addRow("a line without a title and a path are skipped")
        << u("x.wrd\r\n../1.wrd\t坏\r\n79.wrd\t颜色\r\n").toUtf8() << QStringList{u("颜色")};
}

void TestListsWindow::ownBooksFollowTheShippedBooks() {
    QFETCH(QByteArray, index);
    QFETCH(QStringList, titles);
    ProgramFolder folder;
    QDir(folder.dir.path()).mkpath("wrd/own");
    folder.write(
        "wrd/own/79.wrd",
        entries({{"red", "红色"}, {"blue", "蓝色"}, {"green", "绿色"}, {"black", "黑色"}}));
    folder.write("wrd/own/80.wrd",
                 entries({{"a", "一"}, {"b", "二"}, {"c", "三"}, {"d", "四"}, {"e", "五"}}));
    if (!index.isEmpty())
        folder.write("wrd/own/index.txt", index);
    folder.write("score.ini", "[GameSave]\r\nBookFile=79\r\nScore79=1234\r\n");
    Game g(folder);
    QCOMPARE(g->combobox2->count(), 79 + titles.size());
    for (int k = 0; k < titles.size(); ++k)
        QCOMPARE(g->combobox2->item(79 + k)->text(), titles[k]);
    QCOMPARE(g->combobox2->currentRow(), -1);
    if (titles.isEmpty()) {
        // As shipped: book 79 is no book, as it always was.
        QCOMPARE(g->Label4->text(), u("课本名称"));
        QCOMPARE(g.errors, QStringList{"List index out of bounds (79)"});
        return;
    }
    QCOMPARE(g.errors, QStringList{});
    QCOMPARE(g->Label4->text(), titles[0]);
    QCOMPARE(g->Edit3->text(), QString("1234"));
    g->combobox2->setCurrentRow(79 + int(titles.size()) - 1);
    QCOMPARE(g->Label4->text(), titles.last());
    QCOMPARE(g->bookwords.count(), titles.size() == 2 ? 5 : 4);
    QCOMPARE(g->Edit3->text(), titles.size() == 2 ? QString("0") : QString("1234"));
    QVERIFY(folder.read("score.ini")
                .contains(QByteArray("BookFile=") + QByteArray::number(79 + titles.size() - 1)));
}

void TestListsWindow::editsTheListsAsAPlayerWould() {
    ProgramFolder folder;
    writeFixtures(folder);
    Game g(folder);
    ListsWindow *w = open(g);
    QVERIFY(w);
    QCOMPARE(shownWords(w), (QStringList{"apple", "banana", "cat", "dog"}));

    // Search as one types, in words and meanings.
    QTest::keyClicks(w->search, "an");
    QCOMPARE(shownWords(w), QStringList{"banana"});
    w->search->clear();
    // Chinese comes typed through an input method: one key event carrying the text.
    QTest::sendKeyEvent(QTest::Click, w->search, Qt::Key_unknown, u("狗"), Qt::NoModifier);
    QCOMPARE(shownWords(w), QStringList{"dog"});
    w->search->clear();

    // Delete banana with the Delete key, move cat to the mastered list with Ctrl+M.
    w->table->setFocus();
    w->table->selectRow(rowOf(w, "banana"));
    QTest::keyClick(w->table, Qt::Key_Delete);
    QCOMPARE(shownWords(w), (QStringList{"apple", "cat", "dog"}));
    w->table->selectRow(rowOf(w, "cat"));
    QTest::keyClick(w->table, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(shownWords(w), (QStringList{"apple", "dog"}));

    // Edit dog's meaning in place: F2, type, Enter.
    w->table->setCurrentIndex(w->table->model()->index(rowOf(w, "dog"), 1));
    QTest::keyClick(w->table, Qt::Key_F2);
    auto *editor = w->table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    editor->selectAll();
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, u("小狗"), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits once the event loop runs.
    QTRY_COMPARE(g->errwords.get(1), "[W]dog[M]" + gbk("小狗"));
    QCOMPARE(w->table->model()->index(rowOf(w, "dog"), 1).data().toString(), u("小狗"));

    // Sorting by word, descending, then back to the list's order.
    w->table->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(shownWords(w), (QStringList{"dog", "apple"}));

    // The mastered list holds cat now; the own book loses red.
    QTest::keyClick(w->which, Qt::Key_Down);
    QCOMPARE(w->which->currentIndex(), 1);
    QCOMPARE(shownWords(w), (QStringList{"egg", "cat"})); // still sorted by word, descending
    QTest::keyClick(w->which, Qt::Key_Down);
    QCOMPARE(w->which->currentIndex(), 2);
    QVERIFY(!w->moveButton->isEnabled());
    w->table->sortByColumn(-1, Qt::AscendingOrder);
    w->table->selectRow(rowOf(w, "red"));
    QTest::keyClick(w->table, Qt::Key_Delete);
    QCOMPARE(folder.read("wrd/own/79.wrd").left(8), QByteArray("[W]red[M"));
    QTest::mouseClick(w->closeButton, Qt::LeftButton);
    QTRY_VERIFY(g->findChild<ListsWindow *>() == nullptr);

    // The own book is saved when the window closes; the counts follow the lists.
    QCOMPARE(folder.read("wrd/own/79.wrd"),
             entries({{"blue", "蓝色"}, {"green", "绿色"}, {"black", "黑色"}}));
    QCOMPARE(g->Label7->text(), u("已经背会的单词数：2个"));
    QCOMPARE(g->Label8->text(), u("需要复习的单词数：2个"));
    // The review and mastered lists are the game's own: its shut-down writes them.
    QCOMPARE(folder.read("wrd/err.wrd"),
             entries({{"apple", "苹果"}, {"banana", "香蕉"}, {"cat", "猫"}, {"dog", "狗"}}));
    g->FormDestroy();
    QCOMPARE(folder.read("wrd/err.wrd"), entries({{"apple", "苹果"}, {"dog", "小狗"}}));
    QCOMPARE(folder.read("wrd/right.wrd"), entries({{"egg", "蛋"}, {"cat", "猫"}}));
    QCOMPARE(g.errors, QStringList{});
}

void TestListsWindow::refusesAMeaningGbkCannotHold() {
    ProgramFolder folder;
    writeFixtures(folder);
    Game g(folder);
    ListsWindow *w = open(g);
    QVERIFY(w);
    const QModelIndex meaning = w->table->model()->index(0, 1);
    QVERIFY(w->table->model()->setData(meaning, u("苹果😀")));
    QCOMPARE(meaning.data().toString(), u("苹果"));
    QVERIFY2(w->status->text().contains(u("😀")), qPrintable(w->status->text()));
    QCOMPARE(g->errwords.get(0), "[W]apple[M]" + gbk("苹果"));
    QVERIFY(w->table->model()->setData(meaning, QString("  ")));
    QCOMPARE(g->errwords.get(0), "[W]apple[M]" + gbk("苹果"));
    w->close();
}

void TestListsWindow::importsAndExports() {
    ProgramFolder folder;
    writeFixtures(folder);
    Game g(folder);
    ListsWindow *w = open(g);
    QVERIFY(w);
    QStringList messages;
    w->showMessage = [&](const QString &t) { messages << t; };
    w->askOpenFile = [](const QString &, const QString &) {
        return QStringLiteral(VELMORA_IMPORT_FIXTURES "/duplicate.txt");
    };
    w->importList();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(u("已导入“duplicate”: 4 个单词")), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(u("第 3 行 Apple")), qPrintable(messages[0]));
    QCOMPARE(g->combobox2->count(), 81);
    QCOMPARE(g->combobox2->item(80)->text(), QString("duplicate"));
    QCOMPARE(w->which->currentIndex(), 3);
    QCOMPARE(shownWords(w), (QStringList{"apple", "book", "cat", "desk"}));

    // What the table shows goes to the CSV: here the rows with "a" in them.
    QTest::keyClicks(w->search, "a");
    const QString csv = folder.path("out.csv");
    w->askSaveFile = [&](const QString &, const QString &suggested, const QString &) {
        return suggested == "duplicate.csv" ? csv : QString();
    };
    w->exportCsv();
    QCOMPARE(folder.read("out.csv"),
             "\xEF\xBB\xBF" + u("单词,释义\r\napple,苹果\r\ncat,猫\r\n").toUtf8());
    const QString pdf = folder.path("out.pdf");
    w->askSaveFile = [&](const QString &, const QString &, const QString &) { return pdf; };
    w->exportPdf();
    QVERIFY(folder.read("out.pdf").startsWith("%PDF-"));
    QCOMPARE(messages.size(), 1);
    w->close();
}

void TestListsWindow::reachedByMenuAndShortcutsOnly() {
    ProgramFolder folder;
    Game g(folder);
    QList<QWidget *> before = g->findChildren<QWidget *>();
    before.removeIf([](QWidget *w) { return w->isWindow(); });
    installExtras(g.form.get());
    QCOMPARE(g->contextMenuPolicy(), Qt::CustomContextMenu);
    QStringList shortcuts;
    for (QAction *a : g->actions())
        shortcuts << a->shortcut().toString();
    QVERIFY(shortcuts.contains("Ctrl+L") && shortcuts.contains("Ctrl+I"));
    QCOMPARE(shortcuts.removeDuplicates(), 0);
    // No control is added to the window: the menu is a separate popup.
    QList<QWidget *> after = g->findChildren<QWidget *>();
    after.removeIf([](QWidget *w) { return w->isWindow(); });
    QCOMPARE(after.size(), before.size());
    // The arrow keys still steer: no shortcut takes them.
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QVERIFY(!shortcuts.contains(QKeySequence(key).toString()));
}

QTEST_MAIN(TestListsWindow)
#include "tst_listswindow.moc"
