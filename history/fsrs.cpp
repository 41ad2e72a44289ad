// FSRS-4.5: initial state, the state after an answer, the chance of recall, and the one-factor
// fit of the forgetting curve to a player's own answers.
#include "fsrs.h"

#include <algorithm>
#include <cmath>

namespace history {

const std::array<double, 17> Fsrs::defaultWeights = {
    0.4872, 1.4003, 3.7145, 13.8206, 5.1618, 1.2298, 0.8975, 0.031, 1.6474,
    0.1367, 1.0461, 2.1072, 0.0793,  0.3246, 1.587,  0.2272, 2.8755};

namespace {
constexpr double minStability = 0.01;
constexpr double maxStability = 36500;

double clampDifficulty(double d) {
    return std::clamp(d, 1.0, 10.0);
}
} // namespace

double Fsrs::retrievability(double days, double stability) {
    if (days <= 0)
        return 1.0;
    if (stability <= 0)
        return 0.0;
    return std::pow(1.0 + factor * days / stability, decay);
}

double Fsrs::interval(double stability, double retention) {
    return stability / factor * (std::pow(retention, 1.0 / decay) - 1.0);
}

MemoryState Fsrs::first(Grade grade, qint64 atMs) const {
    const int g = static_cast<int>(grade);
    MemoryState s;
    s.stability = std::max(w[size_t(g - 1)], minStability);
    s.difficulty = clampDifficulty(w[4] - (g - 3) * w[5]);
    s.lastMs = atMs;
    s.answers = 1;
    s.lapses = grade == Grade::Again ? 1 : 0;
    return s;
}

MemoryState Fsrs::next(const MemoryState &state, Grade grade, qint64 atMs,
                       Observation *predicted) const {
    const int g = static_cast<int>(grade);
    const double days = std::max(0.0, double(atMs - state.lastMs) / dayMs);
    const double r = retrievability(days, state.stability);
    if (predicted)
        *predicted = Observation{days, state.stability, grade != Grade::Again};
    MemoryState s = state;
    const double d = state.difficulty, st = state.stability;
    if (grade == Grade::Again) {
        // A lapse never leaves the word more stable than it was.
        const double forgot = w[11] * std::pow(d, -w[12]) * (std::pow(st + 1.0, w[13]) - 1.0) *
                              std::exp(w[14] * (1.0 - r));
        s.stability = std::min(forgot, st);
        ++s.lapses;
    } else {
        s.stability = st * (std::exp(w[8]) * (11.0 - d) * std::pow(st, -w[9]) *
                                (std::exp(w[10] * (1.0 - r)) - 1.0) +
                            1.0);
    }
    s.stability = std::clamp(s.stability, minStability, maxStability);
    // Mean reversion towards the difficulty of a first "good".
    const double initialGood = w[4];
    s.difficulty = clampDifficulty(w[7] * initialGood + (1.0 - w[7]) * (d - w[6] * (g - 3)));
    s.lastMs = atMs;
    ++s.answers;
    return s;
}

double fitStabilityScale(const std::vector<Observation> &observations, int minimum) {
    std::vector<const Observation *> usable;
    for (const Observation &o : observations)
        if (o.days >= 1.0)
            usable.push_back(&o);
    if (int(usable.size()) < minimum)
        return 1.0;
    // At most 20,000 observations, evenly spread over the history, keep the fit quick.
    constexpr size_t most = 20000;
    if (usable.size() > most) {
        std::vector<const Observation *> spread;
        for (size_t i = 0; i < most; ++i)
            spread.push_back(usable[i * usable.size() / most]);
        usable.swap(spread);
    }
    auto likelihood = [&usable](int step) {
        const double scale = std::pow(2.0, step / 8.0);
        double sum = 0;
        for (const Observation *o : usable) {
            const double r =
                std::clamp(Fsrs::retrievability(o->days, o->stability * scale), 1e-6, 1 - 1e-6);
            sum += o->recalled ? std::log(r) : std::log(1 - r);
        }
        return sum;
    };
    // The grid runs from 1/4 to 4 in steps of 2^(1/8): every fourth step first, then the
    // steps around the best of those.
    int best = 0;
    double bestLikelihood = -INFINITY;
    for (int step = -16; step <= 16; step += 4)
        if (const double l = likelihood(step); l > bestLikelihood) {
            bestLikelihood = l;
            best = step;
        }
    const int coarse = best;
    for (int step = std::max(-16, coarse - 3); step <= std::min(16, coarse + 3); ++step)
        if (step != coarse)
            if (const double l = likelihood(step); l > bestLikelihood) {
                bestLikelihood = l;
                best = step;
            }
    return std::pow(2.0, best / 8.0);
}

void Scheduler::answer(const QString &key, bool right, qint64 atMs) {
    const Grade grade = right ? Grade::Good : Grade::Again;
    auto it = m_states.find(key);
    if (it == m_states.end()) {
        m_states.insert(key, m_model.first(grade, atMs));
        return;
    }
    Observation o;
    *it = m_model.next(*it, grade, atMs, &o);
    m_observations.push_back(o);
}

void Scheduler::fit() {
    m_scale = fitStabilityScale(m_observations, minimumForFit);
}

double Scheduler::recall(const QString &key, qint64 nowMs) const {
    const auto it = m_states.constFind(key);
    if (it == m_states.constEnd())
        return 0.0;
    return Fsrs::retrievability(double(nowMs - it->lastMs) / Fsrs::dayMs, it->stability * m_scale);
}

qint64 Scheduler::dueMs(const QString &key) const {
    const auto it = m_states.constFind(key);
    if (it == m_states.constEnd())
        return 0;
    return it->lastMs + qint64(Fsrs::interval(it->stability * m_scale) * Fsrs::dayMs);
}

int Scheduler::lowest(const QList<QString> &keys, qint64 nowMs) const {
    int best = -1;
    double bestRecall = 2.0;
    for (int i = 0; i < keys.size(); ++i) {
        const double r = recall(keys[i], nowMs);
        if (r < bestRecall) {
            bestRecall = r;
            best = i;
        }
    }
    return best;
}

} // namespace history
