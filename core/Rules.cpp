/*
 * Judges and plays moves on a position, and builds a starting position from a deal. Move checks go
 * through inPlay for the bowl numbers, then canDrop for the landing. For a deal, dealOrder lists
 * the slots and dealtPosition pairs them with colours by index. Nothing is kept between calls.
 */
#include "core/Rules.h"

#include <algorithm>

namespace bowlful::rules {

bool isBoardSorted(const Position& p) {
    return std::all_of(p.bowls.begin(), p.bowls.end(), [](const BowlTags& b) { return isBowlSorted(b); });
}

bool inPlay(const Position& p, int bowl) {
    if (bowl < 0 || bowl >= static_cast<int>(p.bowls.size())) return false;
    // Bowl 0 also counts while it still holds balls, even if extraBowlOpen is false.
    return bowl != 0 || p.extraBowlOpen || !p.bowls[0].empty();
}

bool isLegal(const Position& p, Move m) {
    // inPlay doubles as the range check, so it must pass before the bowls are indexed below.
    if (m.from == m.to || !inPlay(p, m.from) || !inPlay(p, m.to)) return false;
    const BowlTags& source = p.bowls[static_cast<size_t>(m.from)];
    return !source.empty() && canDrop(p.bowls[static_cast<size_t>(m.to)], source.back());
}

std::vector<Move> legalMoves(const Position& p) {
    std::vector<Move> moves;
    const int n = static_cast<int>(p.bowls.size());
    for (int from = 0; from < n; ++from)
        for (int to = 0; to < n; ++to)
            if (isLegal(p, {from, to})) moves.push_back({from, to});
    return moves;
}

// Checks nothing itself: the move must be legal, since back() on an empty bowl is undefined. The
// caller's position stays unchanged because p is a copy.
Position apply(Position p, Move m) {
    BowlTags& source = p.bowls[static_cast<size_t>(m.from)];
    p.bowls[static_cast<size_t>(m.to)].push_back(source.back());
    source.pop_back();
    return p;
}

std::vector<DealSlot> dealOrder(int colours, const std::vector<std::pair<int, int>>& fillSequence) {
    std::vector<DealSlot> order;
    if (!fillSequence.empty()) {
        for (auto [bowl, layer] : fillSequence) order.push_back({bowl, layer});
        return order;
    }
    // With 3 colours this gives bowls 1, 2, 3 at layer 0, then again at layer 1, 12 slots in all.
    for (int layer = 0; layer < kBowlCapacity; ++layer)
        for (int bowl = 1; bowl <= colours; ++bowl) order.push_back({bowl, layer});
    return order;
}

// At least one colour must have room, or the redraw never ends.
int drawColour(const std::vector<int>& ballsPerColour, int colours, const std::function<int(int)>& draw) {
    const auto full = [&](int c) { return ballsPerColour[static_cast<size_t>(c)] == kBowlCapacity; };
    int c = draw(colours);
    if (full(c)) {
        // Redraw until another colour with room comes up; the extra draws shape the deal.
        int d;
        do {
            d = draw(colours);
        } while (d == c || full(d));
        c = d;
    }
    return c;
}

Position dealtPosition(int bowlCount, const std::vector<DealSlot>& order, const std::vector<int>& colourOfSlot) {
    std::vector<std::vector<std::pair<int, Tag>>> layered(static_cast<size_t>(bowlCount));
    // Stops at the shorter list, so a partial deal works.
    for (size_t i = 0; i < order.size() && i < colourOfSlot.size(); ++i)
        layered[static_cast<size_t>(order[i].bowl)].push_back({order[i].layer, std::to_string(colourOfSlot[i])});
    Position p;
    for (auto& bowl : layered) {
        // A fill sequence may name layers in any order: 2, 0, 1 is stacked as 0, 1, 2.
        std::stable_sort(bowl.begin(), bowl.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        BowlTags tags;
        for (auto& [layer, tag] : bowl) tags.push_back(tag);
        p.bowls.push_back(std::move(tags));
    }
    return p;
}

}  // namespace bowlful::rules
