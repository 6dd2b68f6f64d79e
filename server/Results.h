#pragma once
// Daily results, proven by replay: a player sends the moves of a daily win (never a score);
// the server deals that day's board with the game's own core, replays every step by the rules
// and counts the result only when the board ends sorted. And how everyone did on a day: the
// players who won it, the share in par, the moves in a few bars and the asking player's place.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "core/Rules.h"
#include "server/Store.h"

namespace bowlful::server {

// "2027-01-04" as days since 1970-01-01, or nothing for text that is no such date.
std::optional<int> dayOfText(std::string_view text);
std::string textOfDay(int day);

// Days that take results, around the server's own date: the players' clocks run from two days
// behind it (their yesterday's puzzle, west of the server) to one ahead.
inline constexpr int kDaysBehind = 2, kDaysAhead = 1;
// Results one request may carry: a device sends what it won since its last sync, and the
// window holds four days.
inline constexpr std::size_t kMaxResultsPerSync = 8;
// A move list's text at most: kMaxSteps steps of two two-digit bowls each.
inline constexpr std::size_t kMaxMovesText = 16u << 10;

// The boards of days, dealt once per process: a deal and its par cost up to a second.
class DayBoards {
public:
    rules::Position deal(int day);
    // The solver's fewest moves without the extra bowl, by the board's own search for "Fewest".
    int par(int day);

private:
    struct Entry {
        std::optional<rules::Position> deal;
        std::optional<int> par;
    };
    std::mutex mutex_;
    std::map<int, Entry> days_;
};

// One result as a device sends it, checked. `reason` is empty when it was proven.
struct CheckedResult {
    std::string date;
    ResultRow row;         // filled when proven (but for the player and the time)
    std::string reason;    // why it is refused, in words
    std::string endText;   // the board at the end of an accepted replay, for the log
};
// `item` is one entry of the request's "results"; `today` the server's day.
CheckedResult checkResult(const Json& item, int today, DayBoards& boards);

// The answer to "how did everyone do on `day`", for `player`.
Json everyone(int day, const std::vector<ResultRow>& results, const std::string& player, DayBoards& boards);

}  // namespace bowlful::server
