#pragma once
// The board's position as a value: the balls of every bowl by colour, the ball the player has
// lifted, and the positions before each move, for undo. A tap asks the rules what it does
// here; the board then lays its ball objects out to match. Nothing in here knows of scenes or
// physics.
//
// The text form, which a player can paste back with the runner's `position` command: the
// bowls in bowl-number order from bowl 0 (the extra bowl), separated by "/", each bowl's balls
// from the bottom up as colour numbers separated by spaces, "-" for an empty bowl; a leading
// "+" on bowl 0 when the extra bowl is open, a "^" after the bowl whose top ball is lifted:
//     +- / 0 1 0 1^ / 1 0 1 0 / -

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rules.h"

namespace bowlful {

struct BoardState {
    rules::Position position;
    std::optional<int> lifted;  // the bowl whose top ball hovers over it

    // One accepted drop and the position it was made from.
    struct Step {
        rules::Move move;
        rules::Position before;
        friend bool operator==(const Step&, const Step&) = default;
    };
    std::vector<Step> history;  // oldest first

    // What a tap on a bowl did.
    enum class Tap {
        Nothing,  // nothing lifted and the bowl is empty
        Lifted,   // its top ball rose
        PutBack,  // the lifted ball went back into its own bowl
        Dropped,  // the lifted ball landed on the bowl (recorded)
        Refused,  // the bowl does not take the lifted ball: that falls back, this bowl's top rises
    };
    Tap tap(int bowl);
    // Takes the newest move back: its position returns (the extra bowl stays as granted), a
    // lifted ball is put down first. The move taken back, or nothing when none is recorded.
    std::optional<rules::Move> undo();
    // A fresh position, as a deal leaves it: nothing lifted, nothing to take back.
    void start(rules::Position p);

    // The top ball of a bowl (the lifted one while it hovers).
    const rules::Tag& top(int bowl) const { return position.bowls[static_cast<size_t>(bowl)].back(); }

    friend bool operator==(const BoardState&, const BoardState&) = default;
};

// The text form of a position, with the lifted ball marked.
std::string describePosition(const rules::Position& p, std::optional<int> lifted = std::nullopt);

// A short fingerprint of a position: FNV-1a (64 bits) of its text form. Pins deals in the
// golden files, where a whole position per line would bury a change.
std::uint64_t positionHash(const rules::Position& p);

// A position read from its text form for a board of `bowlCount` bowls (0 .. bowlCount - 1)
// whose level deals `colours` colours, four balls each: every colour 0 .. colours - 1 must be
// on exactly four balls. On bad text `error` says what is wrong and `state` is empty.
struct ParsedPosition {
    std::optional<BoardState> state;
    std::string error;
};
ParsedPosition parsePosition(std::string_view text, int bowlCount, int colours);

}  // namespace bowlful
