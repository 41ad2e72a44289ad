// The game's rules without a window: scoring, judging, what follows an answer, the landing, the
// lists a judgement moves a word between, the stack, the record, the review minimum, the draw
// of a round, the slide step and the window's position.
#include "catchrow.h"
#include "entry.h"
#include "error.h"
#include "game/field.h"
#include "game/round.h"
#include "game/rules.h"

#include <QSet>
#include <QtTest>

using namespace rules;

Q_DECLARE_METATYPE(rules::AfterRight)

namespace {
// A list of the given entry lines.
WordList listOf(const QList<QByteArray> &entries) {
    WordList list;
    for (const QByteArray &e : entries)
        list.append(e);
    return list;
}

// Entries "[W]<prefix><i>[M]m<prefix><i>" for i in 0..n-1.
QList<QByteArray> numbered(int n, const QByteArray &prefix) {
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i)
        out << "[W]" + prefix + QByteArray::number(i) + "[M]m" + prefix + QByteArray::number(i);
    return out;
}

int countSame(const WordList &list, const QByteArray &entry) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i)
        n += sameEntry(list.get(i), entry) ? 1 : 0;
    return n;
}
} // namespace

class TestRules : public QObject {
    Q_OBJECT
  private slots:
    void pointsGrowWithTheCombo_data();
    void pointsGrowWithTheCombo();
    void onlyTheRightColumnWithoutTheClueIsRight_data();
    void onlyTheRightColumnWithoutTheClueIsRight();
    void whatFollowsARightAnswer_data();
    void whatFollowsARightAnswer();
    void stackFullAtMaxBricks_data();
    void stackFullAtMaxBricks();
    void wordLandsOnTheBarsRow_data();
    void wordLandsOnTheBarsRow();
    void judgementMovesTheWordBetweenTheLists_data();
    void judgementMovesTheWordBetweenTheLists();
    void takingTheBottomBrickMovesTheStackDown_data();
    void takingTheBottomBrickMovesTheStackDown();
    void recordIsBrokenOnlyAboveTheBest_data();
    void recordIsBrokenOnlyAboveTheBest();
    void reviewNeedsAWordForEachColumn_data();
    void reviewNeedsAWordForEachColumn();
    void levelsAndTheFallInterval_data();
    void levelsAndTheFallInterval();
    void steeringStaysOnTheBar_data();
    void steeringStaysOnTheBar();
    void roundShowsFourDifferentMeanings_data();
    void roundShowsFourDifferentMeanings();
    void brickRoundAsksTheBrickOnceInItsColumn_data();
    void brickRoundAsksTheBrickOnceInItsColumn();
    void listsWithoutAFairRoundAreRefused_data();
    void listsWithoutAFairRoundAreRefused();
    void drawEndsOnEveryListTheCheckAccepts_data();
    void drawEndsOnEveryListTheCheckAccepts();
    void sameSeedSameRound();
    void slideStepsTowardItsTarget_data();
    void slideStepsTowardItsTarget();
    void windowIsCentredTruncatingTowardZero_data();
    void windowIsCentredTruncatingTowardZero();
    void statisticsLines();
};

void TestRules::pointsGrowWithTheCombo_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("combo"); // the run's length with this answer
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("after");
    QTest::addRow("level 1, first right") << 1 << 1 << 0 << 100 << 100;
    QTest::addRow("level 1, fifth right") << 1 << 5 << 520 << 180 << 700;
    QTest::addRow("level 9, first right") << 9 << 1 << 0 << 900 << 900;
    QTest::addRow("level 9, fifth right") << 9 << 5 << 4680 << 1620 << 6300;
    // combo wrapped to -2^31 after 2^31 - 1: 9 x (20 x (2^31 - 1) + 100) is 720 modulo 2^32.
    QTest::addRow("combo across the wrap, level 9")
        << 9 << int(0x80000000u) << 2147483600 << 720 << int(0x800002a0u);
    QTest::addRow("score across the wrap") << 1 << 1 << 2147483600 << 100 << int(0x80000034u);
}

