#include "round.h"

#include "entry.h"
#include "error.h"

namespace rules {
namespace {
// Most random draws for one column before the draw walks the list instead: a list of many
// copies of a few entries must not keep a round waiting.
constexpr int randomTries = 64;

// True when `entry` may join the round: not an entry already shown, not the brick's entry,
// and no meaning the player already sees (two equal answers would make one of them "wrong").
bool fits(const QByteArray &entry, const WordList &shown, const QByteArray *brickEntry) {
    if (shown.find(entry) >= 0 || (brickEntry && sameEntry(entry, *brickEntry)))
        return false;
    const QByteArray meaning = entrymeaning(entry);
    if (brickEntry && sameEntry(meaning, entrymeaning(*brickEntry)))
        return false;
    for (int i = 0; i < shown.count(); ++i)
        if (sameEntry(meaning, entrymeaning(shown.get(i))))
            return false;
    return true;
}

// True when `list` holds at least `needed` entries that differ from each other and from
// `excluded` (if given) in entry and in meaning. Stops as soon as it knows.
bool hasDistinct(const WordList &list, int needed, const QByteArray *excluded) {
    WordList found;
    for (int i = 0; i < list.count() && found.count() < needed; ++i) {
        const QByteArray e = list.get(i);
        if (fits(e, found, excluded))
            found.append(e);
    }
    return found.count() >= needed;
}
} // namespace

int randomBelow(RandomSource &random, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

bool canDrawRound(const WordList &list, const QByteArray *brickEntry) {
    // A brick round takes one of its four entries from the brick.
    return hasDistinct(list, brickEntry ? columns - 1 : columns, brickEntry);
}

Round drawRound(const WordList &list, RandomSource &random, const QByteArray *brickEntry) {
    if (!canDrawRound(list, brickEntry))
        throw VelmoraError::tooFewEntries();
    Round round;
    round.rightcol = randomBelow(random, columns);
    WordList &choices = round.choices;
    for (int i = 0; i < columns; ++i) {
        QByteArray entry;
        if (brickEntry && i == round.rightcol) {
            entry = *brickEntry;
        } else {
            int tries = 0;
            do {
                entry = list.get(randomBelow(random, list.count()));
            } while (!fits(entry, choices, brickEntry) && ++tries < randomTries);
            // After that many misses, the first fitting entry from a random place on:
            // canDrawRound guarantees there is one.
            if (!fits(entry, choices, brickEntry))
                for (int at = randomBelow(random, list.count()); !fits(entry, choices, brickEntry);
                     at = (at + 1) % list.count())
                    entry = list.get(at);
        }
        choices.append(entry);
    }
    return round;
}

} // namespace rules
