// The memory model: FSRS-4.5's published values, the order in which words fall due, and the
// fit of the forgetting curve to a player's answers.
#include "history/fsrs.h"

#include <QtTest>
#include <cmath>

using history::Fsrs;
using history::Grade;
using history::Scheduler;

class TestScheduler : public QObject {
    Q_OBJECT
  private slots:
    void publishedValues();
    void answersMoveStabilityAndDifficulty();
    void dueOrder_data();
    void dueOrder();
    void fitFindsTheScaleOfTheAnswers_data();
    void fitFindsTheScaleOfTheAnswers();
};

namespace {
constexpr qint64 day = 86400000;
}

void TestScheduler::publishedValues() {
    const Fsrs model;
    // FSRS-4.5 defaults: the first stabilities are w0 (again) and w2 (good), the first
    // difficulties w4 - (G - 3) w5.
    QCOMPARE(model.first(Grade::Again, 0).stability, 0.4872);
    QCOMPARE(model.first(Grade::Good, 0).stability, 3.7145);
    QCOMPARE(model.first(Grade::Good, 0).difficulty, 5.1618);
    QVERIFY(std::abs(model.first(Grade::Again, 0).difficulty - (5.1618 + 2 * 1.2298)) < 1e-12);
    // R(t, S) = (1 + 19/81 t / S)^-0.5: 90 % at t = S, whatever S; 1 at once; the interval
    // for 90 % is S itself.
    for (double s : {0.4872, 3.7145, 13.8206, 365.0}) {
        QVERIFY(std::abs(Fsrs::retrievability(s, s) - 0.9) < 1e-12);
        QVERIFY(std::abs(Fsrs::interval(s, 0.9) - s) < 1e-9);
    }
    QCOMPARE(Fsrs::retrievability(0, 3.7), 1.0);
    // Nine stabilities later: (1 + 19/9)^-0.5.
    QVERIFY(std::abs(Fsrs::retrievability(9 * 2.0, 2.0) - std::pow(1 + 19.0 / 9, -0.5)) < 1e-12);
}

void TestScheduler::answersMoveStabilityAndDifficulty() {
    const Fsrs model;
    const history::MemoryState good = model.first(Grade::Good, 0);
    // A right answer when recall has fallen to 90 % makes the memory last longer; the same
    // answer at once changes its stability hardly at all.
    const history::MemoryState later = model.next(good, Grade::Good, qint64(3.7145 * day));
    QVERIFY2(later.stability > 3 * good.stability, qPrintable(QString::number(later.stability)));
    QCOMPARE(later.difficulty, good.difficulty);
    QVERIFY(std::abs(model.next(good, Grade::Good, 1000).stability - good.stability) < 0.01);
    // A wrong answer: shorter memory, harder word, one more lapse; never longer than before.
    const history::MemoryState lapse = model.next(later, Grade::Again, qint64(20 * day));
    QVERIFY(lapse.stability < later.stability);
    QVERIFY(lapse.difficulty > later.difficulty);
    QCOMPARE(lapse.lapses, 1);
    QCOMPARE(lapse.answers, 3);
    history::MemoryState worn = good;
    for (int i = 0; i < 30; ++i)
        worn = model.next(worn, Grade::Again, worn.lastMs + day);
    QVERIFY(worn.difficulty <= 10.0 && worn.stability >= 0.01);
}

void TestScheduler::dueOrder_data() {
    // Answers as "word:day:R|W ..." in time order; the order expected at day `now`.
    QTest::addColumn<QString>("answers");
    QTest::addColumn<double>("now");
    QTest::addColumn<QStringList>("order");
    QTest::addRow("a word never answered comes first")
        << "b:0:R" << 1.0 << QStringList{"never", "b"};
    QTest::addRow("a wrong answer is due before a right one on the same day")
        << "a:0:R b:0:W" << 1.0 << QStringList{"b", "a"};
    QTest::addRow("the older of two right answers is due first")
        << "a:0:R b:9:R" << 10.0 << QStringList{"a", "b"};
    QTest::addRow("two right answers outlast one")
        << "a:0:R a:4:R b:4:R" << 10.0 << QStringList{"b", "a"};
    QTest::addRow("a word just answered wrong waits behind one long unseen")
        << "a:0:R b:29:W" << 29.01 << QStringList{"a", "b"};
    // After a lapse the stability still grows with the stability before it.
    QTest::addRow("a lapse after a long run keeps more than one right answer")
        << "a:0:R a:4:R a:15:R a:40:W b:40:R" << 45.0 << QStringList{"b", "a"};
    QTest::addRow("a lapse after one right answer falls below a right answer")
        << "a:0:R a:3:W b:3:R" << 6.0 << QStringList{"a", "b"};
    QTest::addRow("many right answers keep a word last")
        << "a:0:R a:3:R a:10:R a:30:R b:25:R c:28:W" << 35.0 << QStringList{"c", "b", "a"};
}

void TestScheduler::dueOrder() {
    QFETCH(QString, answers);
    QFETCH(double, now);
    QFETCH(QStringList, order);
    Scheduler s;
    for (const QString &a : answers.split(' ')) {
        const QStringList p = a.split(':');
        s.answer(p[0], p[2] == "R", qint64(p[1].toDouble() * day));
    }
    QStringList left = order, got;
    while (!left.isEmpty()) {
        const int i = s.lowest(left, qint64(now * day));
        got << left.takeAt(i);
    }
    QCOMPARE(got, order);
    // The due times agree with the order for words already answered.
    for (int i = 1; i < order.size(); ++i)
        if (order[i - 1] != "never")
            QVERIFY(s.dueMs(order[i - 1]) <= s.dueMs(order[i]));
}

void TestScheduler::fitFindsTheScaleOfTheAnswers_data() {
    QTest::addColumn<double>("trueScale");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<double>("expected");
    QTest::addRow("a player who forgets as the model says") << 1.0 << 100 << 1.0;
    QTest::addRow("a player who remembers twice as long") << 2.0 << 100 << 2.0;
    QTest::addRow("a player who forgets in half the time") << 0.5 << 100 << 0.5;
    QTest::addRow("fewer answers than the fit needs keep the published model") << 2.0 << 151 << 1.0;
}

void TestScheduler::fitFindsTheScaleOfTheAnswers() {
    QFETCH(double, trueScale);
    QFETCH(int, minimum);
    QFETCH(double, expected);
    // Recalls in the proportion the scaled model predicts, 10 answers in each of 15 cells.
    std::vector<history::Observation> obs;
    for (double s : {1.0, 3.0, 10.0})
        for (double t : {1.0, 2.0, 5.0, 10.0, 30.0}) {
            const double r = Fsrs::retrievability(t, s * trueScale);
            for (int i = 0; i < 10; ++i)
                obs.push_back({t, s, i < std::lround(r * 10)});
        }
    // Answers less than a day after the last one say nothing of the curve and are not counted.
    obs.push_back({0.5, 1.0, false});
    const double fitted = history::fitStabilityScale(obs, minimum);
    QVERIFY2(std::abs(fitted - expected) < 0.1 * expected, qPrintable(QString::number(fitted)));
}

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