void TestRules::pointsGrowWithTheCombo() {
    QFETCH(int, level);
    QFETCH(int, combo);
    QFETCH(int, score);
    QFETCH(int, points);
    QFETCH(int, after);
    QCOMPARE(pointsFor(level, combo), points);
    QCOMPARE(wrapAdd(score, pointsFor(level, combo)), after);
}

void TestRules::onlyTheRightColumnWithoutTheClueIsRight_data() {
    QTest::addColumn<int>("rightcol");
    QTest::addColumn<int>("wordcol");
    QTest::addColumn<bool>("clueused");
    QTest::addColumn<bool>("right");
    QTest::addRow("over the right column") << 2 << 2 << false << true;
    QTest::addRow("over another column") << 2 << 1 << false << false;
    QTest::addRow("right column after the clue") << 0 << 0 << true << false;
    QTest::addRow("wrong column after the clue") << 3 << 0 << true << false;
}

void TestRules::onlyTheRightColumnWithoutTheClueIsRight() {
    QFETCH(int, rightcol);
    QFETCH(int, wordcol);
    QFETCH(bool, clueused);
    QFETCH(bool, right);
    QCOMPARE(judgedRight(rightcol, wordcol, clueused), right);
}

void TestRules::whatFollowsARightAnswer_data() {
    QTest::addColumn<int>("streak"); // the streak this answer made
    QTest::addColumn<int>("bricks");
    QTest::addColumn<AfterRight>("next");
    const AfterRight plain = AfterRight::NextRound;
    for (int streak : {1, 2, 3, 4})
        QTest::addRow("streak %d, no bricks", streak) << streak << 0 << plain;
    QTest::addRow("streak 1, one brick") << 1 << 1 << plain;
    QTest::addRow("streak 2, one brick") << 2 << 1 << AfterRight::NextRoundAndWarn;
    QTest::addRow("streak 3, one brick") << 3 << 1 << AfterRight::TakeBrickBack;
    QTest::addRow("streak 2, nine bricks") << 2 << 9 << AfterRight::NextRoundAndWarn;
    QTest::addRow("streak 3, nine bricks") << 3 << 9 << AfterRight::TakeBrickBack;
    // Only the third answer in a row takes a brick back, not a later one.
    QTest::addRow("streak 4, one brick") << 4 << 1 << plain;
}

void TestRules::whatFollowsARightAnswer() {
    QFETCH(int, streak);
    QFETCH(int, bricks);
    QFETCH(AfterRight, next);
    QCOMPARE(afterRight(streak, bricks), next);
}

void TestRules::stackFullAtMaxBricks_data() {
    QTest::addColumn<int>("bricks");
    QTest::addColumn<bool>("full");
    QTest::addRow("empty") << 0 << false;
    QTest::addRow("nine") << 9 << false;
    QTest::addRow("ten") << 10 << true;
    QTest::addRow("past ten, after a review over a full stack") << 11 << true;
}

void TestRules::stackFullAtMaxBricks() {
    QFETCH(int, bricks);
    QFETCH(bool, full);
    QCOMPARE(stackFull(bricks, maxBricks), full);
    QCOMPARE(newGameRestarts(bricks, maxBricks), full); // a new game over it restarts
}

void TestRules::wordLandsOnTheBarsRow_data() {
    QTest::addColumn<int>("wordrow");
    QTest::addColumn<int>("bricks");
    QTest::addColumn<bool>("landed");
    QTest::addRow("row 15 on an empty stack") << 15 << 0 << true;
    QTest::addRow("row 14 on an empty stack") << 14 << 0 << false;
    QTest::addRow("row 11 on four bricks") << 11 << 4 << true;
    QTest::addRow("row 12 on four bricks, past the bar") << 12 << 4 << false;
    QTest::addRow("row 5 on ten bricks") << 5 << 10 << true;
    QTest::addRow("below a stack past the field's top") << 1 << 16 << false;
}

