#include "profile/Daily.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "core/Daily.h"
#include "platform/prefs.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"

namespace bowlful::daily {

using platform::PlayerPrefs;

namespace {

struct Request {
    Date date;
    std::string scene;
};
std::optional<Request> g_request;

}  // namespace

int maxDays() { return platform::dayNumber(platform::kLastDate) + 1; }

int dealKey(const Date& d) { return dealKeyOfDay(platform::dayNumber(d)); }

std::string sceneFor(const Date& d) { return "Level" + std::to_string(boardOfDay(platform::dayNumber(d))); }

std::string daysText(const std::map<int, bool>& days) {
    std::string s;
    for (const auto& [day, par] : days) {
        if (!s.empty()) s += ' ';
        s += platform::dateText(platform::dateOfDay(day));
        if (par) s += '*';
    }
    return s;
}

std::map<int, bool> parseDays(const std::string& text, std::string& bad) {
    std::map<int, bool> days;
    std::istringstream in(text);
    std::vector<std::string> dropped;
    for (std::string word; in >> word;) {
        const bool par = !word.empty() && word.back() == '*';
        if (par) word.pop_back();
        std::string error;
        if (const auto d = platform::parseDate(word, error))
            days[platform::dayNumber(*d)] = days[platform::dayNumber(*d)] || par;
        else
            dropped.push_back(word);
    }
    bad.clear();
    if (!dropped.empty()) bad = std::to_string(dropped.size()) + " entries that are no date, \"" + dropped.front() + "\" first";
    while (days.size() > static_cast<size_t>(kDaysKept)) days.erase(days.begin());
    return days;
}

Record stored() {
    Record r;
    r.won = storedIntWithin(keys::kDailyWon, 0, 0, maxDays());
    r.streak = storedIntWithin(keys::kDailyStreak, 0, 0, maxDays());
    r.best = storedIntWithin(keys::kDailyBestStreak, 0, 0, maxDays());
    if (r.best < r.streak) {
        reportStoredValue(keys::kDailyBestStreak, std::to_string(r.best), std::to_string(r.streak) + ", the current streak");
        r.best = r.streak;
    }
    const std::string last = PlayerPrefs::GetString(keys::kDailyLastWon, "");
    if (!last.empty()) {
        std::string error;
        if (const auto d = platform::parseDate(last, error))
            r.lastStreakDay = platform::dayNumber(*d);
        else
            reportStoredValue(keys::kDailyLastWon, "\"" + last + "\"", "no day (" + error + ")");
    }
    const std::string text = PlayerPrefs::GetString(keys::kDailyDays, "");
    std::string bad;
    r.days = parseDays(text, bad);
    if (!bad.empty()) reportStoredValue(keys::kDailyDays, "with " + bad, "without them");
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
        it->second = it->second || inPar;  // a later win in par still marks the day
        return w;
    }
    w.firstOfDay = true;
    r.won = std::min(r.won + 1, maxDays());
    r.days[day] = inPar;
    while (r.days.size() > static_cast<size_t>(kDaysKept)) r.days.erase(r.days.begin());
    if (day != now) return w;
    // On its own day: the streak goes on from the day before, starts anew after a gap, and
    // stays as it is for a day at or before its last (the clock was set back).
    if (r.lastStreakDay && day <= *r.lastStreakDay) return w;
    r.streak = r.lastStreakDay && *r.lastStreakDay == day - 1 && r.streak > 0 ? std::min(r.streak + 1, maxDays()) : 1;
    r.lastStreakDay = day;
    r.best = std::max(r.best, r.streak);
    w.streakCounted = true;
    return w;
}

int currentStreak(const Record& r, const Date& today) {
    if (!r.lastStreakDay) return 0;
    return *r.lastStreakDay >= platform::dayNumber(today) - 1 ? r.streak : 0;
}

bool breakStaleStreak(Record& r, const Date& today) {
    const int now = currentStreak(r, today);
    if (now == r.streak) return false;
    r.streak = now;
    return true;
}

DayState stateOf(const Record& r, const Date& d) {
    const auto it = r.days.find(platform::dayNumber(d));
    if (it == r.days.end()) return DayState::NotWon;
    return it->second ? DayState::WonInPar : DayState::Won;
}

bool playable(const Record& r, const Date& d, const Date& today) {
    const int day = platform::dayNumber(d), now = platform::dayNumber(today);
    return day == now || (day == now - 1 && stateOf(r, d) == DayState::NotWon);
}

void requestPlay(const Date& d) { g_request = Request{d, sceneFor(d)}; }

std::optional<Date> takeRequest(const std::string& scene) {
    std::optional<Request> r = std::move(g_request);
    g_request.reset();
    if (!r || r->scene != scene) return std::nullopt;
    return r->date;
}

}  // namespace bowlful::daily
