#pragma once
// The deal of a level, as colours, before any ball is placed: drawn from the game's random
// generator seeded with the level number, so a level deals the same board everywhere. The daily
// puzzle deals the same way from a key of its own, always below 1 (profile/Daily.h), where the
// "level" below reads "level or day's key".

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Generator.h"
#include "core/Rules.h"
#include "core/Solver.h"

namespace bowlful {

struct DealShape {
    int colours = 0;    // colours of the level, four balls each
    int bowlCount = 0;  // bowls 0..N
    std::vector<std::pair<int, int>> fillSequence;  // an uneven deal's (bowl, layer) order, or empty
    friend bool operator==(const DealShape&, const DealShape&) = default;
};

struct DealPlan {
    std::vector<rules::DealSlot> order;  // the balls in the order they are coloured
    std::vector<int> colours;            // colour of each, same order
    rules::Position position;            // what the deal leaves on the board
    int redeals = 0;                     // deals drawn and set aside as unwinnable
    bool proven = false;                 // the check found a win (not only ran out of positions)
};

// A level's deal, worked out a slice at a time so that no frame waits for it: the colours
// are drawn from the generator seeded with the level, and a deal that cannot be won without
// the extra bowl is set aside and the level dealt again from the same stream of draws, until
// one can (a level that could be won keeps its deal). The deal holds its own generator, so
// nothing else that draws random numbers, on this thread or another, changes a deal.
class FairDeal {
public:
    FairDeal(int level, const DealShape& shape);  // checks up to kFairDealSearchStates positions a deal
    // The same with another budget for each deal's check (tests: a check that runs out).
    FairDeal(int level, const DealShape& shape, long searchStates);
    ~FairDeal();
    FairDeal(FairDeal&&) noexcept;
    FairDeal& operator=(FairDeal&&) noexcept;

    // Examines up to `states` more positions of the check; true once the deal is final.
    bool step(long states);
    bool done() const { return done_; }
    // Positions the checks of this level's deals have examined so far.
    long examined() const { return examined_; }
    // The deal; final once done().
    const DealPlan& plan() const { return plan_; }

private:
    void draw();

    DealShape shape_;
    Xorshift128 stream_;
    DealPlan plan_;
    long searchStates_;
    std::unique_ptr<AnySearch> check_;  // the deal in hand, while its verdict is open
    int deals_ = 0;
    long examined_ = 0;
    bool done_ = false;
};

// The whole deal in one call.
DealPlan planDeal(int level, const DealShape& shape);

// A deal as the golden files pin it: its position's hash in hex and the deals set aside,
// "3fa2...09c1 0".
std::string dealFingerprint(const DealPlan& plan);

// The positions examined, at most, before a deal counts as winnable without a proof; a count
// and not a time, so every machine decides the same.
inline constexpr long kFairDealSearchStates = 5'000'000;
// A safety stop: a level is dealt at most this many times (none has come close).
inline constexpr int kMaxDeals = 64;
// Positions of the check a board examines per frame while it deals: about 4 ms on a desktop
// for the slowest deals' positions, so a board starts inside one frame and a rare long check
// goes on behind the bowls for a few frames more.
inline constexpr long kFairDealStatesPerFrame = 10'000;

}  // namespace bowlful