void TestRules::wordLandsOnTheBarsRow() {
    QFETCH(int, wordrow);
    QFETCH(int, bricks);
    QFETCH(bool, landed);
    QCOMPARE(rules::landed(wordrow, fallRows, bricks), landed);
    QCOMPARE(barRow(fallRows, bricks) * 24, 360 - 24 * bricks);
}

void TestRules::judgementMovesTheWordBetweenTheLists_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QList<QByteArray>>("errBefore");
    QTest::addColumn<QList<QByteArray>>("rightBefore");
    QTest::addColumn<QList<QByteArray>>("errAfter");
    QTest::addColumn<QList<QByteArray>>("rightAfter");
    const QByteArray a = "[W]apple[M]a", b = "[W]pear[M]b", A = "[W]APPLE[M]a";
    using L = QList<QByteArray>;
    QTest::addRow("right, in neither list") << true << a << L{b} << L{} << L{b} << L{a};
    QTest::addRow("right, in the review list") << true << a << L{b, a} << L{} << L{b} << L{a};
    QTest::addRow("right, twice in the review list: the first goes")
        << true << a << L{a, b, a} << L{} << L{b, a} << L{a};
    QTest::addRow("right, mastered already in another case")
        << true << a << L{} << L{A} << L{} << L{A};
    QTest::addRow("wrong, in neither list") << false << a << L{} << L{b} << L{a} << L{b};
    QTest::addRow("wrong, in the review list in another case")
        << false << a << L{A} << L{} << L{A} << L{};
    QTest::addRow("wrong, mastered: it leaves that list")
        << false << a << L{b} << L{b, a, a} << L{b, a} << L{b, a};
}

void TestRules::judgementMovesTheWordBetweenTheLists() {
    QFETCH(bool, right);
    QFETCH(QByteArray, entry);
    QFETCH(QList<QByteArray>, errBefore);
    QFETCH(QList<QByteArray>, rightBefore);
    QFETCH(QList<QByteArray>, errAfter);
    QFETCH(QList<QByteArray>, rightAfter);
    WordList errwords = listOf(errBefore), rightwords = listOf(rightBefore);
    if (right)
        moveToMastered(entry, errwords, rightwords);
    else
        moveToReview(entry, errwords, rightwords);
    QCOMPARE(errwords.serialize(), listOf(errAfter).serialize());
    QCOMPARE(rightwords.serialize(), listOf(rightAfter).serialize());
}

void TestRules::takingTheBottomBrickMovesTheStackDown_data() {
    QTest::addColumn<int>("bricks");
    QTest::addRow("one brick") << 1;
    QTest::addRow("three bricks") << 3;
    QTest::addRow("fifteen bricks") << 15;
}

void TestRules::takingTheBottomBrickMovesTheStackDown() {
    QFETCH(int, bricks);
    BrickStack stack;
    for (int i = 0; i < bricks; ++i) {
        const QByteArray n = QByteArray::number(i);
        stack.append({brickText("w" + QString::number(i), "m" + QString::number(i)),
                      "[W]w" + n + "[M]m" + n});
    }
    const BrickStack before = stack;
    QCOMPARE(stack.first().text, QStringLiteral("w0    -    m0"));
    QCOMPARE(takeBottomBrick(stack), QByteArray("[W]w0[M]m0"));
    QCOMPARE(stack, before.mid(1));
}

