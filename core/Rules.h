#pragma once
// The puzzle itself, apart from scenes and physics. A position is the bowls' balls by colour;
// a move lifts the top ball of one bowl and drops it on another. The board script, the
// solver, hints, the runner and the tests all ask these rules; nothing else restates them.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bowlful::rules {

inline constexpr int kBowlCapacity = 4;  // balls a bowl holds

// A ball's colour as the board writes it on the ball: the colour index in decimal ("0", "7").
using Tag = std::string;
// One bowl's balls from the bottom up.
using BowlTags = std::vector<Tag>;

struct Move {
    int from;  // bowl number the top ball is lifted from
    int to;    // bowl number it is dropped on
    friend bool operator==(const Move&, const Move&) = default;
};

struct Position {
    std::vector<BowlTags> bowls;  // index = bowl number; bowl 0 is the extra bowl
    bool extraBowlOpen = false;   // bowl 0 takes balls only once it has been granted
    friend bool operator==(const Position&, const Position&) = default;
};

// The drop rule, for any bowl that knows its size and top ball (the solver's packed bowls
// too): a ball lands on an empty bowl, or on a ball of its own colour in a bowl of at most
// three balls.
template <class Bowl, class Colour>
bool canDrop(const Bowl& target, const Colour& ball) {
    return target.empty() || (target.back() == ball && static_cast<int>(target.size()) < kBowlCapacity);
}

// A bowl is sorted when it is empty or holds four balls of one colour.
template <class Bowl>
bool isBowlSorted(const Bowl& bowl) {
    if (bowl.empty()) return true;
    if (static_cast<int>(bowl.size()) != kBowlCapacity) return false;
    for (const auto& ball : bowl)
        if (!(ball == *bowl.begin())) return false;
    return true;
}

// The level is won when every bowl is sorted.
bool isBoardSorted(const Position& p);

// Bowl k takes part in play: every bowl but the extra one, and that one once granted.
bool inPlay(const Position& p, int bowl);

bool isLegal(const Position& p, Move m);
std::vector<Move> legalMoves(const Position& p);
// The position after a legal move.
Position apply(Position p, Move m);

// --- the deal ---

// Which ball the deal colours next: bowl number and layer (0 is the floor).
struct DealSlot {
    int bowl;
    int layer;
};

// Layer by layer over bowls 1..colours, unless a board deals its own uneven sequence.
std::vector<DealSlot> dealOrder(int colours, const std::vector<std::pair<int, int>>& fillSequence);

// The colour of the next ball: a uniform draw; a colour that already has four balls is drawn
// again until another colour with room comes up. `draw(n)` gives a uniform integer in [0, n).
int drawColour(const std::vector<int>& ballsPerColour, int colours, const std::function<int(int)>& draw);

// The position a deal of `colours` colours on `bowlCount` bowls leaves, each slot taking the
// colour at the same place in `colourOfSlot`.
Position dealtPosition(int bowlCount, const std::vector<DealSlot>& order, const std::vector<int>& colourOfSlot);

}  // namespace bowlful::rules
