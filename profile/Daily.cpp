#include "profile/Daily.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/Daily.h"
#include "platform/prefs.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"

namespace bowlful::daily {

using platform::PlayerPrefs;

namespace {

// The marks after a day won in "dailyDays".
constexpr char kLateMark = '+';
constexpr char kInParMark = '*';

}  // namespace

// One more than the last day number, because day 0 counts as a day too.
int maxDays() { return platform::dayNumber(platform::kLastDate) + 1; }

int dealKey(const Date& d) { return dealKeyOfDay(platform::dayNumber(d)); }

std::string sceneFor(const Date& d) { return "Level" + std::to_string(boardOfDay(platform::dayNumber(d))); }

std::string daysText(const std::map<int, DayWon>& days) {
    std::string s;
    for (const auto& [day, how] : days) {
        if (!s.empty()) s += ' ';
        s += platform::dateText(platform::dateOfDay(day));
        if (how.late) s += kLateMark;
        if (how.inPar) s += kInParMark;
    }
    return s;
}

std::map<int, DayWon> parseDays(const std::string& text, std::string& bad) {
    std::map<int, DayWon> days;
    std::istringstream in(text);
    std::vector<std::string> dropped;
    for (std::string word; in >> word;) {
        DayWon how;
        std::string_view date = word;
        if (date.ends_with(kInParMark)) how.inPar = true, date.remove_suffix(1);
        if (date.ends_with(kLateMark)) how.late = true, date.remove_suffix(1);
        std::string error;
        if (const auto d = platform::parseDate(date, error)) {
            // Written twice: the better of the two (on its day over late, in par over not).
            DayWon& kept = days.try_emplace(platform::dayNumber(*d), how).first->second;
            kept = {kept.inPar || how.inPar, kept.late && how.late};
        } else {
            dropped.push_back(word);
        }
    }
    bad.clear();
    if (!dropped.empty()) bad = std::to_string(dropped.size()) + " entries that are no date, \"" + dropped.front() + "\" first";
    return days;
}

namespace {

// The streak as of the newest day won on its own day, from the days of the record: the days in
// a row before it won on their own day. The stored streak fills in what the days cannot say: a
// run that reaches past the oldest day kept, and the days an older game recorded without
// marking those won late (its stored streak, when it ends on the same day, is never longer
// than the run it counted).
void workOutStreak(Record& r, std::optional<int> storedLast, int storedStreak) {
    r.lastStreakDay.reset();
    r.streak = 0;
    auto newest = r.days.rbegin();
    while (newest != r.days.rend() && newest->second.late) ++newest;
    if (newest == r.days.rend()) return;
    r.lastStreakDay = newest->first;
    int run = 0;
    auto it = newest;
    while (it != r.days.rend() && !it->second.late && it->first == *r.lastStreakDay - run) ++run, ++it;
    const bool cut = it == r.days.rend() && r.days.size() >= static_cast<size_t>(kDaysKept);
    const bool storedEndsHere = storedLast == r.lastStreakDay && storedStreak >= 1;
    r.streak = !storedEndsHere ? run : cut ? storedStreak : std::min(storedStreak, run);
}

// The stored days won, none after tomorrow (a clock that was ahead, or an edited save: no such
// day has been played yet) and at most the newest kDaysKept.
std::map<int, DayWon> storedDays(int tomorrow, const std::string& tomorrowText) {
    std::string bad;
    std::map<int, DayWon> days = parseDays(PlayerPrefs::GetString(keys::kDailyDays, ""), bad);
    if (!bad.empty()) reportStoredValue(keys::kDailyDays, "with " + bad, "without them");
    if (const auto after = days.upper_bound(tomorrow); after != days.end()) {
        reportStoredValue(keys::kDailyDays,
                          "with " + std::to_string(std::distance(after, days.end())) + " days after " + tomorrowText +
                              ", " + platform::dateText(platform::dateOfDay(after->first)) + " first",
                          "without them");
        days.erase(after, days.end());
    }
    if (days.size() > static_cast<size_t>(kDaysKept)) {
        reportStoredValue(keys::kDailyDays, "with " + std::to_string(days.size()) + " days",
                          "the newest " + std::to_string(kDaysKept));
        days.erase(days.begin(), std::prev(days.end(), kDaysKept));
    }
    return days;
}

// The stored last day won on its own day; one after tomorrow reads as tomorrow.
std::optional<int> storedLastDay(int tomorrow, const std::string& tomorrowText) {
    const std::string text = PlayerPrefs::GetString(keys::kDailyLastWon, "");
    if (text.empty()) return std::nullopt;
    std::string error;
    const auto d = platform::parseDate(text, error);
    if (!d) {
        reportStoredValue(keys::kDailyLastWon, "\"" + text + "\"", "no day (" + error + ")");
        return std::nullopt;
    }
    if (platform::dayNumber(*d) <= tomorrow) return platform::dayNumber(*d);
    reportStoredValue(keys::kDailyLastWon, "\"" + text + "\"", "\"" + tomorrowText + "\", tomorrow");
    return tomorrow;
}

}  // namespace

Record stored() {
    const int tomorrow = platform::dayNumber(platform::Today::date()) + 1;
    const std::string tomorrowText = platform::dateText(platform::dateOfDay(tomorrow));
    Record r;
    r.days = storedDays(tomorrow, tomorrowText);
    r.won = storedIntWithin(keys::kDailyWon, 0, 0, maxDays());
    if (r.won < static_cast<int>(r.days.size())) {
        reportStoredValue(keys::kDailyWon, std::to_string(r.won), std::to_string(r.days.size()) + ", the days won");
        r.won = static_cast<int>(r.days.size());
    }

    // The streak's last day is the newest won on its own day: an older game marked no late
    // win, and every day it recorded after that one was won late.
    const std::optional<int> last = storedLastDay(tomorrow, tomorrowText);
    for (auto it = r.days.upper_bound(last.value_or(-1)); it != r.days.end(); ++it) it->second.late = true;
    const int streak = storedIntWithin(keys::kDailyStreak, 0, 0, maxDays());
    workOutStreak(r, last, streak);
    r.streak = std::min(r.streak, r.won);
    // A stored 0 is an older game's broken streak, not a fault.
    if (streak != r.streak && streak != 0)
        reportStoredValue(keys::kDailyStreak, std::to_string(streak), std::to_string(r.streak) + ", the streak of the days won");

    r.best = storedIntWithin(keys::kDailyBestStreak, 0, 0, maxDays());
    if (r.best < r.streak) {
        reportStoredValue(keys::kDailyBestStreak, std::to_string(r.best), std::to_string(r.streak) + ", the current streak");
        r.best = r.streak;
    } else if (r.best > r.won) {
        reportStoredValue(keys::kDailyBestStreak, std::to_string(r.best), std::to_string(r.won) + ", the days won");
        r.best = r.won;
    }
    return r;
}

void store(const Record& r) {
    PlayerPrefs::SetInt(keys::kDailyWon, r.won);
    PlayerPrefs::SetInt(keys::kDailyStreak, r.streak);
    PlayerPrefs::SetInt(keys::kDailyBestStreak, r.best);
    PlayerPrefs::SetString(keys::kDailyDays, daysText(r.days));
    PlayerPrefs::SetString(keys::kDailyLastWon,
                           r.lastStreakDay ? platform::dateText(platform::dateOfDay(*r.lastStreakDay)) : std::string());
}

Win recordWin(Record& r, const Date& played, const Date& today, bool inPar) {
    const int day = platform::dayNumber(played), now = platform::dayNumber(today);
    Win w;
    const auto it = r.days.find(day);
    if (it != r.days.end()) {
        it->second.inPar = it->second.inPar || inPar;  // a later win in par still marks the day
        return w;
    }
    w.firstOfDay = true;
    r.won = std::min(r.won + 1, maxDays());
    r.days[day] = {inPar, day != now};
    // The oldest days go, never the one just won.
    while (r.days.size() > static_cast<size_t>(kDaysKept) && r.days.begin()->first != day) r.days.erase(r.days.begin());
    if (day != now) return w;
    // On its own day: the streak goes on from the day before, starts anew after a gap, and
    // stays as it is for a day at or before its last (the clock was set back a day).
    if (r.lastStreakDay && day <= *r.lastStreakDay) return w;
    r.streak = r.lastStreakDay && *r.lastStreakDay == day - 1 && r.streak > 0 ? std::min(r.streak + 1, maxDays()) : 1;
    r.lastStreakDay = day;
    r.best = std::max(r.best, r.streak);
    w.streakCounted = true;
    return w;
}

int currentStreak(const Record& r, const Date& today) {
    if (!r.lastStreakDay) return 0;
    // Today may still be won, so yesterday is recent enough: last day 100 keeps the streak on day
    // 101 and shows 0 on day 102. A last day later than today, after the clock was set back, keeps
    // it too.
    return *r.lastStreakDay >= platform::dayNumber(today) - 1 ? r.streak : 0;
}

DayState stateOf(const Record& r, const Date& d) {
    const auto it = r.days.find(platform::dayNumber(d));
    if (it == r.days.end()) return DayState::NotWon;
    return it->second.inPar ? DayState::WonInPar : DayState::Won;
}

bool playable(const Record& r, const Date& d, const Date& today) {
    const int day = platform::dayNumber(d), now = platform::dayNumber(today);
    // Today can be replayed after a win, yesterday cannot; future and older days are refused.
    return day == now || (day == now - 1 && stateOf(r, d) == DayState::NotWon);
}

void play(const Date& d) { platform::loadScene(sceneFor(d), {.day = d}); }

std::optional<Date> dayAskedOf(const platform::Scene& scene) {
    const std::optional<Date>& day = scene.args().day;
    if (!day || sceneFor(*day) != scene.name()) return std::nullopt;
    return day;
}

// Until the daily results keep the solves: a text preference "dailySolve" + the date.
std::optional<std::string> solveOf(const std::string& isoDate) {
    std::string text = PlayerPrefs::GetString("dailySolve" + isoDate, "");
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace bowlful::daily
