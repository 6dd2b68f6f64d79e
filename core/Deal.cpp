/*
 * Draws a level's colours, lays them out as a position and lets a solver search judge it, a
 * limited number of states at a time. The constructor makes the first draw; step() then spends its
 * budget on the search and either settles the plan or draws again from the same stream. Until
 * done() holds, a redraw may still replace the plan's colours and position, while its order stays.
 */
#include "core/Deal.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/BoardState.h"

namespace bowlful {

FairDeal::FairDeal(int level, const DealShape& shape) : FairDeal(level, shape, kFairDealSearchStates) {}

FairDeal::FairDeal(int level, const DealShape& shape, long searchStates)
    : shape_(shape), stream_(level), searchStates_(searchStates) {
    plan_.order = rules::dealOrder(shape_.colours, shape_.fillSequence);
    draw();
}

FairDeal::~FairDeal() = default;
FairDeal::FairDeal(FairDeal&&) noexcept = default;
FairDeal& FairDeal::operator=(FairDeal&&) noexcept = default;

void FairDeal::draw() {
    const auto next = [this](int n) { return stream_.range(0, n); };
    std::vector<int> perColour(static_cast<size_t>(shape_.colours), 0);
    plan_.colours.clear();
    for (size_t i = 0; i < plan_.order.size(); ++i) {
        const int c = rules::drawColour(perColour, shape_.colours, next);
        perColour[static_cast<size_t>(c)] += 1;
        plan_.colours.push_back(c);
    }
    plan_.position = rules::dealtPosition(shape_.bowlCount, plan_.order, plan_.colours);
    ++deals_;
    // The 64th deal is taken without a search, so proven stays false and redeals ends at 63.
    if (deals_ == kMaxDeals) {
        check_.reset();
        done_ = true;
    } else {
        check_ = std::make_unique<AnySearch>(plan_.position, searchStates_);
    }
}

bool FairDeal::step(long states) {
    while (!done_ && states > 0) {
        const long before = check_->result().states;
        const bool decided = check_->step(states);
        examined_ += check_->result().states - before;
        // Every slice counts one position at least, so a slice always ends.
        states -= std::max(1L, check_->result().states - before);
        if (!decided) continue;
        // A search that ran out of positions also keeps the deal, with proven false.
        if (check_->result().outcome != SolveOutcome::Unsolvable) {
            plan_.proven = check_->result().outcome == SolveOutcome::Solved;
            check_.reset();
            done_ = true;
        } else {
            // The new deal's search goes on with whatever budget this call has left.
            ++plan_.redeals;
            draw();
        }
    }
    return done_;
}

DealPlan planDeal(int level, const DealShape& shape) {
    FairDeal deal(level, shape);
    deal.step(std::numeric_limits<long>::max());
    return deal.plan();
}

std::string dealFingerprint(const DealPlan& plan) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(positionHash(plan.position)));
    return std::string(hash) + " " + std::to_string(plan.redeals);
}

}  // namespace bowlful
