// Deals levels first..last the way a board starts them and times the frame each board starts
// in: the deal, the first slice of its fairness check and the first slice of the board's
// thinking (par and the hint). A check longer than a slice goes on a slice a frame; those
// later frames are timed too. Also counts the levels dealt again because their first deal
// could not be won without the extra bowl, and times a retry, which finds the level's deal and
// par in the run's notes.
//
// A single reading on a busy machine may time a preemption rather than the frame, so every frame
// over budget is timed again, from the same point of its deal, as the least of several runs;
// both counts are printed, and the goal is judged on the second.
//
//   ./build/bench/deals_bench [last level, default 1000000] [first level, default 1]
//
// Single-threaded, so the figures are a frame's on one core.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/Analysis.h"
#include "board/DealBook.h"
#include "core/Deal.h"
#include "core/Tuning.h"
#include "scenes/BoardScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr double kFrameMillis = 16.0;  // a frame at 60 frames a second, about
constexpr int kRetimeRuns = 5;         // runs of a frame over budget, the least of them kept

struct Worst {
    double ms = 0;
    int level = 0;
    void see(double m, int l) {
        if (m > ms) *this = {m, l};
    }
};

// One frame of a board that deals: a slice of the check and, once the deal is final, the first
// slice of the board's thinking. True once the deal is final.
bool dealFrame(bowlful::FairDeal& deal, bowlful::Analysis& analysis) {
    using namespace bowlful;
    const bool done = deal.step(kFairDealStatesPerFrame);
    if (done) {
        analysis.dealt(deal.plan().position);
        analysis.step(tuning::kSolverStatesPerFrame);
    }
    return done;
}

// A frame over budget: which one (0: the start frame, with the deal drawn) and its timings.
struct Over {
    int level = 0;
    int frame = 0;
    double once = 0;   // the single reading of the pass over all levels
    double least = 0;  // the least of kRetimeRuns runs
};

