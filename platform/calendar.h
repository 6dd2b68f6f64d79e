#pragma once
// Dates on the player's calendar: the local date today, and the plain arithmetic of days,
// weekdays and months that a calendar screen and a puzzle of the day need. A date from
// outside (a command line, a script, a clock gone wrong) is checked here before the game
// sees it.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Date {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    friend auto operator<=>(const Date&, const Date&) = default;
};

// The dates the game takes: from the clock's own epoch to the last four-digit year.
inline constexpr Date kFirstDate{1970, 1, 1};
inline constexpr Date kLastDate{9999, 12, 31};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// True for a real date between kFirstDate and kLastDate.
bool isValidDate(const Date& d);
// Days since kFirstDate (0 for 1970-01-01); a valid date gives 0 .. dayNumber(kLastDate).
int dayNumber(const Date& d);
// The date of a day number, clamped into kFirstDate .. kLastDate.
Date dateOfDay(int dayNumber);
// 0 for Monday .. 6 for Sunday.
int weekday(const Date& d);
// "2026-12-24".
std::string dateText(const Date& d);
// A date written "YYYY-MM-DD"; nullopt and `error` says why otherwise.
std::optional<Date> parseDate(std::string_view text, std::string& error);

// The player's local date today: the system clock in its time zone, unless a test or the
// runner set the day (setToday). A clock outside the dates the game takes is logged and read
// as the nearest date it takes.
struct Today {
    static Date date();
    static void set(std::optional<Date> day);  // nullopt: back to the clock
};

}  // namespace platform
