#pragma once
// The run's notes on the levels it dealt (a retry finds its deal and par here).

#include <cstddef>
#include <vector>

#include "core/Deal.h"

namespace bowlful {

// What this run has worked out about the levels it dealt: the final deal and, once the board
// knows it, the fewest moves from it and a way that takes them. A retry or a return to a
// level finds them here instead of working them out again. Keeps the last few levels.
struct LevelNotes {
    int level = 0;
    DealShape shape;
    DealPlan plan;
    int par = 0;                      // 0 until known
    std::vector<rules::Move> parWay;  // a way from the deal in par moves
};

class DealBook {
public:
    static constexpr std::size_t kLevelsKept = 8;

    // The notes on that level dealt on that shape, or nullptr.
    static const LevelNotes* find(int level, const DealShape& shape);
    static void addDeal(int level, const DealShape& shape, const DealPlan& plan);
    static void addPar(int level, const DealShape& shape, const std::vector<rules::Move>& way);
    // Deals whose check this run has run to the end (the runner and tests count them).
    static long dealsChecked();
    static void forget();
};

}  // namespace bowlful