void TestRules::recordIsBrokenOnlyAboveTheBest_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("bestscore");
    QTest::addColumn<int>("onDisk");
    QTest::addColumn<int>("toBeat");
    QTest::addColumn<bool>("broken");
    QTest::addRow("equal, both 0") << 0 << 0 << 0 << 0 << false;
    QTest::addRow("above the record") << 1500 << 1200 << 1200 << 1200 << true;
    QTest::addRow("below the record") << 1000 << 1200 << 1200 << 1200 << false;
    QTest::addRow("one above") << 1201 << 1200 << 1200 << 1200 << true;
    QTest::addRow("a higher record on disk") << 1500 << 1200 << 1600 << 1600 << false;
    QTest::addRow("a lower record on disk is not taken") << 1100 << 1200 << 900 << 1200 << false;
    QTest::addRow("a negative score after the wrap") << int(0x80000034u) << 0 << 0 << 0 << false;
}

void TestRules::recordIsBrokenOnlyAboveTheBest() {
    QFETCH(int, score);
    QFETCH(int, bestscore);
    QFETCH(int, onDisk);
    QFETCH(int, toBeat);
    QFETCH(bool, broken);
    QCOMPARE(recordToBeat(bestscore, onDisk), toBeat);
    QCOMPARE(recordBroken(score, recordToBeat(bestscore, onDisk)), broken);
}

void TestRules::reviewNeedsAWordForEachColumn_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("plays");
    QTest::addRow("none") << 0 << false;
    QTest::addRow("three") << 3 << false;
    QTest::addRow("four") << 4 << true;
    QTest::addRow("many") << 400 << true;
}

void TestRules::reviewNeedsAWordForEachColumn() {
    QFETCH(int, count);
    QFETCH(bool, plays);
    QCOMPARE(canReview(count), plays);
}

void TestRules::levelsAndTheFallInterval_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<int>("interval");
    const int intervals[] = {600, 540, 480, 420, 360, 300, 240, 180, 120};
    for (int level = 1; level <= 9; ++level)
        QTest::addRow("level %d", level) << level << level << intervals[level - 1];
    QTest::addRow("level 0 is 1") << 0 << 1 << 600;
    QTest::addRow("level 12 is 9") << 12 << 9 << 120;
    QTest::addRow("negative level is 1") << -2147483647 - 1 << 1 << 600;
}

void TestRules::levelsAndTheFallInterval() {
    QFETCH(int, level);
    QFETCH(int, clamped);
    QFETCH(int, interval);
    QCOMPARE(clampLevel(level), clamped);
    QCOMPARE(fallInterval(clampLevel(level), speedUnit), interval);
}

void TestRules::steeringStaysOnTheBar_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("to");
    QTest::addRow("left in column 0") << 0 << -1 << 0;
    QTest::addRow("right in column 0") << 0 << 1 << 1;
    QTest::addRow("left in column 3") << 3 << -1 << 2;
    QTest::addRow("right in column 3") << 3 << 1 << 3;
}

void TestRules::steeringStaysOnTheBar() {
    QFETCH(int, from);
    QFETCH(int, delta);
    QFETCH(int, to);
    QCOMPARE(steeredColumn(from, delta), to);
}

void TestRules::roundShowsFourDifferentMeanings_data() {
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addRow("twenty entries") << numbered(20, "w");
    QTest::addRow("exactly four") << numbered(4, "w");
    QTest::addRow("entries differing only in case") << QList<QByteArray>{
        "[W]apple[M]a", "[W]APPLE[M]A", "[W]pear[M]p", "[W]plum[M]m", "[W]fig[M]f", "[W]Fig[M]F"};
    // Two words with one meaning: showing both would make one right answer "wrong".
    QTest::addRow("two entries share a meaning") << QList<QByteArray>{
        "[W]big[M]da", "[W]large[M]da", "[W]small[M]xiao", "[W]red[M]hong", "[W]blue[M]lan"};
    QList<QByteArray> copies(500, "[W]same[M]s");
    copies << numbered(4, "rare");
    QTest::addRow("many copies of one entry and four others") << copies;
}