// Frame `frame` of a level's board timed again: the deal is brought to that frame untimed, then
// the frame is timed; the least of `runs` such timings.
double leastOf(int runs, int level, const bowlful::DealShape& shape, int frame) {
    using namespace bowlful;
    double least = std::numeric_limits<double>::infinity();
    for (int r = 0; r < runs; ++r) {
        Analysis analysis(tuning::kSolverStatesPerPosition);
        if (frame == 0) {
            const auto t0 = Clock::now();
            FairDeal deal(level, shape);
            dealFrame(deal, analysis);
            least = std::min(least, millis(Clock::now() - t0));
            continue;
        }
        FairDeal deal(level, shape);
        for (int f = 0; f < frame; ++f) dealFrame(deal, analysis);
        const auto t0 = Clock::now();
        dealFrame(deal, analysis);
        least = std::min(least, millis(Clock::now() - t0));
    }
    return least;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bowlful;
    const int last = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int first = argc > 2 ? std::atoi(argv[2]) : 1;
    if (last < first || first < 1) {
        std::fprintf(stderr, "usage: deals_bench [last level] [first level], 1 <= first <= last\n");
        return 2;
    }

    std::vector<double> start;  // per level: the frame the board starts in
    start.reserve(static_cast<size_t>(last - first + 1));
    std::vector<int> redealtLevels;
    std::vector<Over> overs;
    long spread = 0, laterFrames = 0, atLimit = 0, unproven = 0;
    Worst worstStart, worstLater, worstRetry;
    std::vector<double> retries;
    const auto began = Clock::now();

    for (int level = first; level <= last; ++level) {
        const DealShape shape = dealShapeForLevel(level);
        Analysis analysis(tuning::kSolverStatesPerPosition);

        auto t0 = Clock::now();
        FairDeal deal(level, shape);
        bool done = dealFrame(deal, analysis);
        const double ms = millis(Clock::now() - t0);
        start.push_back(ms);
        worstStart.see(ms, level);
        if (ms > kFrameMillis) overs.push_back({level, 0, ms, 0});

        if (!done) {
            ++spread;
            for (int frame = 1; !done; ++frame) {
                t0 = Clock::now();
                done = dealFrame(deal, analysis);
                const double later = millis(Clock::now() - t0);
                worstLater.see(later, level);
                if (later > kFrameMillis) overs.push_back({level, frame, later, 0});
                ++laterFrames;
            }
        }
        if (deal.plan().redeals > 0) redealtLevels.push_back(level);
        if (deal.plan().redeals == kMaxDeals - 1) ++atLimit;
        if (!deal.plan().proven) ++unproven;

        // A retry of every thousandth level: the notes give the deal and par at once.
        if (level % 1000 == 0) {
            analysis.finish();
            DealBook::addDeal(level, shape, deal.plan());
            DealBook::addPar(level, shape, analysis.parWay());
            t0 = Clock::now();
            Analysis again(tuning::kSolverStatesPerPosition);
            const LevelNotes* notes = DealBook::find(level, shape);
            if (notes->par > 0)
                again.dealt(notes->plan.position, notes->parWay);
            else
                again.dealt(notes->plan.position);
            again.step(tuning::kSolverStatesPerFrame);
            const double r = millis(Clock::now() - t0);
            retries.push_back(r);
            worstRetry.see(r, level);
        }
    }

    long overAfterRetime = 0;
    for (Over& o : overs) {
        o.least = leastOf(kRetimeRuns, o.level, dealShapeForLevel(o.level), o.frame);
        if (o.least > kFrameMillis) ++overAfterRetime;
    }
    std::sort(overs.begin(), overs.end(), [](const Over& a, const Over& b) { return a.least > b.least; });

    const long levels = last - first + 1;
    std::vector<double> sorted = start;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
    std::printf("levels %d..%d, one thread, %.0f s in all\n", first, last, millis(Clock::now() - began) / 1000);
    std::printf("start frame (deal, first %ld positions of the check, first thinking slice):\n", kFairDealStatesPerFrame);
    std::printf("  median %.3f ms, p99 %.3f ms, p99.99 %.3f ms, max %.2f ms (level %d)\n", at(0.5), at(0.99), at(0.9999),
                worstStart.ms, worstStart.level);
    std::printf("  checks longer than a frame's slice: %ld levels, %ld later frames, the longest %.2f ms (level %d)\n",
                spread, laterFrames, worstLater.ms, worstLater.level);
    std::printf("  frames over %.0f ms: %zu by a single reading; %ld as the least of %d runs (goal 0)\n", kFrameMillis,
                overs.size(), overAfterRetime, kRetimeRuns);
    for (size_t i = 0; i < overs.size() && i < 5; ++i)
        std::printf("    level %d frame %d: %.2f ms once, %.2f ms least of %d\n", overs[i].level, overs[i].frame,
                    overs[i].once, overs[i].least, kRetimeRuns);
    if (!retries.empty()) {
        std::sort(retries.begin(), retries.end());
        std::printf("retry (deal and par from the run's notes, first thinking slice), %zu levels: median %.3f ms, max %.3f ms (level %d)\n",
                    retries.size(), retries[retries.size() / 2], worstRetry.ms, worstRetry.level);
    }
    std::printf("dealt again: %zu of %ld levels (%.3f%%); at the limit of %d deals: %ld\n", redealtLevels.size(), levels,
                100.0 * static_cast<double>(redealtLevels.size()) / static_cast<double>(levels), kMaxDeals, atLimit);
    std::printf("kept without a win found within %ld positions: %ld\n", kFairDealSearchStates, unproven);
    std::printf("first dealt again:");
    for (size_t i = 0; i < redealtLevels.size() && i < 10; ++i) std::printf(" %d", redealtLevels[i]);
    std::printf("\n");
    return overAfterRetime == 0 && atLimit == 0 ? 0 : 1;
}
