#pragma once
// The deal of a level, as colours, before any ball is placed: drawn from the shared random
// generator seeded with the level number, so a level deals the same board everywhere.

#include <utility>
#include <vector>

#include "board/Rules.h"

namespace bowlful {

struct DealShape {
    int colours = 0;    // colours of the level, four balls each
    int bowlCount = 0;  // bowls 0..N
    std::vector<std::pair<int, int>> fillSequence;  // an uneven deal's (bowl, layer) order, or empty
};

struct DealPlan {
    std::vector<rules::DealSlot> order;  // the balls in the order they are coloured
    std::vector<int> colours;            // colour of each, same order
    rules::Position position;            // what the deal leaves on the board
    int redeals = 0;                     // deals drawn and set aside as unwinnable
};

// A deal that cannot be won without the extra bowl is set aside and the level dealt again
// from the same stream of draws, until one can: a level that could be won keeps its deal.
// Leaves the generator as it found it.
DealPlan planDeal(int level, const DealShape& shape);

// The positions examined, at most, before a deal counts as winnable without a proof; a count
// and not a time, so every machine decides the same.
inline constexpr long kFairDealSearchStates = 5'000'000;
// A safety stop: a level is dealt at most this many times (none has come close).
inline constexpr int kMaxDeals = 64;

}  // namespace bowlful
