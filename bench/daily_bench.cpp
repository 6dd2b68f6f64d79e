// Deals and proves every daily puzzle from 1970-01-01 to 2100-12-31 on several threads at
// once, through the rules core alone (each deal holds its own generator, so the threads share
// nothing). Prints the days dealt again, the slowest proof and the worst start frame (the
// deal and the first slice of its check, as a board starts it), and a digest of every deal
// that must read the same with any number of threads.
//
//   ./build/bench/daily_bench [threads, default 4]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/BoardState.h"
#include "core/Daily.h"
#include "core/Deal.h"

namespace {

using namespace bowlful;
using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int dayNumberOf(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    return static_cast<int>(sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count());
}

std::string dateOf(int dayNumber) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{dayNumber}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

struct Worst {
    double ms = 0;
    int day = 0;
    void see(double m, int d) {
        if (m > ms) *this = {m, d};
    }
};

// What one thread saw; the threads' figures are merged once they are done.
struct Figures {
    long days = 0, redealt = 0, redeals = 0, unproven = 0, atLimit = 0, spread = 0;
    Worst proof, start;
    std::uint64_t digest = 0;  // a sum, so the order the days were dealt in does not matter

    void add(const Figures& o) {
        days += o.days, redealt += o.redealt, redeals += o.redeals, unproven += o.unproven, atLimit += o.atLimit,
            spread += o.spread;
        proof.see(o.proof.ms, o.proof.day);
        start.see(o.start.ms, o.start.day);
        digest += o.digest;
    }
};

void dealDay(int day, Figures& f) {
    const auto t0 = Clock::now();
    FairDeal deal(daily::dealKeyOfDay(day), daily::dealShapeOfDay(day));
    bool done = deal.step(kFairDealStatesPerFrame);
    f.start.see(millis(Clock::now() - t0), day);
    if (!done) ++f.spread;
    while (!done) done = deal.step(kFairDealStatesPerFrame);
    f.proof.see(millis(Clock::now() - t0), day);
    const DealPlan& plan = deal.plan();
    ++f.days;
    if (plan.redeals > 0) ++f.redealt;
    f.redeals += plan.redeals;
    if (plan.redeals == kMaxDeals - 1) ++f.atLimit;
    if (!plan.proven) ++f.unproven;
    f.digest += positionHash(plan.position) * (2 * static_cast<std::uint64_t>(day) + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
    if (threads < 1 || threads > 256) {
        std::fprintf(stderr, "usage: daily_bench [threads, 1..256]\n");
        return 2;
    }
    const int first = dayNumberOf(1970, 1, 1), last = dayNumberOf(2100, 12, 31);
    constexpr int kChunk = 64;  // days a thread takes at a time
    std::atomic<int> next{first};
    std::vector<Figures> figures(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    const auto began = Clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int from; (from = next.fetch_add(kChunk)) <= last;)
                for (int day = from; day < std::min(from + kChunk, last + 1); ++day) dealDay(day, figures[static_cast<size_t>(t)]);
        });
    for (std::thread& th : pool) th.join();
    Figures all;
    for (const Figures& f : figures) all.add(f);

    std::printf("daily puzzles %s..%s: %ld days on %d thread%s, %.1f s\n", dateOf(first).c_str(), dateOf(last).c_str(),
                all.days, threads, threads == 1 ? "" : "s", millis(Clock::now() - began) / 1000);
    std::printf("dealt again: %ld days (%ld deals set aside); at the limit of %d deals: %ld\n", all.redealt, all.redeals,
                kMaxDeals, all.atLimit);
    std::printf("kept without a win found within %ld positions: %ld\n", kFairDealSearchStates, all.unproven);
    std::printf("slowest proof: %.2f ms (%s)\n", all.proof.ms, dateOf(all.proof.day).c_str());
    std::printf("worst start frame (the deal and the first %ld positions of its check): %.2f ms (%s)\n",
                kFairDealStatesPerFrame, all.start.ms, dateOf(all.start.day).c_str());
    std::printf("checks longer than a frame's slice: %ld days\n", all.spread);
    std::printf("digest of every deal: %016llx\n", static_cast<unsigned long long>(all.digest));
    return all.atLimit == 0 ? 0 : 1;
}