void TestRules::roundShowsFourDifferentMeanings() {
    QFETCH(QList<QByteArray>, entries);
    const WordList list = listOf(entries);
    RandomSource random(1);
    int rightColumns[columns] = {};
    for (int n = 0; n < 400; ++n) {
        Round round;
        CATCH_ROW(round = drawRound(list, random, nullptr));
        QCOMPARE(round.choices.count(), columns);
        QVERIFY(round.rightcol >= 0 && round.rightcol < columns);
        ++rightColumns[round.rightcol];
        for (int i = 0; i < columns; ++i) {
            QVERIFY(list.find(round.choices.get(i)) >= 0);
            for (int j = i + 1; j < columns; ++j) {
                QVERIFY(!sameEntry(round.choices.get(i), round.choices.get(j)));
                QVERIFY(!sameEntry(entrymeaning(round.choices.get(i)),
                                   entrymeaning(round.choices.get(j))));
            }
        }
    }
    for (int c : rightColumns)
        QVERIFY2(c > 60, "each column is about equally likely to be the right one");
}

void TestRules::brickRoundAsksTheBrickOnceInItsColumn_data() {
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("brick");
    const QByteArray brick = "[W]brick[M]zhuan";
    QTest::addRow("the brick's book, the brick among six") << (numbered(5, "w") << brick) << brick;
    // Three others are enough: the brick is the fourth.
    QTest::addRow("the brick and three others") << (numbered(3, "w") << brick) << brick;
    QTest::addRow("three others, the brick not in the list") << numbered(3, "w") << brick;
    QTest::addRow("another book without the brick") << numbered(8, "other") << brick;
    QTest::addRow("the brick in another case, many times")
        << (QList<QByteArray>(50, "[W]BRICK[M]ZHUAN") << numbered(3, "w")) << brick;
    QTest::addRow("another word with the brick's meaning")
        << (numbered(3, "w") << "[W]tile[M]zhuan" << brick) << brick;
}

void TestRules::brickRoundAsksTheBrickOnceInItsColumn() {
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, brick);
    const WordList list = listOf(entries);
    RandomSource random(7);
    for (int n = 0; n < 200; ++n) {
        Round round;
        try {
            round = drawRound(list, random, &brick);
        } catch (const VelmoraError &e) {
            QFAIL(qPrintable(QStringLiteral("refused: ") + e.what()));
        }
        QCOMPARE(round.choices.count(), columns);
        QCOMPARE(round.choices.get(round.rightcol), brick);
        QCOMPARE(countSame(round.choices, brick), 1);
        for (int i = 0; i < columns; ++i)
            for (int j = i + 1; j < columns; ++j)
                QVERIFY(!sameEntry(entrymeaning(round.choices.get(i)),
                                   entrymeaning(round.choices.get(j))));
    }
}

void TestRules::listsWithoutAFairRoundAreRefused_data() {
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<bool>("brickRound");
    QTest::addRow("empty") << QList<QByteArray>{} << false;
    QTest::addRow("three entries") << numbered(3, "w") << false;
    QTest::addRow("five copies, three different")
        << QList<QByteArray>{"[W]a[M]1", "[W]A[M]1", "[W]b[M]2", "[W]c[M]3", "[W]B[M]2"} << false;
    QTest::addRow("four words, three meanings")
        << QList<QByteArray>{"[W]a[M]1", "[W]b[M]2", "[W]c[M]3", "[W]d[M]3"} << false;
    QTest::addRow("brick round, two others") << numbered(2, "w") << true;
    QTest::addRow("brick round, the brick and two others")
        << (numbered(2, "w") << "[W]brick[M]zhuan") << true;
    QTest::addRow("brick round, a third other with the brick's meaning")
        << (numbered(2, "w") << "[W]tile[M]zhuan") << true;
}

void TestRules::listsWithoutAFairRoundAreRefused() {
    QFETCH(QList<QByteArray>, entries);
    QFETCH(bool, brickRound);
    const WordList list = listOf(entries);
    const QByteArray brick = "[W]brick[M]zhuan";
    const QByteArray *brickEntry = brickRound ? &brick : nullptr;
    QVERIFY(!canDrawRound(list, brickEntry));
    RandomSource random(3), untouched(3);
    try {
        drawRound(list, random, brickEntry);
        QFAIL("the list gave a round");
    } catch (const VelmoraError &e) {
        QCOMPARE(e.kind(), VelmoraError::Kind::TooFewEntries);
    }
    QVERIFY2(random == untouched, "a refused round draws no random number");
}

