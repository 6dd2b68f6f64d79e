/*
 * Draws a level's colours from a random stream seeded with the level number, and has a bounded
 * search judge each deal. The constructor makes the first draw; step() then spends a budget of
 * positions on the search and redraws from the same stream whenever a deal proves unsolvable.
 * Callers can spread step() over several calls or, as planDeal does, finish in one. Notes on
 * finished deals are kept for the run.
 */
#include "board/Deal.h"

#include <algorithm>
#include <limits>

namespace bowlful {

FairDeal::FairDeal(int level, const DealShape& shape) : FairDeal(level, shape, kFairDealSearchStates) {}

FairDeal::FairDeal(int level, const DealShape& shape, long searchStates) : shape_(shape), searchStates_(searchStates) {
    const auto saved = platform::Random::state();
    platform::Random::initState(level);
    stream_ = platform::Random::state();
    platform::Random::setState(saved);
    plan_.order = rules::dealOrder(shape_.colours, shape_.fillSequence);
    draw();
}

FairDeal::~FairDeal() = default;
FairDeal::FairDeal(FairDeal&&) noexcept = default;
FairDeal& FairDeal::operator=(FairDeal&&) noexcept = default;

void FairDeal::draw() {
    const auto saved = platform::Random::state();
    platform::Random::setState(stream_);
    const auto next = [](int n) { return platform::Random::range(0, n); };
    std::vector<int> perColour(static_cast<size_t>(shape_.colours), 0);
    plan_.colours.clear();
    for (size_t i = 0; i < plan_.order.size(); ++i) {
        const int c = rules::drawColour(perColour, shape_.colours, next);
        perColour[static_cast<size_t>(c)] += 1;
        plan_.colours.push_back(c);
    }
    // The stream's place is kept so that a redeal takes the next draws; starting from the seed
    // again would repeat the rejected deal.
    stream_ = platform::Random::state();
    platform::Random::setState(saved);
    plan_.position = rules::dealtPosition(shape_.bowlCount, plan_.order, plan_.colours);
    ++deals_;
    // The last deal allowed is accepted without a search, which guarantees that redealing ends.
    if (deals_ == kMaxDeals) {
        check_.reset();
        done_ = true;
    } else {
        check_ = std::make_unique<AnySearch>(plan_.position, searchStates_);
    }
}

bool FairDeal::step(long states) {
    while (!done_ && states > 0) {
        // The search's count is a running total, so the difference is what this slice used. With a
        // budget of 1000, a deal rejected after 300 positions leaves 700 for the next one.
        const long before = check_->result().states;
        const bool decided = check_->step(states);
        examined_ += check_->result().states - before;
        // Every slice counts one position at least, so a slice always ends.
        states -= std::max(1L, check_->result().states - before);
        if (!decided) continue;
        // A search that gives up undecided also accepts the deal; only a solved one marks it
        // proven.
        if (check_->result().outcome != SolveOutcome::Unsolvable) {
            plan_.proven = check_->result().outcome == SolveOutcome::Solved;
            check_.reset();
            done_ = true;
        } else {
            ++plan_.redeals;
            draw();
        }
    }
    return done_;
}

namespace {

struct Book {
    std::vector<LevelNotes> levels;  // newest last
    long checked = 0;
};

Book& book() {
    static Book b;
    return b;
}

LevelNotes* findNotes(int level, const DealShape& shape) {
    for (LevelNotes& n : book().levels)
        if (n.level == level && n.shape == shape) return &n;
    return nullptr;
}

}  // namespace

const LevelNotes* DealBook::find(int level, const DealShape& shape) { return findNotes(level, shape); }

void DealBook::addDeal(int level, const DealShape& shape, const DealPlan& plan) {
    Book& b = book();
    ++b.checked;
    if (findNotes(level, shape)) return;
    // Newest entries go at the back, so the front one is the oldest and makes room.
    if (b.levels.size() == kLevelsKept) b.levels.erase(b.levels.begin());
    b.levels.push_back({level, shape, plan, 0, {}});
}

void DealBook::addPar(int level, const DealShape& shape, const std::vector<rules::Move>& way) {
    if (LevelNotes* n = findNotes(level, shape)) {
        n->par = static_cast<int>(way.size());
        n->parWay = way;
    }
}

long DealBook::dealsChecked() { return book().checked; }

void DealBook::forget() { book() = Book{}; }

DealPlan planDeal(int level, const DealShape& shape) {
    FairDeal deal(level, shape);
    deal.step(std::numeric_limits<long>::max());
    return deal.plan();
}

}  // namespace bowlful
