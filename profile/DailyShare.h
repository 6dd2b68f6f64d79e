#pragma once
// A daily win as the player shares it: a few short lines for a chat message that say how it
// went and nothing of the board (no colour, no move), so a friend who has not played yet can
// read it, and the day's link that deals them the same board.
//
//   Bowlful daily puzzle 2027-01-04
//   Moves 16 · Fewest 14
//   No hints · Extra bowl
//   Streak 5 🔥
//   🟩🟩🟩🟩🟩🟩🟩🟩🟩🟩
//   🟩🟩🟩🟩🟨🟨
//   https://bowlful.games/play/#daily=2027-01-04
//
// One mark per move: a green one for each of the fewest moves, a yellow one for each move
// beyond them, in rows of ten; a win in par ends its moves line with a star. The words are the
// player's language, the marks and the date the same everywhere.

#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace bowlful::daily {

// What a daily win's text tells.
struct Result {
    platform::Date date;
    int moves = 0;           // the moves on the board, those undone left out
    int par = 0;             // the fewest moves from the deal; 0 when not known
    int hints = 0;           // hints shown on the way
    bool extraBowl = false;  // the extra bowl was opened
    int streak = 0;          // the streak after the win; 0 when the win carried none (won late)
    friend bool operator==(const Result&, const Result&) = default;
};

// Marks beyond this many are counted after the last row ("+12"), so a long solve stays a
// message and not a page.
inline constexpr int kShareMarksShown = 60;
inline constexpr int kShareMarksPerRow = 10;

// The link that opens that day's puzzle on the page at `pageAddress` (anything after a "#"
// in it is dropped): "https://bowlful.games/play/#daily=2027-01-04".
std::string dayLink(std::string_view pageAddress, const platform::Date& day);

// The text to share, in the current language.
std::string shareText(const Result& result, std::string_view pageAddress);

}  // namespace bowlful::daily