namespace {
// Whether `entries` hold `needed` entries that differ from each other and from `brick` (if
// given) in entry and in meaning, by trying every choice: the rule the check must match.
bool hasFairChoice(const QList<QByteArray> &entries, int needed, const QByteArray *brick,
                   QList<QByteArray> picked = {}, int from = 0) {
    if (picked.size() == needed)
        return true;
    for (int i = from; i < entries.size(); ++i) {
        const QByteArray &e = entries[i];
        bool clash = brick && (sameEntry(e, *brick) ||
                               sameEntry(entrymeaning(e), entrymeaning(*brick)));
        for (const QByteArray &p : picked)
            clash = clash || sameEntry(e, p) || sameEntry(entrymeaning(e), entrymeaning(p));
        if (!clash && hasFairChoice(entries, needed, brick, picked + QList<QByteArray>{e}, i + 1))
            return true;
    }
    return false;
}

// Short entries over a few letters in either case, some with a lower-case meaning marker, so
// that many lines are equal apart from case while their meanings differ, and the other way.
QList<QByteArray> mixedCaseList(std::mt19937 &random) {
    const char letters[] = "kKpPzZdD";
    auto letter = [&] { return QByteArray(1, letters[random() % 8]); };
    QList<QByteArray> out;
    const int n = 4 + int(random() % 5);
    for (int i = 0; i < n; ++i) {
        switch (random() % 3) {
        case 0: out << "[W]" + letter() + "[M]" + letter(); break;
        case 1: out << "[W]" + letter() + "[m]" + letter(); break;
        default: out << "[W]" + letter() + "[M]]" + letter() + "[m]" + letter(); break;
        }
    }
    return out;
}
} // namespace

void TestRules::drawEndsOnEveryListTheCheckAccepts_data() {
    QTest::addColumn<QList<QList<QByteArray>>>("lists");
    QTest::addColumn<bool>("brickRound");
    // [W]k[M]p and [W]K[m]P are one entry; [W]K[m]P and [W]z[M]]K[m]P share a meaning.
    const QList<QByteArray> reported{"[W]k[M]p", "[W]K[m]P", "[W]z[M]]K[m]P", "[W]d[M]d",
                                     "[W]f[M]f"};
    QTest::addRow("entries equal apart from case, one sharing a meaning")
        << QList<QList<QByteArray>>{reported} << false;
    QTest::addRow("the same list in a brick round")
        << QList<QList<QByteArray>>{reported + QList<QByteArray>{"[W]q[M]q"}} << true;
    std::mt19937 random(2024);
    QList<QList<QByteArray>> generated;
    for (int n = 0; n < 1500; ++n)
        generated << mixedCaseList(random);
    QTest::addRow("generated lists of letters in either case") << generated << false;
    QTest::addRow("generated lists in a brick round") << generated << true;
}

void TestRules::drawEndsOnEveryListTheCheckAccepts() {
    QFETCH(QList<QList<QByteArray>>, lists);
    QFETCH(bool, brickRound);
    const QByteArray brick = "[W]k[M]q";
    const QByteArray *brickEntry = brickRound ? &brick : nullptr;
    RandomSource random(5);
    int accepted = 0;
    for (const QList<QByteArray> &entries : lists) {
        const WordList list = listOf(entries);
        const bool fair = hasFairChoice(entries, brickRound ? columns - 1 : columns, brickEntry);
        QVERIFY2(canDrawRound(list, brickEntry) == fair, entries.join(' ').constData());
        if (!fair)
            continue;
        ++accepted;
        // A few draws of each of many lists: the hang took the first draw that met the shape.
        for (int n = 0; n < 5; ++n) {
            const Round round = drawRound(list, random, brickEntry);
            QCOMPARE(round.choices.count(), columns);
            if (brickEntry)
                QCOMPARE(round.choices.get(round.rightcol), brick);
            for (int i = 0; i < columns; ++i)
                for (int j = i + 1; j < columns; ++j) {
                    QVERIFY(!sameEntry(round.choices.get(i), round.choices.get(j)));
                    QVERIFY(!sameEntry(entrymeaning(round.choices.get(i)),
                                       entrymeaning(round.choices.get(j))));
                }
        }
    }
    QVERIFY2(accepted > 0, "some lists give a round");
}

