#pragma once
// A solve as text: what a daily win sends for the server to replay, what the game keeps of the
// player's own solve, and what a replay link carries. The steps in order, joined by ".": a move
// as "from-to" bowl numbers, "+" where the extra bowl was granted:
//     3-1.2-1.+.4-0
// Undone moves are not in it (a list is the moves that led to the end, as the board's history
// holds them). Replaying asks the rules at every step, so a list that cheats fails where it does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rules.h"

namespace bowlful::moves {

struct Step {
    bool grantsExtraBowl = false;  // "+": the extra bowl opens here; `move` is unused
    rules::Move move{0, 0};
    friend bool operator==(const Step&, const Step&) = default;
};
using MoveList = std::vector<Step>;

// Far more than any board needs (the largest solve takes under 200), few enough that a list
// from outside is cheap to replay.
inline constexpr std::size_t kMaxSteps = 2000;
inline constexpr int kMaxBowl = 99;

std::string toText(const MoveList& list);
// The list, or nothing with `error` saying why: an unknown character, a bowl past kMaxBowl,
// an empty step, more than kMaxSteps steps.
std::optional<MoveList> parse(std::string_view text, std::string& error);

struct Replayed {
    rules::Position end;          // where the list left the board (at the refused step, if one)
    int moves = 0;                // moves made (a grant is not a move)
    bool usedExtraBowl = false;
    bool sorted = false;          // every step legal and the board sorted at the end
    int refusedStep = -1;         // the first step the rules refuse; -1: none
    std::string refusal;          // why, in words for a log or an error reply
};
// Plays `list` from `start` by the rules, stopping at the first step they refuse (a drop onto
// another colour or a full bowl, a bowl out of range, a move from an empty bowl, the extra
// bowl used before it was granted or granted twice).
Replayed replay(rules::Position start, const MoveList& list);

}  // namespace bowlful::moves
