// Every pinned deal deals as it did: the golden levels through the game's level routing, the
// daily puzzles of two years through the core, all on several threads at once, so a deal
// that leaned on anything shared would come out different on some thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/Daily.h"
#include "core/Deal.h"
#include "golden_deals.h"
#include "platform/calendar.h"
#include "profile/Daily.h"
#include "scenes/BoardScene.h"

namespace bowlful {
namespace {

std::string dealt(const golden::Deal& g) {
    if (g.kind == "level") {
        const int level = std::stoi(g.key);
        return dealFingerprint(planDeal(level, dealShapeForLevel(level)));
    }
    std::string error;
    const auto d = platform::parseDate(g.key, error);
    if (!d) return "no date: " + error;
    return dealFingerprint(daily::dealOfDay(platform::dayNumber(*d)));
}

TEST(GoldenDeals, EveryPinnedDealDealsTheSameOnEveryThread) {
    const std::vector<golden::Deal> deals = golden::readDeals();
    ASSERT_EQ(std::count_if(deals.begin(), deals.end(), [](const golden::Deal& g) { return g.kind == "daily"; }), 730)
        << "two years of daily puzzles";
    constexpr size_t kThreads = 4;
    std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(deals.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread from its own starting point, so the threads deal different boards at once.
            for (size_t i = 0; i < deals.size(); ++i) {
                const size_t at = (i + t * deals.size() / kThreads) % deals.size();
                got[t][at] = dealt(deals[at]);
            }
        });
    for (std::thread& th : threads) th.join();
    for (size_t t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < deals.size(); ++i)
            EXPECT_EQ(got[t][i], deals[i].fingerprint) << deals[i].kind << " " << deals[i].key << ", thread " << t;
}

TEST(GoldenDeals, TheBoardSceneADayPlaysDealsOnTheCoresShape) {
    std::string error;
    const int monday = platform::dayNumber(*platform::parseDate("2026-01-05", error));
    for (int day = monday; day < monday + 7; ++day) {
        const platform::Date d = platform::dateOfDay(day);
        EXPECT_EQ(dealShapeForScene(daily::sceneFor(d)), daily::dealShapeOfDay(day)) << platform::dateText(d);
        EXPECT_EQ(daily::dealKey(d), daily::dealKeyOfDay(day));
    }
}

}  // namespace
}  // namespace bowlful
