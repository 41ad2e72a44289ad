// The learning history: rows from play driven through the window's steps, a damaged or older
// database, failed writes, a player killed mid-game, review by memory, the menu, the progress
// window's series and the CSV export.
#include "entry.h"
#include "extras.h"
#include "formfixture.h"
#include "history/database.h"
#include "history/recorder.h"
#include "progressmenu.h"
#include "progresswindow.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QtTest>
#include <csignal>
#include <random>
#include <unistd.h>

class TestHistory : public QObject {
    Q_OBJECT
  private slots:
    void judgementsBecomeRows_data();
    void judgementsBecomeRows();
    void aGameRowHoldsItsEnd();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void schemaVersions_data();
    void schemaVersions();
    void failedWritesAreReportedOnceAndPlayGoesOn_data();
    void failedWritesAreReportedOnceAndPlayGoesOn();
    void aFullDiskIsReportedOnceAndPlayGoesOn();
    void killedPlayerKeepsEveryCommittedJudgement();
    void reviewByMemoryAsksTheWeakestFirst();
    void reviewWithoutTheModeIsUnchanged();
    void menuAndShortcutsReachTheHistory();
    void progressWindowShowsTheHistory();
    void csvHoldsEveryJudgement();
};

namespace {
constexpr qint64 day = 86400000;

// Rows of `sql` on the database at `path`, each as a list of its values.
QList<QVariantList> rows(const QString &path, const QString &sql) {
    QList<QVariantList> out;
    const QString name = QStringLiteral("test-%1").arg(std::rand());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            out << r;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

qint64 count(const QString &path, const QString &table) {
    const auto r = rows(path, "SELECT count(*) FROM " + table);
    return r.isEmpty() ? -1 : r[0][0].toLongLong();
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A recorder on the folder's history whose clock steps 1 s a reading from `start`.
struct Recording {
    QStringList reports;
    qint64 now;
    history::Recorder recorder;
    Recording(const ProgramFolder &folder, qint64 start = 1'700'000'000'000)
        : now(start),
          recorder(folder.path("history.sqlite"), [this](const QString &t) { reports << t; }) {
        recorder.clock = [this] { return now += 1000; };
    }
    bool loaded() {
        return QTest::qWaitFor([this] { return recorder.isLoaded(); }, 30000);
    }
};

play::Judged judgedWord(const QByteArray &entry, bool right) {
    return play::Judged{entry, entrymeaning(entry), right, false, 1};
}
} // namespace

void TestHistory::judgementsBecomeRows_data() {
    // Steps: R right, W wrong, C the clue and then the right column (wrong by the rules).
    // `brick` marks the rounds that ask the bottom brick's word again.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("review");
    QTest::addColumn<QString>("brick");
    QTest::addRow("right answers in a book") << "RRR" << false << "000";
    QTest::addRow("wrong and clue") << "WCR" << false << "000";
    QTest::addRow("three right take a brick back and ask it again") << "WRRRR" << false << "00001";
    QTest::addRow("a review game") << "RWR" << true << "000";
}

void TestHistory::judgementsBecomeRows() {
    QFETCH(QString, steps);
    QFETCH(bool, review);
    QFETCH(QString, brick);
    ProgramFolder folder;
    folder.write("wrd/1.wrd", bookBytes(20));
    if (review)
        folder.write("wrd/err.wrd", bookBytes(6, "e"));
    Game game(folder);
    TForm1 &f = *game;
    Recording rec(folder);
    f.setPlayListener(&rec.recorder);
    f.ComboBox1->setCurrentIndex(2); // level 3
    f.ComboBox1Change();
    if (review)
        f.Image24Click();
    else
        f.Image21Click();

    QList<QVariantList> expected;
    for (int i = 0; i < steps.size(); ++i) {
        const QByteArray e = f.choices.get(f.rightcol);
        if (steps[i] == 'C')
            f.FormKeyDown(Qt::Key_Up);
        game.answer(steps[i] == 'W' ? (f.rightcol + 1) % 4 : f.rightcol);
        expected << QVariantList{QVariant(rec.now),
                                 QVariant(QString(review ? "review" : "book")),
                                 QVariant(f.bookindex),
                                 QVariant(fromGbk(e)),
                                 QVariant(fromGbk(entryword(e))),
                                 QVariant(fromGbk(entrymeaning(e))),
                                 QVariant(),
                                 QVariant(steps[i] == 'R' ? 1 : 0),
                                 QVariant(steps[i] == 'C' ? 1 : 0),
                                 QVariant(f.level),
                                 QVariant(brick[i] == '1' ? 1 : 0),
                                 QVariant(1)};
    }
    rec.recorder.sync();
    const auto got = rows(folder.path("history.sqlite"),
                          "SELECT at, source, book, entry, word, meaning, chosen, right, clue, "
                          "level, brick, game, ms FROM judgements ORDER BY id");
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QVariantList g = got[i];
        const qint64 ms = g.takeLast().toLongLong();
        QVERIFY2(ms >= 0 && ms < 60000, qPrintable(QString::number(ms)));
        // The meaning landed on: the asked word's own for a right answer, another's for W.
        const QString chosen = g[6].toString();
        if (steps[i] == 'W')
            QVERIFY(chosen != g[5].toString() && !chosen.isEmpty());
        else
            QCOMPARE(chosen, g[5].toString());
        g[6] = expected[i][6];
        for (int k = 0; k < g.size(); ++k)
            QCOMPARE(g[k].toString(), expected[i][k].toString());
    }
    const auto games =
        rows(folder.path("history.sqlite"), "SELECT source, book, level, ended FROM games");
    QCOMPARE(games.size(), 1);
    QCOMPARE(games[0][0].toString(), QString(review ? "review" : "book"));
    QCOMPARE(games[0][1].toInt(), f.bookindex);
    QCOMPARE(games[0][2].toInt(), 3);
    QVERIFY(games[0][3].isNull()); // still running
    QVERIFY(rec.reports.isEmpty());
}

void TestHistory::aGameRowHoldsItsEnd() {
    ProgramFolder folder;
    folder.write("wrd/1.wrd", bookBytes(20));
    Game game(folder);
    Recording rec(folder);
    game->setPlayListener(&rec.recorder);
    game->Image21Click();
    game.answerRight();
    for (int i = 0; i < 10; ++i)
        game.answerWrong();
    QCOMPARE(game->bricks, 10);
    game->Image23Click(); // a second game, abandoned
    rec.recorder.sync();
    const auto games = rows(folder.path("history.sqlite"),
                            "SELECT ended > started, score, bricks, record FROM games ORDER BY id");
    QCOMPARE(games.size(), 2);
    QCOMPARE(games[0], (QVariantList{1, 100, 10, 1}));
    QVERIFY(games[1][1].isNull());
    QCOMPARE(count(folder.path("history.sqlite"), "judgements"), 11);
    // The lists and the record are the game's own, as ever.
    QCOMPARE(folder.read("score.ini").contains("Score1=100"), true);
}

void TestHistory::damagedFileIsSetAside_data() {
    QTest::addColumn<int>("damage");
    QTest::addRow("bytes that are no database") << 0;
    QTest::addRow("a database with damaged pages") << 1;
}

void TestHistory::damagedFileIsSetAside() {
    QFETCH(int, damage);
    ProgramFolder folder;
    const QString path = folder.path("history.sqlite");
    if (damage == 0) {
        folder.write("history.sqlite", QByteArray(8192, 'x'));
    } else {
        {
            Recording rec(folder);
            for (int i = 0; i < 400; ++i)
                rec.recorder.judged(judgedWord(
                    "[W]word" + QByteArray::number(i) + "[M]" + QByteArray(200, 'm'), i % 2));
        }
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.size() > 8 * 4096);
        for (int i = 4096; i < bytes.size() - 4096; ++i)
            bytes[i] = char(0xA5 ^ (i & 0xFF));
        folder.write("history.sqlite", bytes);
    }
    const QByteArray damaged = fileBytes(path);
    folder.write("wrd/1.wrd", bookBytes(20));
    Game game(folder);
    Recording rec(folder);
    game->setPlayListener(&rec.recorder);
    QVERIFY(rec.loaded());
    QTRY_COMPARE(rec.reports.size(), 1);
    QVERIFY2(rec.reports[0].contains(QString::fromUtf8("已损坏")), qPrintable(rec.reports[0]));
    const QStringList aside =
        QDir(folder.dir.path()).entryList({"history.sqlite.damaged-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(folder.path(aside[0])), damaged);
    // A new history goes on from here.
    game->Image21Click();
    game.answerRight();
    rec.recorder.sync();
    QCOMPARE(count(path, "judgements"), 1);
    QCOMPARE(rec.reports.size(), 1);
}

void TestHistory::schemaVersions_data() {
    QTest::addColumn<int>("version");
    QTest::addRow("the first version is migrated") << 1;
    QTest::addRow("a newer version is left alone") << 99;
}

void TestHistory::schemaVersions() {
    QFETCH(int, version);
    ProgramFolder folder;
    const QString path = folder.path("history.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QString error;
        QVERIFY2(history::migrate(db, 1, &error), qPrintable(error));
        QCOMPARE(history::schemaVersion(db), 1);
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO judgements (at, source, book, entry, word, meaning, chosen, "
                       "right, clue, level, brick) VALUES (5, 'book', 1, '[W]old[M]x', 'old', "
                       "'x', 'x', 1, 0, 1, 0)"));
        if (version > 1)
            QVERIFY(q.exec(QString("UPDATE schema_version SET version = %1").arg(version)));
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
    const QByteArray before = fileBytes(path);
    folder.write("wrd/1.wrd", bookBytes(20));
    Game game(folder);
    Recording rec(folder);
    game->setPlayListener(&rec.recorder);
    QVERIFY(rec.loaded());
    game->Image21Click();
    game.answerRight();
    rec.recorder.sync();
    if (version == 1) {
        QCOMPARE(rows(path, "SELECT version FROM schema_version")[0][0].toInt(),
                 history::currentSchemaVersion());
        QCOMPARE(rows(path, "SELECT word FROM judgements ORDER BY id")[0][0].toString(),
                 QString("old"));
        QCOMPARE(count(path, "judgements"), 2);
        // The old row is numbered with its word, as the new ones are.
        QCOMPARE(rows(path, "SELECT w.entry FROM judgements j JOIN words w ON w.id = j.word_id "
                            "ORDER BY j.id"),
                 QList<QVariantList>{{"[W]old[M]x"}} +
                     rows(path, "SELECT entry FROM judgements WHERE id = 2"));
        QVERIFY(rec.recorder.scheduler().states().contains("[w]old[m]x"));
        QVERIFY(rec.reports.isEmpty());
    } else {
        QTRY_COMPARE(rec.reports.size(), 1);
        QVERIFY(rec.reports[0].contains(QString::fromUtf8("更新版本")));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(game->donecount, 1);
    }
}

void TestHistory::failedWritesAreReportedOnceAndPlayGoesOn_data() {
    QTest::addColumn<QString>("how");
    QTest::addRow("a folder where the file should be") << "folder";
    QTest::addRow("a read-only file") << "read-only";
}

void TestHistory::failedWritesAreReportedOnceAndPlayGoesOn() {
    QFETCH(QString, how);
    ProgramFolder folder;
    const QString path = folder.path("history.sqlite");
    if (how == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        if (::geteuid() == 0)
            QSKIP("root writes read-only files");
        { Recording rec(folder); }
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    }
    folder.write("wrd/1.wrd", bookBytes(20));
    Game game(folder);
    Recording rec(folder);
    game->setPlayListener(&rec.recorder);
    game->Image21Click();
    for (int i = 0; i < 30; ++i) {
        if (i % 3)
            game.answerRight();
        else
            game.answerWrong();
        if (game->bricks == 10)
            game->Image23Click();
        QCoreApplication::processEvents();
    }
    rec.recorder.sync();
    QTRY_COMPARE(rec.reports.size(), 1);
    QVERIFY(rec.reports[0].contains(path));
    QCOMPARE(game->donecount, 30);
    QVERIFY(game.errors.isEmpty());
    // Nothing the game keeps is touched by the history's trouble.
    game->FormDestroy();
    QVERIFY(folder.read("wrd/right.wrd").size() > 0);
}

void TestHistory::aFullDiskIsReportedOnceAndPlayGoesOn() {
    // The child's files may not grow past 100 KB: the history fills that after some hundred
    // words, and the child plays on to the end.
    ProgramFolder folder;
    folder.write("wrd/1.wrd", bookBytes(50));
    QProcess child;
    child.start(HISTORY_CHILD, {folder.dir.path(), "1500", "102400"});
    QVERIFY(child.waitForFinished(240000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.count("R"), 1);
    QVERIFY(lines.contains("DONE 1500"));
    qint64 committed = 0;
    for (const QString &l : lines)
        if (l.startsWith("C "))
            committed = l.mid(2).toLongLong();
    QVERIFY2(committed > 0 && committed < 1500, qPrintable(QString::number(committed)));
    // What was committed before the disk filled is there, whole.
    QCOMPARE(rows(folder.path("history.sqlite"), "PRAGMA quick_check")[0][0].toString(),
             QString("ok"));
    QCOMPARE(count(folder.path("history.sqlite"), "judgements"), committed);
}

void TestHistory::killedPlayerKeepsEveryCommittedJudgement() {
    // Each child plays the same seeded game; it is killed once a random number of its
    // judgements is committed. The history then holds at least those, in the same order as
    // a run played to the end.
    ProgramFolder full;
    full.write("wrd/1.wrd", bookBytes(50));
    QProcess reference;
    reference.start(HISTORY_CHILD, {full.dir.path(), "400"});
    QVERIFY(reference.waitForFinished(120000));
    const auto all = rows(full.path("history.sqlite"), "SELECT entry, right FROM judgements "
                                                       "ORDER BY id");
    QCOMPARE(all.size(), 400);

    std::mt19937 random(3);
    for (int run = 0; run < 6; ++run) {
        ProgramFolder folder;
        folder.write("wrd/1.wrd", bookBytes(50));
        const int target = std::uniform_int_distribution<int>(1, 300)(random);
        QProcess child;
        child.start(HISTORY_CHILD, {folder.dir.path(), "100000"});
        QVERIFY(child.waitForStarted(10000));
        qint64 committed = 0;
        QByteArray out;
        while (committed < target) {
            QVERIFY2(child.waitForReadyRead(60000), "the child stopped reporting");
            out += child.readAllStandardOutput();
            for (const QByteArray &l : out.split('\n'))
                if (l.startsWith("C "))
                    committed = std::max(committed, l.mid(2).toLongLong());
        }
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const auto kept =
            rows(folder.path("history.sqlite"), "SELECT entry, right FROM judgements ORDER BY id");
        QVERIFY2(kept.size() >= committed,
                 qPrintable(QString("%1 kept, %2 committed").arg(kept.size()).arg(committed)));
        for (int i = 0; i < kept.size() && i < all.size(); ++i)
            QCOMPARE(kept[i], all[i]);
        QCOMPARE(rows(folder.path("history.sqlite"), "PRAGMA quick_check")[0][0].toString(),
                 QString("ok"));
    }
}

void TestHistory::reviewByMemoryAsksTheWeakestFirst() {
    ProgramFolder folder;
    folder.write("wrd/1.wrd", bookBytes(20));
    const QByteArray errBytes = bookBytes(6, "e");
    folder.write("wrd/err.wrd", errBytes);
    const QList<QByteArray> err = errBytes.trimmed().split('\n');
    {
        // Day 0: e3 answered wrong, the others right twice.
        Recording rec(folder);
        QVERIFY(rec.loaded());
        for (int i = 0; i < 6; ++i) {
            const QByteArray e = err[i].trimmed();
            rec.recorder.judged(judgedWord(e, i != 3));
            if (i != 3)
                rec.recorder.judged(judgedWord(e, true));
        }
        rec.recorder.setReviewByMemory(true);
    }
    Game game(folder);
    TForm1 &f = *game;
    Recording rec(folder, 1'700'000'000'000 + day);
    QVERIFY(rec.loaded());
    QVERIFY(rec.recorder.reviewByMemory()); // remembered in the history
    // Counts the window's questions to the picker.
    struct CountingPicker : play::ReviewPicker {
        play::ReviewPicker *inner = nullptr;
        int calls = 0;
        std::optional<QByteArray> pick(const WordList &candidates) override {
            ++calls;
            return inner->pick(candidates);
        }
    } picker;
    picker.inner = &rec.recorder;
    f.setPlayListener(&rec.recorder);
    f.setReviewPicker(&picker);
    f.Image24Click();
    QStringList asked;
    for (int i = 0; i < 6; ++i) {
        asked << f.wordlabel->text();
        game.answerRight();
    }
    // The forgotten word first; then, all alike, in the list's order, each answered word
    // going to the back.
    QCOMPARE(asked, (QStringList{"e3", "e0", "e1", "e2", "e4", "e5"}));
    QCOMPARE(picker.calls, 7); // the six rounds and the one the last answer started
    // A book game never asks the picker.
    f.Image21Click();
    for (int i = 0; i < 3; ++i)
        game.answerRight();
    QCOMPARE(picker.calls, 7);
    QCOMPARE(f.donecount, 9);
}

void TestHistory::reviewWithoutTheModeIsUnchanged() {
    // The same seeded review with the history beside it (mode off) and without it.
    QStringList runs[2];
    for (int withHistory = 0; withHistory < 2; ++withHistory) {
        ProgramFolder folder;
        folder.write("wrd/err.wrd", bookBytes(8, "e"));
        Game game(folder);
        std::unique_ptr<Recording> rec;
        if (withHistory) {
            rec = std::make_unique<Recording>(folder);
            QVERIFY(rec->loaded());
            QVERIFY(!rec->recorder.reviewByMemory());
            game->setPlayListener(&rec->recorder);
            game->setReviewPicker(&rec->recorder);
        }
        game->Image24Click();
        for (int i = 0; i < 12; ++i) {
            runs[withHistory] << game->wordlabel->text() + QString::number(game->rightcol);
            if (i % 4 == 1)
                game.answerWrong();
            else
                game.answerRight();
        }
    }
    QCOMPARE(runs[1], runs[0]);
}

void TestHistory::menuAndShortcutsReachTheHistory() {
    ProgramFolder folder;
    Game game(folder);
    QList<QWidget *> before = game->findChildren<QWidget *>();
    before.removeIf([](QWidget *w) { return w->isWindow(); });
    installExtras(game.form.get());
    QCOMPARE(game->contextMenuPolicy(), Qt::CustomContextMenu);
    // No control is added to the window: the menu is a separate popup.
    QList<QWidget *> after = game->findChildren<QWidget *>();
    after.removeIf([](QWidget *w) { return w->isWindow(); });
    QCOMPARE(after, before);
    auto *actions = game->findChild<ProgressActions *>();
    QVERIFY(actions);
    QStringList shortcuts;
    for (QAction *a : game->actions())
        shortcuts << a->shortcut().toString();
    QVERIFY(shortcuts.contains("Ctrl+P") && shortcuts.contains("Ctrl+M") &&
            shortcuts.contains("Ctrl+Shift+E"));
    QTRY_VERIFY_WITH_TIMEOUT(actions->recorder()->isLoaded(), 30000);
    QVERIFY(!actions->reviewAction->isChecked());
    actions->reviewAction->trigger();
    QVERIFY(actions->recorder()->reviewByMemory());
    actions->reviewAction->trigger();
    QVERIFY(!actions->recorder()->reviewByMemory());
    // The export through the menu, with the file chosen by the test.
    actions->chooseExportPath = [&folder] { return folder.path("out.csv"); };
    actions->exportAction->trigger();
    QCOMPARE(game.messages.size(), 1);
    QVERIFY(fileBytes(folder.path("out.csv")).startsWith("\xEF\xBB\xBFtime,source,book"));
    ProgressWindow *w = actions->openProgress();
    QVERIFY(w && w->isVisible());
    QCOMPARE(actions->openProgress(), w);
    w->close();
}

namespace {
// A history over three days before `now`: book 1 on day -2 (four words, three right, a game
// of 500), book 2 on day -1 (a game of 700), book 1 today (two words, one right, a game of
// 300), and a review answer today.
void writeHistory(const ProgramFolder &folder, qint64 now) {
    Recording rec(folder, now - 2 * day);
    QVERIFY(rec.loaded());
    auto game = [&](int book, play::Source source, const QList<std::pair<const char *, bool>> &ws,
                    int score) {
        rec.recorder.gameStarted(play::GameStarted{source, book, 1});
        for (const auto &[w, right] : ws)
            rec.recorder.judged(judgedWord(w, right));
        if (score >= 0)
            rec.recorder.gameEnded(play::GameEnded{score, 10, false});
    };
    game(1, play::Source::Book,
         {{"[W]apple[M]a", true},
          {"[W]pear[M]p", true},
          {"[W]plum[M]m", false},
          {"[W]fig[M]f", true}},
         500);
    rec.now = now - day;
    game(2, play::Source::Book, {}, 700);
    rec.now = now - 3600000;
    game(1, play::Source::Book, {{"[W]apple[M]a", true}, {"[W]kiwi[M]k, ki", false}}, 300);
    game(1, play::Source::Review, {{"[W]plum[M]m", true}}, -1);
}

QList<qreal> barValues(QChart *chart) {
    auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    QList<qreal> out;
    if (bars)
        for (int i = 0; i < bars->barSets()[0]->count(); ++i)
            out << bars->barSets()[0]->at(i);
    return out;
}

QList<qreal> lineValues(QChart *chart, const QString &name = QString()) {
    QList<qreal> out;
    for (QAbstractSeries *s : chart->series())
        if (auto *line = qobject_cast<QLineSeries *>(s))
            if (name.isEmpty() || line->objectName() == name)
                for (const QPointF &p : line->points())
                    out << p.y();
    return out;
}
} // namespace

void TestHistory::progressWindowShowsTheHistory() {
    ProgramFolder folder;
    // Noon, so the three days are whole local days.
    const qint64 now = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch();
    writeHistory(folder, now);
    ProgressWindow w(folder.path("history.sqlite"), now);
    QVERIFY2(w.readError().isEmpty(), qPrintable(w.readError()));
    const int n = ProgressWindow::shownDays;

    QList<qreal> answered(n, 0), accuracy(n, 0);
    answered[n - 3] = 4, accuracy[n - 3] = 75;
    answered[n - 1] = 3, accuracy[n - 1] = 200.0 / 3;
    QCOMPARE(barValues(w.chart("daily")), answered);
    const QList<qreal> acc = lineValues(w.chart("daily"));
    QCOMPARE(acc.size(), n);
    for (int i = 0; i < n; ++i)
        QVERIFY2(std::abs(acc[i] - accuracy[i]) < 1e-9, qPrintable(QString::number(i)));

    QList<qreal> best1(n, 0), best2(n, 0);
    for (int i = n - 3; i < n; ++i)
        best1[i] = 500;
    best2[n - 2] = best2[n - 1] = 700;
    QCOMPARE(lineValues(w.chart("best"), "best-1"), best1);
    QCOMPARE(lineValues(w.chart("best"), "best-2"), best2);
    // Three days of answers master no word yet.
    QCOMPARE(lineValues(w.chart("mastered")), QList<qreal>(n, 0));

    // Due: the words answered right once (3.7 days) on day -2 fall due the day after
    // tomorrow; plum, answered wrong then right today, and kiwi, wrong today, fall due today;
    // apple, right twice, some days on.
    const QList<qreal> forecast = barValues(w.chart("forecast"));
    QCOMPARE(forecast.size(), ProgressWindow::forecastDays);
    qreal total = 0;
    for (qreal v : forecast)
        total += v;
    QCOMPARE(total, 5.0);
    // Due when recall falls to 90 %: kiwi (wrong an hour ago, 0.49 days) today; pear and fig
    // (right once at noon on day -2, 3.71 days) on day 2; plum (wrong, then right two days
    // later: 3.9 days) on day 4; apple (right twice: 9.8 days) on day 9.
    QList<qreal> due(ProgressWindow::forecastDays, 0);
    due[0] = 1, due[2] = 2, due[4] = 1, due[9] = 1;
    QCOMPARE(forecast, due);

    QTableWidget *t = w.booksTable();
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->item(0, 1)->text(), QString("5")); // book 1: apple pear plum fig kiwi
    QCOMPARE(t->item(1, 0)->text(), QString::fromUtf8("复习列表"));
    QCOMPARE(t->item(1, 1)->text(), QString("1"));
    // Recall now: pear and fig, two days after one right answer (0.94), then kiwi, an hour
    // after a wrong one (0.99).
    QCOMPARE(t->item(0, 3)->text(), QString::fromUtf8("pear，fig，kiwi"));
}

void TestHistory::csvHoldsEveryJudgement() {
    ProgramFolder folder;
    const qint64 now = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch();
    writeHistory(folder, now);
    ProgressWindow w(folder.path("history.sqlite"), now);
    QString error;
    QVERIFY2(w.exportCsv(folder.path("h.csv"), &error), qPrintable(error));
    const QByteArray bytes = fileBytes(folder.path("h.csv"));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 7);
    QCOMPARE(lines[0], QString("time,source,book,book_title,word,meaning,chosen_meaning,right,"
                               "clue_used,level,brick_round,milliseconds,game,game_score"));
    QVERIFY2(lines[1].contains(",book,1,") && lines[1].contains(",apple,a,a,1,0,1,0,,1,500"),
             qPrintable(lines[1]));
    // A meaning with a comma is quoted.
    QVERIFY2(lines[6].contains(",kiwi,\"k, ki\",\"k, ki\",0,0,1,0,"), qPrintable(lines[6]));
    QVERIFY(lines[7].contains(",review,1,"));
    // Refused where no file can be written.
    QVERIFY(!w.exportCsv(folder.path("no/such/folder/h.csv"), &error));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
