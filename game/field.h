#pragma once
// The play field as plain values: where the word falls, the stack of bricks, the two blinks'
// phases and the toolbar's frames, with the rules that change them. The window draws its
// widgets from these values and never reads its state back from a widget.

#include "rules.h"
#include "wordlist.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

namespace rules {

/// Whether the word, `wordrow` rows below the top, has reached the answer bar's top over a
/// stack of `bricks` (exact: a word already past the bar never lands).
constexpr bool landed(qint32 wordrow, qint32 rows, qint32 bricks) {
    return wordrow == rows - bricks;
}

/// The row of the answer bar's top over a stack of `bricks`.
constexpr qint32 barRow(qint32 rows, qint32 bricks) {
    return rows - bricks;
}

/// A brick: the text it shows (the word as it fell, a dash, the meaning) and the whole entry it
/// keeps for the word to be asked again.
struct BrickEntry {
    QString text;
    QByteArray entry;
    friend bool operator==(const BrickEntry &a, const BrickEntry &b) {
        return a.text == b.text && a.entry == b.entry;
    }
};

/// The stack of bricks, bottom first.
using BrickStack = QList<BrickEntry>;

/// The text a brick shows for a word shown as `word` whose entry has the meaning `meaning`.
QString brickText(const QString &word, const QString &meaning);

/// Takes the bottom brick back: every brick above it moves down one place; returns the entry
/// the bottom brick kept. The stack must not be empty.
QByteArray takeBottomBrick(BrickStack &stack);

/// A right answer for `entry`: it leaves the review list (first match) and joins the mastered
/// list unless it is there.
void moveToMastered(const QByteArray &entry, WordList &errwords, WordList &rightwords);

/// A wrong answer for `entry`: it joins the review list unless it is there and leaves the
/// mastered list (first match).
void moveToReview(const QByteArray &entry, WordList &errwords, WordList &rightwords);

/// The record to beat at a game over: the one known, or a higher one on disk (another copy of
/// the game or an edit may have raised it; a record is never lowered).
constexpr qint32 recordToBeat(qint32 bestscore, qint32 onDisk) {
    return onDisk > bestscore ? onDisk : bestscore;
}

/// Whether `score` breaks the record `bestscore`: strictly above it.
constexpr bool recordBroken(qint32 score, qint32 bestscore) {
    return score > bestscore;
}

/// The fewest wrong words a review game is played with: one for each column.
constexpr int reviewMinimum = columns;

/// Whether a review list of `count` entries can be played.
constexpr bool canReview(qint64 count) {
    return count >= reviewMinimum;
}

/// Whether a new game (from the book or the review list) restarts the game first: it does over
/// a full stack, which it empties.
constexpr bool newGameRestarts(qint32 bricks, qint32 maxbricks) {
    return stackFull(bricks, maxbricks);
}

/// The next phase of a blink: red after not red, not red after red.
constexpr bool blinkNext(bool red) {
    return !red;
}

/// The toolbar's buttons, by index 1..8 (entry 0 unused).
constexpr int toolbarButtons = 8;

/// A toolbar frame shown on a button: its own frame, or the highlight frame after it.
constexpr qint32 shownFrame(qint32 ownFrame, bool highlighted) {
    return highlighted ? ownFrame + 1 : ownFrame;
}

} // namespace rules