void TestRules::sameSeedSameRound() {
    // Tests seed the window's random source and rely on the rounds it gives.
    const WordList list = listOf(numbered(20, "w"));
    RandomSource a(12345), b(12345);
    for (int n = 0; n < 20; ++n) {
        const Round x = drawRound(list, a, nullptr), y = drawRound(list, b, nullptr);
        QCOMPARE(x.rightcol, y.rightcol);
        QCOMPARE(x.choices.serialize(), y.choices.serialize());
    }
    // The answer's column is the first number drawn, then one draw per column.
    RandomSource c(12345), d(12345);
    const Round r = drawRound(list, c, nullptr);
    QCOMPARE(r.rightcol, randomBelow(d, columns));
    for (int i = 0; i < columns; ++i)
        QCOMPARE(r.choices.get(i), list.get(randomBelow(d, list.count())));
}

void TestRules::slideStepsTowardItsTarget_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("next");
    QTest::addRow("in, a full step") << -434 << 1 << -419;
    QTest::addRow("in, the last step") << -14 << 1 << 1;
    QTest::addRow("in, a step past the target ends there") << -10 << 1 << 1;
    QTest::addRow("out, a full step") << 1 << -434 << -14;
    QTest::addRow("out, the last step") << -419 << -434 << -434;
    QTest::addRow("out, turned around part-way") << -7 << -434 << -22;
    QTest::addRow("at the target") << 1 << 1 << 1;
}

void TestRules::slideStepsTowardItsTarget() {
    QFETCH(int, top);
    QFETCH(int, target);
    QFETCH(int, next);
    QCOMPARE(slideTowards(top, target, slideStep), next);
    QCOMPARE(hiddenTop(428, slideStep), -434);
}

void TestRules::windowIsCentredTruncatingTowardZero_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("corner");
    QTest::addRow("1024 x 768") << QSize(1024, 768) << QPoint(192, 144);
    QTest::addRow("800 x 600") << QSize(800, 600) << QPoint(80, 60);
    QTest::addRow("1366 x 768") << QSize(1366, 768) << QPoint(363, 144);
    QTest::addRow("600 wide") << QSize(600, 480) << QPoint(-20, 0);
    QTest::addRow("639 wide") << QSize(639, 479) << QPoint(0, 0);
    QTest::addRow("tiny") << QSize(101, 99) << QPoint(-269, -190);
}

void TestRules::windowIsCentredTruncatingTowardZero() {
    QFETCH(QSize, screen);
    QFETCH(QPoint, corner);
    QCOMPARE(centredPosition(screen, QSize(640, 480)), corner);
}

void TestRules::statisticsLines() {
    QCOMPARE(statisticsLine(Statistic::Learned, 0), QString::fromUtf8("已经背会的单词数：0个"));
    QCOMPARE(statisticsLine(Statistic::ToReview, 12), QString::fromUtf8("需要复习的单词数：12个"));
    QCOMPARE(statisticsLine(Statistic::Done, -2147483648LL),
             QString::fromUtf8("这次已做的单词数：-2147483648个"));
    QCOMPARE(statisticsLine(Statistic::Right, 7), QString::fromUtf8("刚刚做对的单词数：7个"));
}

QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
