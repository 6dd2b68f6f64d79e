// Deals levels 1..N as the boards do and prints how many were dealt again because their first
// deal could not be won without the extra bowl, and checks that every deal it ends on can be.
//
//   ./build/bench/deals_bench [last level, default 200000] [threads]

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
#include "scenes/BoardScene.h"

int main(int argc, char** argv) {
    using namespace bowlful;
    const int last = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<int> next{1}, redealt{0}, unwinnable{0}, unproven{0};
    std::mutex lock;
    std::vector<int> redealtLevels;
    std::vector<double> millis;
    const auto work = [&] {
        for (int level; (level = next++) <= last;) {
            const auto t0 = std::chrono::steady_clock::now();
            const DealPlan plan = planDeal(level, dealShapeForLevel(level));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // The deal the board ends on, checked on its own.
            const SolveOutcome kept = solveAny(plan.position, kFairDealSearchStates).outcome;
            std::lock_guard<std::mutex> guard(lock);
            millis.push_back(ms);
            if (plan.redeals > 0) {
                ++redealt;
                redealtLevels.push_back(level);
            }
            if (kept == SolveOutcome::Unsolvable) ++unwinnable;
            if (kept == SolveOutcome::Unknown) ++unproven;
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    std::sort(redealtLevels.begin(), redealtLevels.end());
    std::sort(millis.begin(), millis.end());
    std::printf("levels 1..%d: %d dealt again (%.2f%%), %d left unwinnable without the extra bowl, %d not decided within %ld positions\n",
                last, redealt.load(), 100.0 * redealt / last, unwinnable.load(), unproven.load(), kFairDealSearchStates);
    std::printf("first dealt again:");
    for (size_t i = 0; i < redealtLevels.size() && i < 10; ++i) std::printf(" %d", redealtLevels[i]);
    std::printf("\ndeal with its check, per level: median %.3f ms, p99 %.3f ms, max %.1f ms\n", millis[millis.size() / 2],
                millis[millis.size() * 99 / 100], millis.back());
    return unwinnable == 0 ? 0 : 1;
}
