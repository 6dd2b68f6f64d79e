/*
 * Turns dates into a running day number and back, writes and parses them as text, and says which
 * day it is today. Both conversions rest on a year that starts in March and on a 400-year cycle,
 * so they must change together. Parsed text and the clock's date have to pass isValidDate, while a
 * day given to Today::set is returned as it stands until nullopt clears it.
 */
#include "platform/calendar.h"

#include <charconv>
#include <ctime>

#include "platform/runtime.h"
#include "platform/scene.h"

namespace platform {

namespace {

std::optional<Date> g_today;  // set by a test or the runner; the clock's date otherwise

// Days from 0000-03-01 to the date, counting the year from March so that February's leap
// day falls at the end of a year (the usual civil-calendar arithmetic).
long long daysFromCivil(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before.
    y -= m <= 2;
    const long long era = y / 400;
    const long long yoe = y - era * 400;
    // With March as month 0, the fraction yields the days before each month: 0 for March, 31 for
    // April, 61 for May.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

const long long kEpoch = daysFromCivil(1970, 1, 1);

}  // namespace

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

bool isValidDate(const Date& d) {
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) return false;
    return d >= kFirstDate && d <= kLastDate;
}

int dayNumber(const Date& d) { return static_cast<int>(daysFromCivil(d.year, d.month, d.day) - kEpoch); }

Date dateOfDay(int n) {
    const int last = dayNumber(kLastDate);
    // Clamping keeps z positive, which the truncating divisions below rely on.
    n = n < 0 ? 0 : n > last ? last : n;
    // The inverse of daysFromCivil.
    const long long z = n + kEpoch;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next: doe 1460 gives (1460 - 1) / 365 = 3, still year 3.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    return {year, month, day};
}

// 1970-01-01 was a Thursday.
int weekday(const Date& d) { return (dayNumber(d) + 3) % 7; }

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
        // from_chars alone would accept a minus sign, hence the digit check first; at most four
        // digits fit an int.
        std::from_chars(text.data() + at, text.data() + at + len, out);
        return true;
    };
    Date d;
    // The length test comes first, so the indexing after it stays inside text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !field(0, 4, d.year) || !field(5, 2, d.month) ||
        !field(8, 2, d.day)) {
        error = "a date is written YYYY-MM-DD, e.g. 2026-12-24";
        return std::nullopt;
    }
    // Tested apart from the range so that each failure has its own message: 2023-02-29 stops here,
    // 1969-12-31 at the next check.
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
