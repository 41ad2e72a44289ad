// Rounds: the draw of four entries, their meanings in the columns, the word at the top,
// spoken, and the fall started.
#include "colours.h"
#include "entry.h"
#include "game/round.h"
#include "game/rules.h"
#include "gbk.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QLabel>

void TForm1::newwrd() {
    if (m_reviewPicker && m_source == play::Source::Review) {
        std::optional<QByteArray> picked;
        try {
            picked = m_reviewPicker->pick(bookwords);
        } catch (...) {
            // A picker beside the game never interrupts play: the round is drawn as always.
        }
        if (picked && rules::canDrawRound(bookwords, &*picked)) {
            startRound(&*picked, false);
            return;
        }
    }
    startRound(nullptr, false);
}

void TForm1::declinenewwrd() {
    const QByteArray entry = stack.isEmpty() ? QByteArray() : stack.first().entry;
    startRound(&entry, true);
}

void TForm1::startRound(const QByteArray *entry, bool brickRound) {
    // The draw comes first: a list that cannot give four entries with different meanings is
    // refused, and the game stays as it was.
    reseed();
    const rules::Round round = rules::drawRound(bookwords, m_random, entry);

    Timer1->setInterval(rules::fallInterval(level, speedunit));
    clueused = false;
    // A clue blink left over from an abandoned round must not point at the new answer.
    Timer3->setEnabled(false);
    setTextColour(answerlabels[static_cast<size_t>(rightcol)], colours::white);
    cluered = false;
    rightcol = round.rightcol;
    choices = round.choices;
    for (int i = 0; i < rules::columns; ++i)
        answerlabels[static_cast<size_t>(i)]->setText(fromGbk(entrymeaning(choices.get(i))));
    // The word starts at the top over column 0.
    wordrow = 0;
    wordcol = 0;
    drawWord();
    wordlabel->setText(fromGbk(entryword(choices.get(rightcol))));
    wordlabel->resize(wordlabel->sizeHint().width(), rowheight);
    if (soundon && speechok)
        speak(fromGbk(entryword(choices.get(rightcol))));
    Timer1->setEnabled(true);
    showPreview(0);
    tell(&play::Listener::roundStarted,
         play::RoundStarted{choices.get(rightcol), brickRound});
}

void TForm1::tellGameStarted() {
    tell(&play::Listener::gameStarted, play::GameStarted{m_source, bookindex, level});
}

void TForm1::speak(const QString &text) {
    try {
        m_voice->Speak(text, 10);
    } catch (...) {
        // A failing speech engine never interrupts play.
    }
}
