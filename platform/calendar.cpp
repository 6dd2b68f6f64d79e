/*
 * Converts between year-month-day dates, day numbers and text with the chrono calendar types, and
 * supplies the current day. Day arithmetic goes through civil() into sys_days and does no checking
 * of its own; isValidDate and parseDate do that for dates from outside. Today::date() prefers the
 * day held in g_today and otherwise reads the local clock, replacing a reading outside the
 * accepted range with one of its ends.
 */
#include "platform/calendar.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/runtime.h"
#include "platform/scene.h"

namespace platform {

namespace {

namespace chr = std::chrono;

std::optional<Date> g_today;  // set by a test or the runner; the clock's date otherwise

chr::year_month_day civil(const Date& d) {
    return {chr::year{d.year}, chr::month{static_cast<unsigned>(d.month)}, chr::day{static_cast<unsigned>(d.day)}};
}

}  // namespace

bool isLeapYear(int y) { return chr::year{y}.is_leap(); }

int daysInMonth(int y, int m) {
    // With 0 days in a month out of range, no day number can fit it. February gives 29 for 2028
    // and 28 for 2027.
    if (m < 1 || m > 12) return 0;
    return static_cast<int>(unsigned{(chr::year{y} / chr::month{static_cast<unsigned>(m)} / chr::last).day()});
}

bool isValidDate(const Date& d) {
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) return false;
    return d >= kFirstDate && d <= kLastDate;
}

// The clock's epoch is the calendar's first day, so a day number is a count of sys_days.
int dayNumber(const Date& d) { return static_cast<int>(chr::sys_days{civil(d)}.time_since_epoch().count()); }

Date dateOfDay(int n) {
    const int last = dayNumber(kLastDate);
    // Clamped before the conversion: -5 gives 1970-01-01, and anything past the last day number
    // gives 9999-12-31.
    n = n < 0 ? 0 : n > last ? last : n;
    const chr::year_month_day ymd{chr::sys_days{chr::days{n}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(unsigned{ymd.month()}), static_cast<int>(unsigned{ymd.day()})};
}

// The ISO week counts Monday 1 .. Sunday 7.
int weekday(const Date& d) { return static_cast<int>(chr::weekday{chr::sys_days{civil(d)}}.iso_encoding()) - 1; }

std::string dateText(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::optional<Date> parseDate(std::string_view text, std::string& error) {
    const auto field = [&](size_t at, size_t len, int& out) {
        if (at + len > text.size()) return false;
        for (size_t i = at; i < at + len; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        // from_chars alone would accept a minus sign or stop early at a letter, hence the digit
        // check first. Its result can be ignored, since four digits at most fit an int.
        std::from_chars(text.data() + at, text.data() + at + len, out);
        return true;
    };
    Date d;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !field(0, 4, d.year) || !field(5, 2, d.month) ||
        !field(8, 2, d.day)) {
        error = "a date is written YYYY-MM-DD, e.g. 2026-12-24";
        return std::nullopt;
    }
    // Tested before the range so the message fits: 2026-02-30 stops here, while 1969-12-31 is a
    // real day and gets the range message below.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) {
        error = "there is no day " + std::string(text) + " in the calendar";
        return std::nullopt;
    }
    if (!isValidDate(d)) {
        error = "the date must lie from " + dateText(kFirstDate) + " to " + dateText(kLastDate);
        return std::nullopt;
    }
    return d;
}

Date Today::date() {
    if (g_today) return *g_today;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    const bool read = localtime_r(&now, &local) != nullptr;
    Date d{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    // After a failed read d holds no real date, so read is tested first, and the fallback is then
    // kFirstDate.
    if (read && isValidDate(d)) return d;
    const Date fallback = read && d > kLastDate ? kLastDate : kFirstDate;
    // Once a scene: the clock is read every frame by the calendar's button.
    if (firstInScene("clock out of the calendar"))
            Log::write("The clock's date " + (read ? dateText(d) : std::string("cannot be read")) +
                   " is outside the calendar the game keeps; today is taken as " + dateText(fallback));
    return fallback;
}

void Today::set(std::optional<Date> day) { g_today = day; }

}  // namespace platform
