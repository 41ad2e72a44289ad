#include "round.h"

#include "entry.h"
#include "error.h"

#include <QHash>
#include <vector>

namespace rules {
namespace {
// Most random draws for one column before the draw walks the list instead: a list of many
// copies of a few entries must not keep a round waiting.
constexpr int randomTries = 64;

// The entries and meanings a round already shows (and the brick's), as keys of sameEntry.
struct Shown {
    QHash<QByteArray, bool> entries, meanings;
    Shown(const WordList &shown, const QByteArray *brickEntry) {
        for (int i = 0; i < shown.count(); ++i)
            add(shown.get(i));
        if (brickEntry)
            add(*brickEntry);
    }
    void add(const QByteArray &entry) {
        entries.insert(entryKey(entry), true);
        meanings.insert(entryKey(entrymeaning(entry)), true);
    }
    // True when `entry` may join the round: not an entry already shown, and no meaning the
    // player already sees (two equal answers would make one of them "wrong").
    bool admits(const QByteArray &entryKeyOf, const QByteArray &meaningKeyOf) const {
        return !entries.contains(entryKeyOf) && !meanings.contains(meaningKeyOf);
    }
};

bool fits(const QByteArray &entry, const WordList &shown, const QByteArray *brickEntry) {
    return Shown(shown, brickEntry).admits(entryKey(entry), entryKey(entrymeaning(entry)));
}

// True when `list` holds `needed` entries that differ from each other in entry and in meaning
// and fit beside `shown` and `brickEntry`. Picking such entries one by one can block itself
// (an entry equal to one candidate and sharing its meaning with another), so this is a
// maximum matching between entries and meanings, cut short once `needed` is reached: first
// a greedy pass, then at most `needed` searches for an augmenting path.
bool canComplete(const WordList &list, const WordList &shown, const QByteArray *brickEntry,
                 int needed) {
    if (needed <= 0)
        return true;
    const Shown blocked(shown, brickEntry);
    QHash<QByteArray, int> leftIds, rightIds;
    std::vector<std::vector<int>> edges; // entry (left) -> meanings (right)
    std::vector<int> matchLeft, matchRight;
    int matched = 0;
    for (int i = 0; i < list.count(); ++i) {
        const QByteArray e = list.get(i);
        const QByteArray ek = entryKey(e), mk = entryKey(entrymeaning(e));
        if (!blocked.admits(ek, mk))
            continue;
        auto l = leftIds.find(ek);
        if (l == leftIds.end()) {
            l = leftIds.insert(ek, int(edges.size()));
            edges.emplace_back();
            matchLeft.push_back(-1);
        }
        auto r = rightIds.find(mk);
        if (r == rightIds.end()) {
            r = rightIds.insert(mk, int(matchRight.size()));
            matchRight.push_back(-1);
        }
        edges[size_t(*l)].push_back(*r);
        if (matchLeft[size_t(*l)] < 0 && matchRight[size_t(*r)] < 0) {
            matchLeft[size_t(*l)] = *r;
            matchRight[size_t(*r)] = *l;
            if (++matched >= needed)
                return true;
        }
    }
    // Breadth-first from every free entry at once; each search costs one pass over the edges.
    const size_t lefts = edges.size(), rights = matchRight.size();
    while (matched < needed) {
        std::vector<int> parentOfRight(rights, -1); // the entry a meaning was reached from
        std::vector<char> seenLeft(lefts, 0);
        std::vector<int> queue;
        for (size_t u = 0; u < lefts; ++u)
            if (matchLeft[u] < 0) {
                queue.push_back(int(u));
                seenLeft[u] = 1;
            }
        int freeRight = -1;
        for (size_t head = 0; head < queue.size() && freeRight < 0; ++head) {
            const int u = queue[head];
            for (int v : edges[size_t(u)]) {
                if (parentOfRight[size_t(v)] >= 0 || matchLeft[size_t(u)] == v)
                    continue;
                parentOfRight[size_t(v)] = u;
                const int w = matchRight[size_t(v)];
                if (w < 0) {
                    freeRight = v;
                    break;
                }
                if (!seenLeft[size_t(w)]) {
                    seenLeft[size_t(w)] = 1;
                    queue.push_back(w);
                }
            }
        }
        if (freeRight < 0)
            return false;
        // Flip the path back to its free entry.
        for (int v = freeRight; v >= 0;) {
            const int u = parentOfRight[size_t(v)];
            const int previous = matchLeft[size_t(u)];
            matchLeft[size_t(u)] = v;
            matchRight[size_t(v)] = u;
            v = previous;
        }
        ++matched;
    }
    return true;
}
} // namespace

int randomBelow(RandomSource &random, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

bool canDrawRound(const WordList &list, const QByteArray *brickEntry) {
    // A brick round takes one of its four entries from the brick.
    return canComplete(list, WordList(), brickEntry, brickEntry ? columns - 1 : columns);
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
            // Columns still to fill from the list after this one.
            int later = columns - 1 - i;
            if (brickEntry && round.rightcol > i)
                --later;
            // An entry is taken only when the columns after it can still be filled: the check
            // before the draw guarantees one such entry at every step, so the draw ends.
            auto takes = [&](const QByteArray &candidate) {
                if (!fits(candidate, choices, brickEntry))
                    return false;
                WordList with = choices;
                with.append(candidate);
                return canComplete(list, with, brickEntry, later);
            };
            bool found = false;
            for (int tries = 0; tries < randomTries && !found; ++tries) {
                entry = list.get(randomBelow(random, list.count()));
                found = takes(entry);
            }
            // After that many misses, the first such entry from a random place on.
            const int start = found ? 0 : randomBelow(random, list.count());
            for (int step = 0; step < list.count() && !found; ++step) {
                entry = list.get((start + step) % list.count());
                found = takes(entry);
            }
            if (!found)
                throw VelmoraError::tooFewEntries();
        }
        choices.append(entry);
    }
    return round;
}

} // namespace rules
