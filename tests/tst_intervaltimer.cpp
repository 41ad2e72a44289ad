// The interval timer with the event loop running: switching on a running timer or setting the
// interval it has keeps its phase, a new interval restarts the period, and ticks come no faster
// than every 15 ms.
#include "intervaltimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Milliseconds from `clock`'s start to each tick of `timer`.
struct TickTimes {
    QList<qint64> at;
    TickTimes(IntervalTimer &timer, const QElapsedTimer &clock) {
        QObject::connect(&timer, &IntervalTimer::timeout, &timer,
                         [this, &clock] { at << clock.elapsed(); });
    }
    // Runs the event loop until the first tick, at most `limit` ms from now.
    bool waitFirst(int limit) {
        QElapsedTimer waited;
        waited.start();
        while (at.isEmpty() && waited.elapsed() < limit)
            QTest::qWait(5);
        return !at.isEmpty();
    }
};
} // namespace

class TestIntervalTimer : public QObject {
    Q_OBJECT
  private slots:
    void repeatedSetUpKeepsThePhase_data();
    void repeatedSetUpKeepsThePhase();
    void newIntervalRestartsThePeriod();
    void ticksNoFasterThanTheFloor();
    void offOrZeroNeverTicks();
};

void TestIntervalTimer::repeatedSetUpKeepsThePhase_data() {
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("sameInterval");
    QTest::addRow("switched on again") << true << false;
    QTest::addRow("the same interval set again") << false << true;
    QTest::addRow("both") << true << true;
}

void TestIntervalTimer::repeatedSetUpKeepsThePhase() {
    QFETCH(bool, switchOn);
    QFETCH(bool, sameInterval);
    // Poke it every 20 ms for three quarters of a period. A timer that kept its phase ticks a
    // period after it was switched on, soon after the last poke; one that restarted on each
    // poke could tick no sooner than a whole period after the last poke.
    const int period = 1000;
    IntervalTimer timer(period);
    QElapsedTimer clock;
    TickTimes ticks(timer, clock);
    clock.start();
    timer.setEnabled(true);
    qint64 lastPoke = -1;
    while (ticks.at.isEmpty() && clock.elapsed() < period * 3 / 4) {
        QTest::qWait(20);
        if (!ticks.at.isEmpty())
            break;
        if (switchOn)
            timer.setEnabled(true);
        if (sameInterval)
            timer.setInterval(period);
        lastPoke = clock.elapsed();
    }
    QVERIFY(lastPoke >= 0);
    QVERIFY(ticks.waitFirst(10000));
    QVERIFY2(ticks.at[0] >= period - 5,
             qPrintable(QStringLiteral("first tick at %1 ms").arg(ticks.at[0])));
    QVERIFY2(ticks.at[0] - lastPoke < period,
             qPrintable(QStringLiteral("first tick %1 ms after the last poke, at %2 ms")
                            .arg(ticks.at[0] - lastPoke)
                            .arg(lastPoke)));
    QVERIFY(timer.isEnabled());
    QCOMPARE(timer.interval(), period);
}

void TestIntervalTimer::newIntervalRestartsThePeriod() {
    // The change comes halfway through the first period, at the tick of a second timer. A
    // machine so busy that the first tick came before the change proves nothing: try again.
    for (int attempt = 1;; ++attempt) {
        IntervalTimer timer(300), half(150);
        QElapsedTimer clock;
        TickTimes ticks(timer, clock), halfway(half, clock);
        clock.start();
        timer.setEnabled(true);
        half.setEnabled(true);
        QVERIFY(halfway.waitFirst(10000));
        if (!ticks.at.isEmpty()) {
            QVERIFY2(attempt < 5, "the first period always ended before its middle was seen");
            continue;
        }
        const qint64 changed = clock.elapsed();
        timer.setInterval(400);
        QVERIFY(ticks.waitFirst(10000));
        // The old period would have ended at 300 ms; the new one runs 400 ms from the change.
        QVERIFY2(
            ticks.at[0] - changed >= 395,
            qPrintable(QStringLiteral("tick %1 ms after the change").arg(ticks.at[0] - changed)));
        QCOMPARE(timer.interval(), 400);
        return;
    }
}

void TestIntervalTimer::ticksNoFasterThanTheFloor() {
    IntervalTimer timer(1);
    QElapsedTimer clock;
    TickTimes ticks(timer, clock);
    clock.start();
    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.at.size() >= 20, 10000);
    timer.setEnabled(false);
    QCOMPARE(timer.interval(), 1); // the interval set, not the pace kept
    // However late some ticks come, the k-th tick never comes before k floor periods: the pace
    // holds on average.
    for (int k = 0; k < ticks.at.size(); ++k)
        QVERIFY2(ticks.at[k] >= (k + 1) * (IntervalTimer::minimumPeriod - 1),
                 qPrintable(QStringLiteral("tick %1 at %2 ms").arg(k + 1).arg(ticks.at[k])));
}

void TestIntervalTimer::offOrZeroNeverTicks() {
    IntervalTimer off(20), zero(0), reference(20);
    QSignalSpy offTicks(&off, &IntervalTimer::timeout), zeroTicks(&zero, &IntervalTimer::timeout);
    QSignalSpy referenceTicks(&reference, &IntervalTimer::timeout);
    zero.setEnabled(true);
    off.setEnabled(true);
    off.setEnabled(false);
    off.setInterval(30); // a new interval does not switch it on
    // Five periods of a timer that runs: the others had time to tick several times.
    reference.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(referenceTicks.count() >= 5, 10000);
    QCOMPARE(offTicks.count(), 0);
    QCOMPARE(zeroTicks.count(), 0);
    QVERIFY(!off.isEnabled());
}

QTEST_GUILESS_MAIN(TestIntervalTimer)
#include "tst_intervaltimer.moc"
