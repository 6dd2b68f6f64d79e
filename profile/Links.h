#pragma once
// Links that deal a board: what a player shares or pastes, read from the page's address, the
// desktop's command line (a bowlful:// address from the menu entry's scheme too) and the
// runner's `open`. The forms, after a "#" of a whole address or alone:
//     #daily=2027-01-04            the daily puzzle of that day
//     #level=1234                  that level's board
//     #position=<position text>    a position (core/BoardState.h), URL-escaped: "%20" for a
//                                  blank, "%5E" for ^; plays on the board of its bowl count
//     #replay=<board>~<moves>      a solve played back: the board a daily date, a level number
//                                  or a position text, and its move list (core/MoveList.h):
//                                  #replay=2027-01-04~3-1.2-1.+.4-0
// A bowlful:// address carries the same forms after the scheme: bowlful://level=1234.
//
// Everything in a link comes from outside: bounded, checked, and refused with words a player
// can read, before anything plays.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar.h"
#include "platform/scene.h"

namespace bowlful::links {

enum class Kind { Daily, Level, Position, Replay };

struct Link {
    Kind kind = Kind::Level;
    // The board: a day of the daily puzzle, a level, or a position (for a replay, one of the three).
    std::optional<platform::Date> day;
    int level = 0;         // 0: none
    std::string position;  // "": none
    std::string moves;     // a replay's move list
    friend bool operator==(const Link&, const Link&) = default;
};

// Why a link is refused: catalogue words with their {} marks and what fills them.
struct Refusal {
    const char* words = "";
    std::vector<std::string> args;
    std::string text() const;  // in English, for logs and the runner
};

struct Parsed {
    std::optional<Link> link;
    Refusal refusal;  // when there is no link
};

// The longest link taken: the largest position and a long solve fit well inside.
inline constexpr std::size_t kMaxLinkLength = 8192;
// A position is proven winnable within this many positions of the solver, or refused.
inline constexpr long kPositionCheckStates = 5'000'000;

// Reads a link on the local day `today`: a day after today is not out yet; a position must be
// one a board takes (8 to 15 bowls, the board's colours four balls each) and proven winnable.
Parsed parse(std::string_view address, const platform::Date& today);

// The link's own text ("#level=1234"), escaped as a page address needs it.
std::string linkText(const Link& link);

// What opening a link does, worked out from the save without writing it.
struct Opening {
    std::string scene;
    platform::SceneArgs args;
    std::optional<int> levelInPlay;  // a level reached: it becomes the level in play, as the level menu makes it
    std::string what;                // "level 12", "level 500 as practice", ...
};
// - a day: today's, or yesterday's while not won, as the calendar plays it; any other past
//   day as a practice board of that day (a day pays once, on its day or the next);
// - a level up to the highest reached: that level, in play; a level beyond it: practice;
// - a position: a practice board from it;
// - a replay: a practice board that plays the moves back (the board checks them by the rules
//   first, on its own deal).
Opening plan(const Link& link);
// The level the opening puts in play, written (nothing for other links).
void putLevelInPlay(const Opening& opening);
// Opens it in the game: the level in play written, the scene loaded at the end of the frame.
void open(const Opening& opening);

// A link as a front end gets it (the page's address, the desktop's command line), read on
// today's date and opened; the refusal when it is refused, and then nothing is opened. Either
// way a line in the log says what came of it.
std::optional<Refusal> openAddress(std::string_view address);

// The board scene a position of `bowls` bowls plays on ("Level7" for 8 bowls ...), or "" for a
// count no board has; its colours are bowls - 3 (two bowls empty and the extra bowl).
std::string sceneForBowls(int bowls);

}  // namespace bowlful::links
