#include "board/Deal.h"

#include "board/Solver.h"
#include "platform/runtime.h"

namespace bowlful {

DealPlan planDeal(int level, const DealShape& shape) {
    const auto saved = platform::Random::state();
    platform::Random::initState(level);
    DealPlan plan;
    plan.order = rules::dealOrder(shape.colours, shape.fillSequence);
    const auto draw = [](int n) { return platform::Random::range(0, n); };
    for (int deal = 1;; ++deal) {
        std::vector<int> perColour(static_cast<size_t>(shape.colours), 0);
        plan.colours.clear();
        for (size_t i = 0; i < plan.order.size(); ++i) {
            const int c = rules::drawColour(perColour, shape.colours, draw);
            perColour[static_cast<size_t>(c)] += 1;
            plan.colours.push_back(c);
        }
        plan.position = rules::dealtPosition(shape.bowlCount, plan.order, plan.colours);
        if (deal == kMaxDeals) break;
        if (solveAny(plan.position, kFairDealSearchStates).outcome != SolveOutcome::Unsolvable) break;
        ++plan.redeals;
    }
    platform::Random::setState(saved);
    return plan;
}

}  // namespace bowlful
