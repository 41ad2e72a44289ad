// Rounds: four different entries, their meanings in the columns, the right one at random, the
// word at the top, spoken, and the fall started.
#include "brick.h"
#include "colours.h"
#include "entry.h"
#include "error.h"
#include "gbk.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QLabel>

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

void TForm1::newwrd() {
    startRound(nullptr);
}

void TForm1::declinenewwrd() {
    const QByteArray entry = brickpanels[0] ? brickpanels[0]->entry : QByteArray();
    startRound(&entry);
}

void TForm1::startRound(const QByteArray *brickEntry) {
    // A list that cannot give four entries with different meanings has no fair round: it is
    // refused and the game stays as it was.
    if (!hasDistinct(bookwords, brickEntry ? 3 : 4, brickEntry))
        throw VelmoraError(QString::fromUtf8("这个单词表里不同的单词不到四个，无法出题。"));

    Timer1->setInterval(fallInterval(level, speedunit));
    clueused = false;
    // A clue blink left over from an abandoned round must not point at the new answer.
    Timer3->setEnabled(false);
    setTextColour(answerlabels[static_cast<size_t>(rightcol)], Qt::white);
    reseed();
    rightcol = randomBelow(4);
    choices.clear();
    for (int i = 0; i < 4; ++i) {
        QByteArray entry;
        if (brickEntry && i == rightcol) {
            entry = *brickEntry;
        } else {
            int tries = 0;
            do {
                entry = bookwords.get(randomBelow(bookwords.count()));
            } while (!fits(entry, choices, brickEntry) && ++tries < randomTries);
            // After that many misses, the first fitting entry from a random place on: the
            // check above guarantees there is one.
            if (!fits(entry, choices, brickEntry))
                for (int at = randomBelow(bookwords.count()); !fits(entry, choices, brickEntry);
                     at = (at + 1) % bookwords.count())
                    entry = bookwords.get(at);
        }
        choices.append(entry);
        answerlabels[static_cast<size_t>(i)]->setText(fromGbk(entrymeaning(entry)));
    }
    wordlabel->move(1, 0);
    wordlabel->setText(fromGbk(entryword(choices.get(rightcol))));
    wordlabel->resize(wordlabel->sizeHint().width(), wordlabel->height());
    if (soundon && speechok)
        speak(wordlabel->text());
    wordcol = 0;
    Timer1->setEnabled(true);
    showPreview(0);
}

void TForm1::speak(const QString &text) {
    try {
        m_voice->Speak(text, 10);
    } catch (...) {
        // A failing speech engine never interrupts play.
    }
}
