#pragma once
// What the window tells about play, for listeners beside the game (the learning history).
// The window calls a listener at a few fixed points; with no listener set nothing is called and
// play is exactly the same. A listener must return at once: it runs on the UI thread.

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class WordList;

namespace play {

/// The list a game draws its words from.
enum class Source {
    Book,   ///< book `bookindex` of the book table
    Review, ///< the review list
};

/// A game begins: a new game, a review game or a restart.
struct GameStarted {
    Source source = Source::Book;
    int bookindex = 0; ///< the book chosen in the settings (also for a review game)
    int level = 1;
};

/// A round's word is shown at the top of the play field.
struct RoundStarted {
    QByteArray entry;        ///< the asked entry, GBK bytes as in its list
    bool brickRound = false; ///< the bottom brick's word asked again
};

/// A landed word is judged.
struct Judged {
    QByteArray entry;         ///< the asked entry, GBK bytes
    QByteArray chosenMeaning; ///< the meaning in the column the word landed over, GBK bytes
    bool right = false;
    bool clueused = false;
    int level = 1;
};

/// A game ends with a full stack.
struct GameEnded {
    qint32 score = 0;
    int bricks = 0;
    bool recordBroken = false;
};

/// Receives the reports. Every method has an empty default.
class Listener {
  public:
    virtual ~Listener() = default;
    virtual void gameStarted(const GameStarted &) {}
    virtual void roundStarted(const RoundStarted &) {}
    virtual void judged(const Judged &) {}
    virtual void gameEnded(const GameEnded &) {}
};

/// Chooses the asked word of a review round (the player's review by memory). The window asks
/// it only for a round of a review game that is not a brick round; with none set, or with
/// nothing returned, the round is drawn as always. Runs on the UI thread and must return at
/// once.
class ReviewPicker {
  public:
    virtual ~ReviewPicker() = default;
    /// The entry of `candidates` to ask, or nothing.
    virtual std::optional<QByteArray> pick(const WordList &candidates) = 0;
};

} // namespace play
