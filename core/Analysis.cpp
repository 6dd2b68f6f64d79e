/*
 * Keeps a plan of positions and moves for the board and spreads the searches behind it over calls
 * to step. The deal's search goes first, then that of the current position, then the rescue try
 * with the extra bowl open. A new deal or an off-plan change replaces pending work, and hint reads
 * the plan.
 */
#include "core/Analysis.h"

#include <algorithm>

namespace bowlful {

Analysis::Analysis(long statesPerPosition) : budget_(statesPerPosition) {}

void Analysis::dealt(const rules::Position& p) {
    now_ = p;
    planPositions_.clear();
    planMoves_.clear();
    planAt_ = -1;
    search_.reset();
    rescue_.reset();
    deadEnd_ = extraSaves_ = false;
    par_ = 0;
    parWay_.clear();
    parSearch_.emplace(p, budget_);
}

void Analysis::dealt(const rules::Position& p, const std::vector<rules::Move>& way) {
    dealt(p);
    // The call above queued a search for par, which the given way makes needless.
    parSearch_.reset();
    par_ = static_cast<int>(way.size());
    parWay_ = way;
    planFrom(p, way);
}

void Analysis::changed(const rules::Position& p) {
    now_ = p;
    deadEnd_ = extraSaves_ = false;
    rescue_.reset();
    search_.reset();
    // The old plan is kept while the player is off it, so undoing a stray move before a new plan
    // is found brings the hint back without a search.
    const auto on = std::find(planPositions_.begin(), planPositions_.end(), p);
    planAt_ = on == planPositions_.end() ? -1 : static_cast<int>(on - planPositions_.begin());
    if (planAt_ < 0) search_.emplace(p, budget_);
}

void Analysis::planFrom(const rules::Position& base, const std::vector<rules::Move>& moves) {
    planPositions_ = {base};
    for (const rules::Move& m : moves) planPositions_.push_back(rules::apply(planPositions_.back(), m));
    planMoves_ = moves;
    // The position may no longer be the base, so its place is looked up. Three moves give four
    // positions, and move i leads from position i to i + 1.
    const auto on = std::find(planPositions_.begin(), planPositions_.end(), now_);
    planAt_ = on == planPositions_.end() ? -1 : static_cast<int>(on - planPositions_.begin());
}

void Analysis::searched(const SolveResult& r) {
    if (r.outcome == SolveOutcome::Solved) {
        planFrom(now_, r.moves);
        return;
    }
    if (r.outcome == SolveOutcome::Unsolvable) {
        deadEnd_ = true;
        if (!now_.extraBowlOpen) {
            rules::Position open = now_;
            open.extraBowlOpen = true;
            rescue_.emplace(open, budget_);
        }
    }
    // Out of budget with no answer at all: no hint for this position.
}

bool Analysis::step(long states) {
    if (!thinking()) return true;
    if (parSearch_) {
        if (parSearch_->step(states)) {
            const SolveResult& r = parSearch_->result();
            const rules::Position deal = parSearch_->start();
            if (r.outcome == SolveOutcome::Solved) {
                par_ = static_cast<int>(r.moves.size());
                parWay_ = r.moves;
                // Without a pending search the position is still the deal, so one result serves
                // both par and the plan.
                if (planAt_ < 0 && !search_) planFrom(deal, r.moves);
            } else if (now_ == deal && !search_) {
                searched(r);
            }
            parSearch_.reset();
        }
        return false;
    }
    if (search_) {
        if (search_->step(states)) {
            // Copied, because the reset below destroys the search that holds the result.
            const SolveResult r = search_->result();
            search_.reset();
            searched(r);
        }
        return false;
    }
    if (rescue_) {
        if (rescue_->step(states)) {
            extraSaves_ = rescue_->result().outcome == SolveOutcome::Solved;
            rescue_.reset();
        }
    }
    return !thinking();
}

void Analysis::finish() {
    while (!step(budget_)) {
    }
}

std::optional<rules::Move> Analysis::hint() const {
    // The plan's last position is the win and has no move after it.
    if (planAt_ < 0 || planAt_ >= static_cast<int>(planMoves_.size())) return std::nullopt;
    return planMoves_[static_cast<size_t>(planAt_)];
}

}  // namespace bowlful
