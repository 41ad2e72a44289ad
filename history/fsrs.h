#pragma once
// The memory model behind the review order: FSRS-4.5 with its published default parameters.
// Each word has a stability S (days until the chance of recall falls to 90 %) and a difficulty
// D (1..10); the chance of recall t days after the last answer is R(t, S) = (1 + F t / S)^C
// with C = -0.5 and F = 19/81, so R(S, S) = 0.9. The game grades an answer "good" when it is
// right and "again" when it is wrong or the clue was used.

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

namespace history {

/// The two grades the game gives.
enum class Grade { Again = 1, Good = 3 };

/// One word's memory state after its answers so far.
struct MemoryState {
    double stability = 0;  ///< days until recall falls to 90 %
    double difficulty = 0; ///< 1..10
    qint64 lastMs = 0;     ///< time of the last answer, ms since the epoch
    int answers = 0;
    int lapses = 0; ///< answers graded "again"
};

/// One recall the model predicted: a word answered again `days` after its last answer.
struct Observation {
    double days = 0;
    double stability = 0;
    bool recalled = false;
};

/// FSRS-4.5: the formulas with one set of weights.
class Fsrs {
  public:
    /// FSRS-4.5's published default weights w0..w16.
    static const std::array<double, 17> defaultWeights;
    static constexpr double decay = -0.5;
    static constexpr double factor = 19.0 / 81.0;
    static constexpr double dayMs = 86400000.0;

    /// R(t, S) = (1 + F t / S)^C; 1 when t <= 0.
    static double retrievability(double days, double stability);
    /// Days from the last answer until recall falls to `retention`: S / F (r^(1/C) - 1).
    static double interval(double stability, double retention = 0.9);

    /// The state after the first answer: S0(G) = w[G-1], D0(G) = w4 - (G-3) w5.
    MemoryState first(Grade grade, qint64 atMs) const;
    /// The state after a later answer at `atMs`; `predicted`, if given, receives the recall
    /// the model expected at that moment.
    MemoryState next(const MemoryState &state, Grade grade, qint64 atMs,
                     Observation *predicted = nullptr) const;

    std::array<double, 17> w = defaultWeights;
};

/// The one parameter fitted to a player: a factor on every stability when recall is predicted
/// (1 = the published model). Chosen on a grid from 1/4 to 4 in steps of 2^(1/8) by the
/// largest log-likelihood of the observed recalls (at most 20,000 of them, evenly spread),
/// once there are at least `minimum` observations a day or more apart; otherwise 1.
double fitStabilityScale(const std::vector<Observation> &observations, int minimum = 100);

/// The words' states, built from their answers in time order.
class Scheduler {
  public:
    static constexpr int minimumForFit = 100;
    /// Applies one answer to `key`'s state.
    void answer(const QString &key, bool right, qint64 atMs);
    /// Fits the stability scale to the observations so far (see fitStabilityScale).
    void fit();
    /// Predicted recall of `key` at `nowMs`: 0 for a word never answered.
    double recall(const QString &key, qint64 nowMs) const;
    /// When `key`'s recall falls to 90 % (ms since the epoch); 0 for a word never answered.
    qint64 dueMs(const QString &key) const;
    /// Among `keys`, the index of the one with the lowest predicted recall at `nowMs` (the
    /// first of equals); -1 for none.
    int lowest(const QList<QString> &keys, qint64 nowMs) const;

    const QHash<QString, MemoryState> &states() const { return m_states; }
    double stabilityScale() const { return m_scale; }
    void setStabilityScale(double scale) { m_scale = scale; }
    const std::vector<Observation> &observations() const { return m_observations; }

  private:
    Fsrs m_model;
    QHash<QString, MemoryState> m_states;
    std::vector<Observation> m_observations;
    double m_scale = 1.0;
};

} // namespace history
