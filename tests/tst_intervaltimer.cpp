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
    const int period = 300;
    IntervalTimer timer(period);
    QElapsedTimer clock;
    TickTimes ticks(timer, clock);
    clock.start();
    timer.setEnabled(true);
    // Poke it every 50 ms up to 250 ms: a timer that restarted on each poke would first tick
    // about 550 ms in.
    while (ticks.at.isEmpty() && clock.elapsed() < 250) {
        QTest::qWait(50);
        if (switchOn)
            timer.setEnabled(true);
        if (sameInterval)
            timer.setInterval(period);
    }
    QVERIFY(ticks.waitFirst(1000));
    QVERIFY2(ticks.at[0] >= period - 5 && ticks.at[0] < period + 130,
             qPrintable(QStringLiteral("first tick at %1 ms").arg(ticks.at[0])));
    QVERIFY(timer.isEnabled());
    QCOMPARE(timer.interval(), period);
}

void TestIntervalTimer::newIntervalRestartsThePeriod() {
    IntervalTimer timer(300);
    QElapsedTimer clock;
    TickTimes ticks(timer, clock);
    clock.start();
    timer.setEnabled(true);
    QTest::qWait(150);
    QVERIFY(ticks.at.isEmpty());
    const qint64 changed = clock.elapsed();
    timer.setInterval(400);
    QVERIFY(ticks.waitFirst(1500));
    // The old period would have ended at 300 ms; the new one runs 400 ms from the change.
    QVERIFY2(ticks.at[0] - changed >= 395,
             qPrintable(QStringLiteral("tick %1 ms after the change").arg(ticks.at[0] - changed)));
    QCOMPARE(timer.interval(), 400);
}

void TestIntervalTimer::ticksNoFasterThanTheFloor() {
    IntervalTimer timer(1);
    QElapsedTimer clock;
    TickTimes ticks(timer, clock);
    clock.start();
    timer.setEnabled(true);
    QTest::qWait(300);
    timer.setEnabled(false);
    const qint64 span = clock.elapsed();
    QCOMPARE(timer.interval(), 1); // the interval set, not the pace kept
    QVERIFY2(ticks.at.size() >= 5, "a 1 ms timer still ticks");
    QVERIFY2(ticks.at.size() <= span / IntervalTimer::minimumPeriod + 1,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks.at.size()).arg(span)));
    // A late tick may come closer to the next one, but the pace holds on average.
    const qint64 spread = ticks.at.last() - ticks.at.first();
    QVERIFY2(spread >= (ticks.at.size() - 1) * (IntervalTimer::minimumPeriod - 1),
             qPrintable(QStringLiteral("%1 ticks over %2 ms").arg(ticks.at.size()).arg(spread)));
}

void TestIntervalTimer::offOrZeroNeverTicks() {
    IntervalTimer off(20), zero(0);
    QSignalSpy offTicks(&off, &IntervalTimer::timeout), zeroTicks(&zero, &IntervalTimer::timeout);
    zero.setEnabled(true);
    off.setEnabled(true);
    off.setEnabled(false);
    off.setInterval(30); // a new interval does not switch it on
    QTest::qWait(100);
    QCOMPARE(offTicks.count(), 0);
    QCOMPARE(zeroTicks.count(), 0);
    QVERIFY(!off.isEnabled());
}

QTEST_GUILESS_MAIN(TestIntervalTimer)
#include "tst_intervaltimer.moc"
