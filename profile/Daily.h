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
//   may still be played) counts as won but carries no streak. A win on a day at or before the
//   streak's last day (a clock set back) neither breaks nor lengthens it; the streak breaks
//   only once a whole day has passed unwon after its last day.
// - The reward: a day pays once, on its first win, by the board's tiers; a win of a day won
//   already pays nothing.

#include <map>
#include <optional>
#include <string>

#include "platform/calendar.h"

namespace bowlful::daily {

using platform::Date;

// Days the record of days won keeps, the newest: a year and a day, about 4 KB of text.
inline constexpr int kDaysKept = 366;
// The largest count of days (won, or in a streak) the calendar can hold.
int maxDays();

int dealKey(const Date& d);
// The board scene that plays that day ("Level8" on a Monday ... "Level14" on a Sunday).
std::string sceneFor(const Date& d);

struct Record {
    int won = 0;
    int streak = 0;
    int best = 0;
    std::optional<int> lastStreakDay;  // day number of the streak's last day
    std::map<int, bool> days;          // day number won -> won in par
    friend bool operator==(const Record&, const Record&) = default;
};

// The record as stored, each value read under the store's rule for bad values.
Record stored();
// Writes every key of the record (inside the caller's PrefGroup, one commit with the rest).
void store(const Record& r);

std::string daysText(const std::map<int, bool>& days);
// The days of a stored text; bad entries are left out and said in `bad` (empty when none).
std::map<int, bool> parseDays(const std::string& text, std::string& bad);

struct Win {
    bool firstOfDay = false;     // the day was not won before: it pays
    bool streakCounted = false;  // won on its own day, the streak went on
};
// A win of `played` on the local day `today`, in par or not.
Win recordWin(Record& r, const Date& played, const Date& today, bool inPar);
// The streak as the player sees it today: 0 once a day has passed unwon after its last day.
int currentStreak(const Record& r, const Date& today);
// The stored streak set to 0 when currentStreak says it broke; true when it changed.
bool breakStaleStreak(Record& r, const Date& today);

enum class DayState { NotWon, Won, WonInPar };
DayState stateOf(const Record& r, const Date& d);
// Today's puzzle, and yesterday's while it is not won.
bool playable(const Record& r, const Date& d, const Date& today);

// The daily puzzle a scene about to load plays: set before the load, taken by the board of
// that scene when it wakes; any other board that wakes first forgets it.
void requestPlay(const Date& d);
std::optional<Date> takeRequest(const std::string& scene);

}  // namespace bowlful::daily
