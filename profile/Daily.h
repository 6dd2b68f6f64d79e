#pragma once
// The puzzle of the day: one board per calendar day, the same for every player on that day,
// and the record of the days won with its streak.
//
// - The deal: the level's deal keyed by dealKey(date) instead of a level
//   number. Levels are 1 and up; a date's key is -1 minus its day number, so no date ever
//   deals a level's board and the level sequence never moves.
// - The board: Monday the smallest of the week (Level8, six colours) and one board larger each
//   day to Sunday's largest (Level14, twelve colours), shown by that board scene in its daily
//   mode (no level advance, no level counters touched). Both are rules of core/Daily.h.
// - The streak: days in a row won on their own local day. A day won late (yesterday's, which
//   may still be played) counts as won but carries no streak. It is worked out from the days
//   won each time the record is read (the stored length only carries a streak longer than the
//   days kept), so a clock that was wrong for a while can neither break nor freeze it; it
//   breaks only once a whole day has passed unwon after its last day, and nothing is written
//   when it does.
// - The clock: a record holds no day after tomorrow. A day after that (a clock that was ahead,
//   an edited save) is dropped as the record is read, with a line in the log: it can neither
//   freeze the streak nor push the days before it out of the record.
// - The reward: a day pays once, on its first win, by the board's tiers; a win of a day won
//   already pays nothing.

#include <map>
#include <optional>
#include <string>

#include "platform/calendar.h"
#include "platform/scene.h"

namespace bowlful::daily {

using platform::Date;

// Days the record of days won keeps, the newest: a year and a day, about 4 KB of text. A
// streak longer than that goes on from its stored length.
inline constexpr int kDaysKept = 366;
// The largest count of days (won, or in a streak) the calendar can hold.
int maxDays();

int dealKey(const Date& d);
// The board scene that plays that day ("Level8" on a Monday ... "Level14" on a Sunday).
std::string sceneFor(const Date& d);

// A day won: in par or not, on its own day or late (yesterday's puzzle, won today).
struct DayWon {
    bool inPar = false;
    bool late = false;
    friend bool operator==(const DayWon&, const DayWon&) = default;
};

struct Record {
    int won = 0;
    int streak = 0;                    // the streak as of its last day
    int best = 0;
    std::optional<int> lastStreakDay;  // day number of the streak's last day: the newest won on its own day
    std::map<int, DayWon> days;        // day number -> how it was won
    friend bool operator==(const Record&, const Record&) = default;
};

// The record as stored, read on today's local date: each value under the store's rule for bad
// values, days after tomorrow dropped, and the streak worked out from the days won.
Record stored();
// Writes every key of the record (inside the caller's PrefGroup, one commit with the rest).
void store(const Record& r);

// "2026-12-22+ 2026-12-23 2026-12-24*": oldest first, "+" won late, "*" won in par ("+*" both).
std::string daysText(const std::map<int, DayWon>& days);
// The days of a stored text; bad entries are left out and said in `bad` (empty when none).
std::map<int, DayWon> parseDays(const std::string& text, std::string& bad);

struct Win {
    bool firstOfDay = false;     // the day was not won before: it pays
    bool streakCounted = false;  // won on its own day, the streak went on
};
// A win of `played` on the local day `today`, in par or not.
Win recordWin(Record& r, const Date& played, const Date& today, bool inPar);
// The streak as the player sees it today: 0 once a day has passed unwon after its last day.
int currentStreak(const Record& r, const Date& today);

enum class DayState { NotWon, Won, WonInPar };
DayState stateOf(const Record& r, const Date& d);
// Today's puzzle, and yesterday's while it is not won.
bool playable(const Record& r, const Date& d, const Date& today);

// Plays that day's puzzle: loads its board scene with the day (platform::SceneArgs), which
// the board reads as it wakes; a retry reloads the same day, and any other load plays none.
void play(const Date& d);
// The day a board of `scene` is asked to play by the load that made it: nullopt for a level,
// or for a day that scene does not play.
std::optional<Date> dayAskedOf(const platform::Scene& scene);

// The player's own solve of a day won, as a move list (core/MoveList.h); nothing for a day
// without one.
std::optional<std::string> solveOf(const std::string& isoDate);

}  // namespace bowlful::daily
