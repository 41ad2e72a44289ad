// A long game: 10,000 landings with random steering, clues, drops, bricks up to game over,
// restarts, reviews and new games. No error is reported, and neither the widgets nor the
// memory grow once the game is warmed up.
#include "formfixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <random>

class TestSoak : public QObject {
    Q_OBJECT
  private slots:
    void tenThousandRounds();
};

namespace {
// Resident memory of this process in kB, from /proc/self/status.
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Under AddressSanitizer freed memory waits in a quarantine, so resident memory says nothing
// about leaks there; LeakSanitizer checks them at exit instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool residentMemoryMeaningful = false;
#else
constexpr bool residentMemoryMeaningful = true;
#endif
#else
constexpr bool residentMemoryMeaningful = true;
#endif
} // namespace

void TestSoak::tenThousandRounds() {
    ProgramFolder folder;
    folder.write("wrd/1.wrd", bookBytes(40));
    Game game(folder);
    TForm1 &f = *game;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f)); // so each round's changes are painted
    f.Image21Click();
    QCOMPARE(game.errors, QStringList());

    std::mt19937 random(424242);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto widgets = [&] { return int(f.findChildren<QWidget *>().size()) - f.bricks; };
    int widgetsAt1000 = 0, gameOvers = 0, reviews = 0, declines = 0, ticks = 0;
    qint64 rssAt1000 = 0;
    QElapsedTimer clock;
    clock.start();

    for (int round = 1; round <= 10000; ++round) {
        // Steer: mostly to the right column, sometimes elsewhere; a clue now and then.
        const int target = chance(65) ? f.rightcol : int(random() % 4);
        const int moves = 1 + int(random() % 6);
        for (int i = 0; i < moves && f.wordcol != target; ++i) {
            const Qt::Key key = f.wordcol < target ? Qt::Key_Right : Qt::Key_Left;
            if (chance(20))
                QTest::keyClick(f.Edit4, key); // through the focused control's key preview
            else
                f.FormKeyDown(key);
        }
        if (chance(5))
            f.FormKeyDown(Qt::Key_Up);
        if (chance(30))
            f.FormKeyDown(Qt::Key_Down);
        if (chance(10))
            f.Timer2Timer();
        if (chance(10))
            f.Timer3Timer();
        if (chance(5))
            f.Timer4Timer();

        // Fall until the word lands: at most one tick a row.
        const int done = f.donecount, bricksBefore = f.bricks;
        for (int i = 0; i < 40 && f.donecount == done; ++i, ++ticks)
            f.Timer1Timer();
        QVERIFY2(f.donecount == done + 1,
                 qPrintable(QStringLiteral("round %1 never landed").arg(round)));
        if (f.bricks < bricksBefore)
            ++declines;

        if (f.bricks >= f.maxbricks) {
            ++gameOvers;
            const int way = int(random() % 3);
            if (way == 2 && f.errwords.count() >= 4)
                f.Image24Click(); // a full stack starts again, on the review list
            else if (way == 1)
                f.Image21Click(); // a new game on a full stack restarts
            else
                f.Image23Click();
        } else if (chance(1)) {
            f.Image23Click();
        } else if (chance(2) && f.errwords.count() >= 4) {
            f.Image24Click();
            ++reviews;
        } else if (chance(1)) {
            f.Image21Click();
        }
        QVERIFY(f.Timer1->isEnabled() || f.bricks >= f.maxbricks);
        game.voice.calls.clear();
        QCoreApplication::sendPostedEvents();

        if (!game.errors.isEmpty() || !game.messages.isEmpty())
            QFAIL(qPrintable(QStringLiteral("round %1: %2")
                                 .arg(round)
                                 .arg((game.errors + game.messages).join(" | "))));
        if (round == 1000) {
            widgetsAt1000 = widgets();
            rssAt1000 = residentKb();
        }
    }
    const int widgetsAt10000 = widgets();
    const qint64 rssAt10000 = residentKb();
    qInfo("10000 rounds in %lld ms (%d ticks, %d game overs, %d reviews, %d bricks taken back); "
          "widgets besides bricks %d -> %d; VmRSS %lld kB -> %lld kB",
          clock.elapsed(), ticks, gameOvers, reviews, declines, widgetsAt1000, widgetsAt10000,
          rssAt1000, rssAt10000);
    QVERIFY(gameOvers > 0 && reviews > 0 && declines > 0); // every path was taken
    QCOMPARE(widgetsAt10000, widgetsAt1000);
    if (residentMemoryMeaningful)
        QVERIFY2(rssAt10000 - rssAt1000 < 8 * 1024,
                 qPrintable(QStringLiteral("VmRSS grew by %1 kB").arg(rssAt10000 - rssAt1000)));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
