// The hint solver on real deals: how long until its first answer and until the fewest moves
// are proven (median, p99, max), and the first answer's length against the fewest.
//
//   ./build/bench/solver_bench [first level] [last level] [threads]
// Defaults: the Level14 deals among levels 263..1262, with and without the extra bowl.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Deal.h"
#include "core/Solver.h"
#include "core/Tuning.h"
#include "profile/LevelRouting.h"
#include "scenes/BoardScene.h"

namespace {

// Results of one pass, filled by all workers under its lock. `ratios` can be shorter than the
// other lists, as only proven deals with moves enter it.
struct Figures {
    std::vector<double> firstMillis, millis, ratios;
    int unproven = 0, unknown = 0, deals = 0;
};

// Takes the list by value, so sorting leaves the caller's order alone. The index is clamped
// because q = 1.0 would point one past the end: with 1000 values, 1000 becomes 999, the maximum.
double at(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bowlful;
    const int first = argc > 1 ? std::atoi(argv[1]) : 263;
    const int last = argc > 2 ? std::atoi(argv[2]) : 1262;
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    const int threads = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> levels;
    // Naming a first level also lifts the Level14 filter, so every level in the range is then
    // solved.
    for (int l = first; l <= last; ++l)
        if (argc > 1 || sceneForLevel(l) == "Level14") levels.push_back(l);

    for (bool extra : {false, true}) {
        Figures f;
        std::mutex lock;
        std::atomic<size_t> next{0};
        const auto work = [&] {
            // The atomic increment gives each index to exactly one worker, and a worker ends once
            // the indices run out.
            for (size_t i; (i = next++) < levels.size();) {
                rules::Position p = planDeal(levels[i], dealShapeForLevel(levels[i])).position;
                p.extraBowlOpen = extra;
                using Clock = std::chrono::steady_clock;
                // Started after the deal is planned, so only building and running the search is
                // timed.
                const auto t0 = Clock::now();
                SolverSearch search(p, tuning::kSolverStatesPerPosition);
                const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
                // Small slices, so the first answer's time is read close to when it came.
                double firstMs = -1;
                for (bool done = false; !done;) {
                    done = search.step(16);
                    // Also set when the search ends without an answer, so the -1 is never stored;
                    // such a deal enters with its whole search time.
                    if (firstMs < 0 && (done || search.result().firstLength > 0)) firstMs = since();
                }
                const double ms = since();
                const SolveResult& r = search.result();
                // Stays 0 unless the fewest moves are proven and there is at least one, which also
                // avoids dividing by zero. A first answer of 12 moves against a fewest of 10 gives
                // 1.2.
                double ratio = 0;
                if (r.outcome == SolveOutcome::Solved && r.shortest && !r.moves.empty())
                    ratio = static_cast<double>(r.firstLength > 0 ? r.firstLength : static_cast<int>(r.moves.size())) /
                            static_cast<double>(r.moves.size());
                // Taken after the timings are read, so waiting for other workers is not measured.
                std::lock_guard<std::mutex> guard(lock);
                ++f.deals;
                f.millis.push_back(ms);
                f.firstMillis.push_back(firstMs);
                if (ratio > 0) f.ratios.push_back(ratio);
                // A deal adds to at most one of these two counts, which is why the proven number
                // below can be found by subtracting both from `deals`.
                f.unproven += r.outcome == SolveOutcome::Solved && !r.shortest;
                f.unknown += r.outcome != SolveOutcome::Solved;
            }
        };
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) pool.emplace_back(work);
        for (auto& t : pool) t.join();
        std::printf("%s extra bowl, %d deals (levels %d..%d%s), budget %ld positions:\n", extra ? "with" : "without", f.deals,
                    first, last, argc > 1 ? "" : ", Level14 only", tuning::kSolverStatesPerPosition);
        std::printf("  first answer: median %.3f ms, p99 %.2f ms, max %.2f ms\n", at(f.firstMillis, 0.5),
                    at(f.firstMillis, 0.99), at(f.firstMillis, 1.0));
        std::printf("  fewest proven: median %.2f ms, p99 %.2f ms, max %.2f ms\n", at(f.millis, 0.5), at(f.millis, 0.99),
                    at(f.millis, 1.0));
        std::printf("  proven on %d, best found but not proven on %d, no answer on %d\n",
                    f.deals - f.unproven - f.unknown, f.unproven, f.unknown);
        std::printf("  first answer / fewest (on the %zu proven): median %.3f, max %.3f\n", f.ratios.size(), at(f.ratios, 0.5),
                    at(f.ratios, 1.0));
    }
    // The board steps its search by this many positions per frame, so it helps turn the figures
    // above into frames of waiting.
    std::printf("per frame the board examines %ld positions\n", tuning::kSolverStatesPerFrame);
    return 0;
}
