#pragma once
// The game's rules as plain functions and constants: the play field's sizes, the fall interval,
// scoring, judging, what follows a right answer, the end of a game, steering, the panels' slide
// and the window's position. No widget and no timer here; the window's step methods read their
// fields, ask these rules and write the answers back.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace rules {

/// Columns of the answer bar, one meaning in each.
constexpr int columns = 4;
/// Rows the word falls through on an empty stack.
constexpr int fallRows = 15;
/// Bricks that end a game.
constexpr int maxBricks = 10;
/// Brick slots: more than the most bricks the play field can hold (one per fall row).
constexpr int brickSlots = 21;
/// Milliseconds per speed step of the fall.
constexpr int speedUnit = 60;
/// The lowest and the highest speed level.
constexpr int minLevel = 1, maxLevel = 9;
/// The fall timer's interval after Down: as fast as the timer ticks.
constexpr int dropInterval = 1;
/// The interval of both blinks: the bottom brick's warning and the clue.
constexpr int blinkInterval = 500;
/// Pixels an overlay panel moves per slide tick.
constexpr int slideStep = 15;

/// Signed 32-bit addition that wraps around, as the game's counters and score do.
constexpr qint32 wrapAdd(qint32 a, qint32 b) {
    return static_cast<qint32>(static_cast<quint32>(a) + static_cast<quint32>(b));
}

/// `level` held to minLevel..maxLevel: a hand-edited level outside it would give a fall
/// interval the timer cannot run.
constexpr int clampLevel(int level) {
    return level < minLevel ? minLevel : level > maxLevel ? maxLevel : level;
}

/// Fall interval in milliseconds for a speed level: 600 at level 1, 120 at level 9.
constexpr int fallInterval(int level, int speedunit) {
    return (11 - level) * speedunit;
}

/// Points for a right answer at `level` that brings the run of right answers to `combo`:
/// level x ((combo - 1) x 20 + 100), wrapping as 32-bit arithmetic does.
qint32 pointsFor(qint32 level, qint32 combo);

/// Whether a word that landed over `wordcol` answers a round whose meaning is in `rightcol`:
/// only over the right column and without the clue.
constexpr bool judgedRight(qint32 rightcol, qint32 wordcol, bool clueused) {
    return rightcol == wordcol && !clueused;
}

/// What a right answer leads to.
enum class AfterRight {
    NextRound,        ///< an ordinary next round
    NextRoundAndWarn, ///< an ordinary next round, and the bottom brick blinks a warning
    TakeBrickBack,    ///< the bottom brick's word is asked again and one brick goes
};

/// What follows a right answer that made the streak `streak` with `bricks` bricks standing:
/// the second right answer in a row warns, the third takes a brick back, both only over bricks.
AfterRight afterRight(qint32 streak, qint32 bricks);

/// Whether a stack of `bricks` ends the game: it has reached `maxbricks`.
constexpr bool stackFull(qint32 bricks, qint32 maxbricks) {
    return bricks >= maxbricks;
}

/// The column a steering key leads to from `wordcol` (`delta` -1 left, +1 right), or
/// `wordcol` itself when that would leave the answer bar.
constexpr qint32 steeredColumn(qint32 wordcol, int delta) {
    return wordcol + delta >= 0 && wordcol + delta < columns ? wordcol + delta : wordcol;
}

/// Top of an overlay panel of `height` out of view, for a slide of `step` pixels a tick:
/// -434 for the 428-pixel panels.
constexpr int hiddenTop(int height, int step) {
    return 1 - step * (height / step + 1);
}

/// The next top of a panel that slides from `top` toward `target` by `step` pixels a tick;
/// a step that reaches or passes the target ends there.
int slideTowards(int top, int target, int step);

/// Top-left corner that centres a window of `client` size on a screen of `screen` size,
/// truncating toward zero (a 600-pixel-wide screen gives -20 for a 640-pixel window).
QPoint centredPosition(QSize screen, QSize client);

/// The statistics lines on the play field, top to bottom.
enum class Statistic {
    Learned,  ///< entries in the mastered list
    ToReview, ///< entries in the review list
    Done,     ///< words judged since start-up
    Right,    ///< right answers since start-up
};

/// The text of a statistics line showing `count`.
QString statisticsLine(Statistic line, qint64 count);

} // namespace rules
