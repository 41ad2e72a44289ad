#pragma once
// The draw of a round: four entries of a list, each with its own meaning, one of them the
// answer. A brick round asks a brick's entry again in the answer's column.

#include "rules.h"
#include "wordlist.h"

#include <QByteArray>
#include <QString>
#include <random>

namespace rules {

/// The random source of rounds; the window reseeds it from the clock at each round.
using RandomSource = std::mt19937;

/// A uniform random integer from 0 to `n` - 1.
int randomBelow(RandomSource &random, int n);

/// A round's entries: `choices` at i is the entry whose meaning stands in column i, and
/// `rightcol` the column of the word asked.
struct Round {
    qint32 rightcol = 0;
    WordList choices;
};

/// Whether `list` can give a round: four entries with different meanings, or three besides
/// `brickEntry` (if given) that differ from it and from each other in entry and in meaning.
bool canDrawRound(const WordList &list, const QByteArray *brickEntry);

/// Draws a round from `list`: the answer's column first, then column by column an entry that
/// is not yet shown, is not the brick's entry and has a meaning not yet shown; `brickEntry`
/// (if given) stands in the answer's column. Throws VelmoraError::tooFewEntries(),
/// drawing nothing, when canDrawRound is false.
Round drawRound(const WordList &list, RandomSource &random, const QByteArray *brickEntry);

} // namespace rules
