// A solve's text and its replay by the rules: what the server trusts of a daily win.

#include <gtest/gtest.h>

#include <string>

#include "core/MoveList.h"

namespace bowlful::testing {
namespace {

using moves::MoveList;

// Bowl 0 is the extra bowl (closed), bowls 1 and 2 hold two colours crossed, 3 is empty.
rules::Position crossed() {
    rules::Position p;
    p.bowls = {{}, {"0", "0", "0", "1"}, {"1", "1", "1", "0"}, {}};
    return p;
}

TEST(MoveList, TextGoesThereAndBackAndBadTextIsRefusedWithAReason) {
    std::string error;
    const auto list = moves::parse("1-3.2-1.+.12-0", error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->size(), 4u);
    EXPECT_TRUE((*list)[2].grantsExtraBowl);
    EXPECT_EQ((*list)[3].move, (rules::Move{12, 0}));
    EXPECT_EQ(moves::toText(*list), "1-3.2-1.+.12-0");
    EXPECT_TRUE(moves::parse("", error)->empty());
    for (const char* bad : {"1-", "-3", "1-3.", ".1-3", "1-3..2-1", "1_3", "1-100", "1-3 2-1", "1-3.+x", "0001-2"}) {
        error.clear();
        EXPECT_FALSE(moves::parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    std::string longest;
    for (std::size_t i = 0; i <= moves::kMaxSteps; ++i) longest += (i ? ".1-2" : "1-2");
    EXPECT_FALSE(moves::parse(longest, error));
}

TEST(MoveList, ReplayAcceptsOnlyLegalStepsThatEndSorted) {
    struct Case {
        const char* list;
        bool sorted;
        int refusedStep;
    } cases[] = {
        {"1-3.2-1.3-2", true, -1},   // the solve
        {"1-3.2-1", false, -1},      // every move legal, board not sorted
        {"2-1", false, 0},           // 0 onto 1: another colour
        {"1-3.1-2", false, 1},       // onto a full bowl
        {"3-1", false, 0},           // from an empty bowl
        {"1-0", false, 0},           // the extra bowl before it was granted
        {"+.1-0.2-1.0-2", true, -1}, // granted, then used
        {"+.+", false, 1},           // granted twice
        {"1-9", false, 0},           // no such bowl
        {"1-1", false, 0},           // onto itself
    };
    for (const Case& c : cases) {
        std::string error;
        const auto list = moves::parse(c.list, error);
        ASSERT_TRUE(list) << c.list << ": " << error;
        const auto r = moves::replay(crossed(), *list);
        EXPECT_EQ(r.sorted, c.sorted) << c.list << ": " << r.refusal;
        EXPECT_EQ(r.refusedStep, c.refusedStep) << c.list;
        EXPECT_EQ(r.refusal.empty(), c.sorted) << c.list;
    }
    std::string error;
    const auto r = moves::replay(crossed(), *moves::parse("+.1-0.2-1.0-2", error));
    EXPECT_EQ(r.moves, 3);
    EXPECT_TRUE(r.usedExtraBowl);
}

}  // namespace
}  // namespace bowlful::testing
