#pragma once
// Finds a way to sort a board, from the balls' colours alone: used to check levels and, later,
// to give hints. Pure: it knows nothing of scenes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bowlful {

// A bowl's ball tags from bottom to top; index = bowl number.
using TagBoard = std::vector<std::vector<std::string>>;

struct SolverMove {
    int from;  // bowl number the top ball is lifted from
    int to;    // bowl number it is dropped onto
    friend bool operator==(const SolverMove&, const SolverMove&) = default;
};

struct SolverOptions {
    bool useBowl0 = false;   // the extra bowl may be used
    int capacity = 4;
    long maxStates = 2'000'000;  // search budget
};

// Moves that leave every bowl empty or holding `capacity` balls of one tag, or nothing when
// none is found within the budget. Every move obeys the drop rule: onto an empty bowl, or
// onto the same tag with room.
std::optional<std::vector<SolverMove>> solve(const TagBoard& board, SolverOptions options = {});

// True when every bowl is empty or full of one tag.
bool isSolved(const TagBoard& board, int capacity = 4);

}  // namespace bowlful
