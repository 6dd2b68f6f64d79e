// The hint solver on real deals: time per deal (median, p99, max), how often it had to settle
// for a weighted answer, and its answers' length against an exact search with a large budget.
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

#include "board/Deal.h"
#include "board/Solver.h"
#include "board/Tuning.h"
#include "profile/LevelRouting.h"
#include "scenes/BoardScene.h"

namespace {

struct Figures {
    std::vector<double> millis, ratios;
    int weighted = 0, unknown = 0, deals = 0;
};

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
    const int threads = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> levels;
    for (int l = first; l <= last; ++l)
        if (argc > 1 || sceneForLevel(l) == "Level14") levels.push_back(l);

    for (bool extra : {false, true}) {
        Figures f;
        std::mutex lock;
        std::atomic<size_t> next{0};
        const auto work = [&] {
            for (size_t i; (i = next++) < levels.size();) {
                rules::Position p = planDeal(levels[i], dealShapeForLevel(levels[i])).position;
                p.extraBowlOpen = extra;
                const auto t0 = std::chrono::steady_clock::now();
                const SolveResult r = solve(p, {tuning::kSolverStatesPerPosition, 0});
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                double ratio = 1;
                if (r.outcome == SolveOutcome::Solved && !r.shortest) {
                    const SolveResult exact = solve(p, {40'000'000, 0});
                    if (exact.shortest && !exact.moves.empty())
                        ratio = static_cast<double>(r.moves.size()) / static_cast<double>(exact.moves.size());
                }
                std::lock_guard<std::mutex> guard(lock);
                ++f.deals;
                f.millis.push_back(ms);
                if (r.outcome == SolveOutcome::Solved) f.ratios.push_back(ratio);
                f.weighted += r.outcome == SolveOutcome::Solved && !r.shortest;
                f.unknown += r.outcome != SolveOutcome::Solved;
            }
        };
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) pool.emplace_back(work);
        for (auto& t : pool) t.join();
        std::printf("%s extra bowl, %d deals (levels %d..%d%s), budget %ld positions:\n", extra ? "with" : "without", f.deals,
                    first, last, argc > 1 ? "" : ", Level14 only", tuning::kSolverStatesPerPosition);
        std::printf("  time per deal: median %.2f ms, p99 %.2f ms, max %.2f ms\n", at(f.millis, 0.5), at(f.millis, 0.99),
                    at(f.millis, 1.0));
        std::printf("  fewest moves proven on %d, weighted answer on %d, no answer on %d\n", f.deals - f.weighted - f.unknown,
                    f.weighted, f.unknown);
        std::printf("  length / fewest: median %.3f, max %.3f\n", at(f.ratios, 0.5), at(f.ratios, 1.0));
    }
    std::printf("per frame the board examines %ld positions\n", tuning::kSolverStatesPerFrame);
    return 0;
}
