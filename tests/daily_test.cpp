// The puzzle of the day: its calendar arithmetic, its deals (fair, and apart from the
// levels'), the streak's rule over a table of cases, the record as stored, and the board and
// calendar screen played as a player plays them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "core/BoardState.h"
#include "core/Deal.h"
#include "core/Solver.h"
#include "platform/calendar.h"
#include "platform/harness.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/save_file.h"
#include "platform/storage_faults.h"
#include "platform/focus.h"
#include "profile/Daily.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "profile/SaveKeys.h"
#include "support/runner_fixture.h"
#include "scenes/BoardScene.h"
#include "kill_loop.h"
#include "temp_dir.h"

namespace bowlful {
namespace {

using platform::Date;
using platform::PlayerPrefs;

// Reads a date the test itself wrote. A bad text is reported with the parser's reason and the test
// goes on with a default Date. An ASSERT could not stand here, since gtest's fatal checks need a
// function that returns void.
Date day(const char* text) {
    std::string error;
    const auto d = platform::parseDate(text, error);
    EXPECT_TRUE(d) << text << ": " << error;
    return d.value_or(Date{});
}

// Steps through the day number, so months, leap days and year ends carry without any work here:
// 2026-12-21 plus 11 is 2027-01-01. dateOfDay clamps, so a step past either end of the calendar
// gives its first or last day and not an error.
Date plusDays(const Date& d, int n) { return platform::dateOfDay(platform::dayNumber(d) + n); }

// --- the calendar -------------------------------------------------------------------------

TEST(Calendar, DayNumbersAndWeekdaysOfKnownDates) {
    struct Case {
        const char* date;
        int dayNumber;
        int weekday;  // 0 Monday
    };
    // Day 0 is a Thursday, which is weekday 3, so each weekday can be checked by hand as (day
    // number + 3) modulo 7: 11016 + 3 = 11019, which leaves 1, a Tuesday. For 2000-02-29 the
    // number itself is 10957 days to the start of 2000, plus 31, plus 28.
    const Case cases[] = {
        {"1970-01-01", 0, 3},         // a Thursday
        {"2000-02-29", 11016, 1},     // a leap day of a century year, a Tuesday
        {"2026-12-24", 20811, 3},     // a Thursday
        {"2100-03-01", 47541, 0},     // after a century year with no leap day, a Monday
        {"9999-12-31", 2932896, 4},   // the last day, a Friday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const Date d = day(c.date);
        // The three checks go round the whole way: text to date, date to number and weekday, and
        // date back to the same text, leading zeros included.
        EXPECT_EQ(platform::dayNumber(d), c.dayNumber);
        EXPECT_EQ(platform::weekday(d), c.weekday);
        EXPECT_EQ(platform::dateText(d), c.date);
    }
    // Every day of the calendar reads back as itself, one day after the day before.
    Date previous = platform::kFirstDate;
    // Starts at 1 because day 0 is kFirstDate, already held in previous. The loop covers nearly
    // three million days, so its checks are ASSERTs: the first wrong day ends the test instead of
    // printing a failure for each day after it.
    for (int n = 1; n <= platform::dayNumber(platform::kLastDate); ++n) {
        const Date d = platform::dateOfDay(n);
        ASSERT_TRUE(platform::isValidDate(d)) << n;
        ASSERT_EQ(platform::dayNumber(d), n);
        // Dates must also compare in calendar order, not just convert correctly, since each one is
        // set against the day before it.
        ASSERT_LT(previous, d);
        previous = d;
    }
    EXPECT_EQ(previous, platform::kLastDate);
    EXPECT_EQ(platform::dateOfDay(-5), platform::kFirstDate) << "clamped, never outside";
    // 1 << 30 is about 1.07 billion, far past the last day number 2932896 and still within an int,
    // so this tries the clamp at the upper end without overflowing the argument.
    EXPECT_EQ(platform::dateOfDay(1 << 30), platform::kLastDate);
}

TEST(Calendar, ADateFromOutsideIsCheckedWithWhatIsWrong) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The shape of the text is judged before the calendar is. "-026-12-24" has the right length
    // and would pass a lenient number reader, yet it is refused for its sign; "10000-01-01" fails
    // by its length, not by its year. 1969-12-31 is a real day in the right shape, so it gets the
    // third message, the one about the range.
    const Case cases[] = {
        {"2026-2-1", "a date is written YYYY-MM-DD, e.g. 2026-12-24"},
        {"2026/12/24", "a date is written YYYY-MM-DD, e.g. 2026-12-24"},
        {"2026-12-2x", "a date is written YYYY-MM-DD, e.g. 2026-12-24"},
        {"-026-12-24", "a date is written YYYY-MM-DD, e.g. 2026-12-24"},
        {"", "a date is written YYYY-MM-DD, e.g. 2026-12-24"},
        {"2026-02-29", "there is no day 2026-02-29 in the calendar"},
        {"2100-02-29", "there is no day 2100-02-29 in the calendar"},  // a century year, not a leap year
        {"2026-13-01", "there is no day 2026-13-01 in the calendar"},
        {"2026-04-31", "there is no day 2026-04-31 in the calendar"},
        {"1969-12-31", "the date must lie from 1970-01-01 to 9999-12-31"},
        {"10000-01-01", "a date is written YYYY-MM-DD, e.g. 2026-12-24"},
    };
    for (const Case& c : cases) {
        // Declared afresh for each case, so a message left by the case before cannot stand in for
        // one that parseDate failed to write.
        std::string error;
        EXPECT_FALSE(platform::parseDate(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Calendar, TodayIsTheClocksDateUnlessSetAndANewHostForgetsTheSetting) {
    platform::Harness h;
    // Read before anything is set, so this is the date a host starts with, and the value the
    // second host below must come back to.
    const Date clock = platform::Today::date();
    EXPECT_TRUE(platform::isValidDate(clock));
    platform::Today::set(day("2031-05-06"));
    EXPECT_EQ(platform::Today::date(), day("2031-05-06"));
    {
        // Made while the first host still exists and its setting is in force: making a host is
        // what has to drop the date, not the end of the old one.
        platform::Harness next;
        EXPECT_EQ(platform::Today::date(), clock);
    }
}

// --- the deals ----------------------------------------------------------------------------

// A plain breadth-first search over the rules, without the extra bowl: true when some
// sequence of moves sorts the board.
// Two positions whose bowls hold the same stacks in another order are one: a byte a ball,
// the stacks sorted.
std::string keyOf(const rules::Position& p) {
    // Builds one string for each bowl, in the order the bowl lists its balls, then sorts the
    // strings so that the bowls' own order drops out. Tags are texts holding numbers, and each
    // becomes one letter: a bowl of "0" and "2" turns into "ac". A tag that is no number would
    // make std::stoi throw.
    std::vector<std::string> stacks;
    for (const rules::BowlTags& bowl : p.bowls) {
        std::string stack;
        for (const rules::Tag& t : bowl) stack += static_cast<char>('a' + std::stoi(t));
        stacks.push_back(std::move(stack));
    }
    std::sort(stacks.begin(), stacks.end());
    std::string key;
    // The slash ends each stack and keeps the boundaries in the key: stacks "ab" and "c" give
    // "ab/c/", while "a" and "bc" give "a/bc/". An empty bowl still adds its slash, so the number
    // of bowls is part of the key too.
    for (const std::string& stack : stacks) key += stack + '/';
    return key;
}

// Shares the rules with the game's solver but not its search, so a mistake in solve cannot hide
// here. It ends on a board that cannot be won as well, because each arrangement enters the queue
// at most once and there are finitely many of them.
bool winnableByBreadthFirst(const rules::Position& start) {
    // The start is marked as seen before the loop, so a run of moves that leads back to it does
    // not queue it again.
    std::unordered_set<std::string> seen{keyOf(start)};
    std::deque<rules::Position> queue{start};
    while (!queue.empty()) {
        // The front is moved out and then popped at once; between these two lines the queue holds
        // an emptied position that nothing may read.
        const rules::Position p = std::move(queue.front());
        queue.pop_front();
        if (rules::isBoardSorted(p)) return true;
        for (const rules::Move m : rules::legalMoves(p)) {
            rules::Position next = rules::apply(p, m);
            // Marked as seen when queued, not when taken out, so two parents reaching the same
            // arrangement queue it once. The key is made in the condition, before next is moved
            // into the queue.
            if (seen.insert(keyOf(next)).second) queue.push_back(std::move(next));
        }
    }
    // An empty queue means that each arrangement reachable from the start was looked at and none
    // was sorted, so this is a proof that the board cannot be won, not a search giving up.
    return false;
}

TEST(DailyDeals, FourHundredDaysAreEachWinnableWithoutTheExtraBowlOnABoardThatRisesOverTheWeek) {
    const Date first = day("2026-12-21");  // a Monday
    // Colours by weekday, Monday first; 0 stands for a weekday not met yet. The first week fills
    // the seven entries and the later weeks are compared with them.
    int colours[7] = {};
    // 400 days are 57 weeks and a day, so each weekday's board is dealt at least 57 times, across
    // a year's end and with many different keys.
    for (int i = 0; i < 400; ++i) {
        const Date d = plusDays(first, i);
        SCOPED_TRACE(platform::dateText(d));
        const DealShape shape = dealShapeForScene(daily::sceneFor(d));
        const int w = platform::weekday(d);
        if (colours[w] == 0) colours[w] = shape.colours;
        EXPECT_EQ(colours[w], shape.colours) << "one board for each weekday";
        // A date's stream is no level's: levels are 1 and up.
        ASSERT_LT(daily::dealKey(d), 0);
        // The key alone chooses the deal and the shape alone its size, which is why the two are
        // passed apart: the same weekday a week later has the same shape and another key.
        const DealPlan plan = planDeal(daily::dealKey(d), shape);
        ASSERT_FALSE(plan.position.extraBowlOpen);
        // Two separate claims are tested: the deal says of itself that it can be won, and the
        // search on the next line must find a way on its own.
        EXPECT_TRUE(plan.proven) << "the deal's own check found no win";
        const SolveResult r = solve(plan.position);
        ASSERT_EQ(r.outcome, SolveOutcome::Solved) << "the game's search finds no win";
        // The answer of the search is not taken on trust: its moves are replayed by the rules one
        // by one, and the last position has to be sorted.
        rules::Position p = plan.position;
        for (const rules::Move m : r.moves) {
            ASSERT_TRUE(rules::isLegal(p, m));
            // Neither end of a move may be bowl 0. This is how the test holds the solution to a
            // board played without the extra bowl.
            ASSERT_NE(m.from, 0);
            ASSERT_NE(m.to, 0);
            p = rules::apply(p, m);
        }
        EXPECT_TRUE(rules::isBoardSorted(p));
        // The two smallest boards, Monday's and Tuesday's, once more by a plain search.
        if (w <= 1) {
            // Held to the first two weekdays because the number of arrangements grows steeply with
            // the colours, and this search keeps each one it meets in memory.
            EXPECT_TRUE(winnableByBreadthFirst(plan.position)) << "a plain search finds no win";
        }
    }
    // Strictly rising, so no two neighbouring weekdays may share a size. It stands after the loop
    // because the table is complete only once a full week has been dealt.
    for (int w = 1; w < 7; ++w) EXPECT_LT(colours[w - 1], colours[w]) << "weekday " << w;
}

TEST(DailyDeals, ADayDealsTheSameBoardWhateverElseDrewAndNoBoardOfALevel) {
    const Date d = day("2027-03-14");
    const DealShape shape = dealShapeForScene(daily::sceneFor(d));
    const DealPlan once = planDeal(daily::dealKey(d), shape);
    // Seeds the shared random stream and draws from it between the two plans. If planDeal took its
    // numbers from that stream, the second plan would start from another state and give another
    // board.
    platform::Random::initState(99);
    for (int i = 0; i < 17; ++i) platform::Random::next();
    EXPECT_EQ(planDeal(daily::dealKey(d), shape).position, once.position);
    // Shape is passed unchanged and the weekday is the same, so a different board here can come
    // from the key alone.
    EXPECT_NE(planDeal(daily::dealKey(plusDays(d, 7)), shape).position, once.position) << "a week on, another board";
    // The first and the last day of the calendar stay clear of every level number.
    EXPECT_EQ(daily::dealKey(platform::kFirstDate), -1);
    // Both ends fit -1 minus the day number: day 0 gives -1 and day 2932896 gives -2932897. The
    // extra 1 matters for the first day, whose key would otherwise be 0 and fail the rule that a
    // day's key is negative.
    EXPECT_EQ(daily::dealKey(platform::kLastDate), -1 - platform::dayNumber(platform::kLastDate));
}

// --- the streak ---------------------------------------------------------------------------

// Each win as the board records it: the record read from the store on the player's date, the
// win, the record stored again.
daily::Win winThroughTheStore(const Date& played, const Date& today, bool inPar) {
    // The date must be set before the record is read, because reading drops days that lie after
    // the player's tomorrow. Read under the previous win's date, a case with the clock set back
    // would keep days it should forget.
    platform::Today::set(today);
    daily::Record r = daily::stored();
    // Changes r in place and returns what this one win was worth; the record reaches the store
    // only through the call below.
    const daily::Win w = daily::recordWin(r, played, today, inPar);
    daily::store(r);
    return w;
}

TEST(DailyStreak, TableOfCases) {
    // The player's date comes first and the puzzle's day second, the other way round from
    // winThroughTheStore. {"2026-12-03", "2026-12-02"} is the puzzle of the 2nd, won a day late on
    // the 3rd.
    struct Win {
        const char* today;   // the player's local date
        const char* played;  // the puzzle's day
        bool inPar = false;
    };
    struct Case {
        const char* name;
        std::vector<Win> wins;
        // won is the record's count and paid the number of wins reported as the first of their
        // day. Both differ from the length of wins where a day is won twice. streak and best are
        // the values as stored.
        int won, paid, streak, best;
        const char* seenOn;  // the day the current streak is read
        // What the player is shown on seenOn, which may be less than the stored streak: with the
        // 1st and 2nd won and the 4th as today, the store still says 2 and the current streak is
        // 0.
        int current;
    };
    // The clock cases turn on where tomorrow lies. Wins on the 10th and 11th and a clock back on
    // the 10th keep the 11th, which is tomorrow, so the streak stays 2. With the clock back on the
    // 6th both days are forgotten, and the 6th and 7th make a new streak of 2. Forgotten days
    // still count in won, which ends at 4.
    const Case cases[] = {
        {"days in a row across a month's end", {{"2027-01-30", "2027-01-30"}, {"2027-01-31", "2027-01-31"},
                                                {"2027-02-01", "2027-02-01"}}, 3, 3, 3, 3, "2027-02-01", 3},
        {"across a year's end", {{"2026-12-31", "2026-12-31"}, {"2027-01-01", "2027-01-01"}}, 2, 2, 2, 2,
         "2027-01-02", 2},
        {"over a leap day", {{"2028-02-28", "2028-02-28"}, {"2028-02-29", "2028-02-29"}, {"2028-03-01", "2028-03-01"}},
         3, 3, 3, 3, "2028-03-01", 3},
        {"a missed day starts the streak anew", {{"2026-12-01", "2026-12-01"}, {"2026-12-02", "2026-12-02"},
                                                 {"2026-12-04", "2026-12-04"}}, 3, 3, 1, 2, "2026-12-04", 1},
        {"a whole day unwon breaks it", {{"2026-12-01", "2026-12-01"}, {"2026-12-02", "2026-12-02"}}, 2, 2, 2, 2,
         "2026-12-04", 0},
        {"it lasts through the next day", {{"2026-12-01", "2026-12-01"}}, 1, 1, 1, 1, "2026-12-02", 1},
        {"yesterday's won late counts as won, with no streak", {{"2026-12-01", "2026-12-01"}, {"2026-12-03", "2026-12-02"},
                                                                 {"2026-12-03", "2026-12-03"}}, 3, 3, 1, 1, "2026-12-03", 1},
        // The clock ahead once leaves a stored last day that is no use: the days alone say
        // which were won on their own day.
        {"a day won late stays out of the streak after the clock was ahead",
         {{"2026-12-01", "2026-12-01"}, {"2026-12-03", "2026-12-02"}, {"2026-12-03", "2026-12-03"},
          {"2026-12-10", "2026-12-10"}, {"2026-12-04", "2026-12-04"}}, 5, 5, 2, 2, "2026-12-04", 2},
        {"a day won again pays once and keeps its streak", {{"2026-12-05", "2026-12-05"}, {"2026-12-05", "2026-12-05", true}},
         1, 1, 1, 1, "2026-12-05", 1},
        {"a clock set back a day neither breaks nor lengthens it", {{"2026-12-10", "2026-12-10"}, {"2026-12-11", "2026-12-11"},
                                                                    {"2026-12-10", "2026-12-10"}}, 2, 2, 2, 2, "2026-12-10", 2},
        {"a clock set back further forgets the days after its tomorrow",
         {{"2026-12-10", "2026-12-10"}, {"2026-12-11", "2026-12-11"}, {"2026-12-06", "2026-12-06"},
          {"2026-12-07", "2026-12-07"}}, 4, 4, 2, 2, "2026-12-07", 2},
        {"the calendar's last days", {{"9999-12-30", "9999-12-30"}, {"9999-12-31", "9999-12-31"}}, 2, 2, 2, 2,
         "9999-12-31", 2},
        {"a far-future win, then the clock back to now", {{"2026-12-01", "2026-12-01"}, {"9000-01-01", "9000-01-01"},
                                                          {"2026-12-02", "2026-12-02"}}, 3, 3, 2, 2, "2026-12-02", 2},
        {"a win with the clock a year ahead, then five days in a row",
         {{"2027-12-01", "2027-12-01"}, {"2026-12-01", "2026-12-01"}, {"2026-12-02", "2026-12-02"},
          {"2026-12-03", "2026-12-03"}, {"2026-12-04", "2026-12-04"}, {"2026-12-05", "2026-12-05"}},
         6, 6, 5, 5, "2026-12-05", 5},
        {"a win with the clock two days ahead, on the streak's own days",
         {{"2026-12-01", "2026-12-01"}, {"2026-12-04", "2026-12-04"}, {"2026-12-02", "2026-12-02"},
          {"2026-12-03", "2026-12-03"}}, 4, 4, 3, 3, "2026-12-03", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A host for each case, so the wins stored by one case are not there when the next begins.
        platform::Harness h;
        int paid = 0;
        // firstOfDay is a bool added as 0 or 1, so paid counts the wins that earn a reward. The
        // arguments are swapped here from the table's order into the function's.
        for (const Win& w : c.wins) paid += winThroughTheStore(day(w.played), day(w.today), w.inPar).firstOfDay;
        platform::Today::set(day(c.seenOn));
        // Read once more under the date of seenOn, since that date can differ from the last win's
        // and the read itself depends on it. A streak that is over must come back with its stored
        // value all the same.
        const daily::Record r = daily::stored();
        EXPECT_EQ(r.won, c.won);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(r.streak, c.streak);
        EXPECT_EQ(r.best, c.best);
        EXPECT_EQ(daily::currentStreak(r, day(c.seenOn)), c.current);
    }
}

TEST(DailyStreak, ADayWonInParIsMarkedSoEvenWhenWonInParOnlyTheSecondTime) {
    // A record held in memory is enough here: recordWin and stateOf take the dates as arguments,
    // so neither a store nor a set date is involved.
    daily::Record r;
    daily::recordWin(r, day("2026-12-05"), day("2026-12-05"), false);
    EXPECT_EQ(daily::stateOf(r, day("2026-12-05")), daily::DayState::Won);
    daily::recordWin(r, day("2026-12-05"), day("2026-12-05"), true);
    EXPECT_EQ(daily::stateOf(r, day("2026-12-05")), daily::DayState::WonInPar);
    // A later win over par must not take the mark away: the mark is gained by any win in par and
    // kept from then on.
    daily::recordWin(r, day("2026-12-05"), day("2026-12-05"), false);
    EXPECT_EQ(daily::stateOf(r, day("2026-12-05")), daily::DayState::WonInPar);
    EXPECT_EQ(daily::stateOf(r, day("2026-12-06")), daily::DayState::NotWon);
}

TEST(DailyStreak, OnlyTodayAndAnUnwonYesterdayArePlayable) {
    daily::Record r;
    const Date today = day("2026-12-24");
    EXPECT_TRUE(daily::playable(r, today, today));
    EXPECT_TRUE(daily::playable(r, day("2026-12-23"), today));
    EXPECT_FALSE(daily::playable(r, day("2026-12-22"), today));
    EXPECT_FALSE(daily::playable(r, day("2026-12-25"), today));
    // Yesterday's puzzle won today: the third argument is the real today, not the puzzle's day.
    // This win is what closes yesterday, while the same kind of win two lines down leaves today
    // open.
    daily::recordWin(r, day("2026-12-23"), today, false);
    EXPECT_FALSE(daily::playable(r, day("2026-12-23"), today)) << "won already";
    daily::recordWin(r, today, today, false);
    EXPECT_TRUE(daily::playable(r, today, today)) << "today's stays open to play again";
}

// --- the record as stored -----------------------------------------------------------------

TEST(DailyRecord, StoredAndReadBackKeepsTheNewestDaysWithinItsBound) {
    platform::Harness h;
    daily::Record r;
    const Date first = day("2025-01-01");
    // The loop below ends at i = kDaysKept + 39, so this is the day of its last win. An earlier
    // date would make the read at the end drop the newest days as lying after tomorrow.
    platform::Today::set(plusDays(first, daily::kDaysKept + 39));
    // Forty more days than the record keeps, with one in three won in par, so both forms of an
    // entry, with the star and without, are written and read back.
    for (int i = 0; i < daily::kDaysKept + 40; ++i) daily::recordWin(r, plusDays(first, i), plusDays(first, i), i % 3 == 0);
    daily::store(r);
    const std::string text = PlayerPrefs::GetString(keys::kDailyDays, "");
    // The sample entry is the longest this test can write: ten characters of date, the star and a
    // space, 12 in all. Each day here is won on its own day, so no entry carries the plus of a
    // late win.
    EXPECT_LE(text.size(), static_cast<size_t>(daily::kDaysKept) * std::string("2025-01-01* ").size());
    const daily::Record back = daily::stored();
    // Equality with r shows that recordWin had already trimmed the days in memory; if storing did
    // the trimming, the two records would differ.
    EXPECT_EQ(back, r);
    EXPECT_EQ(back.days.size(), static_cast<size_t>(daily::kDaysKept));
    EXPECT_EQ(daily::stateOf(back, first), daily::DayState::NotWon) << "the oldest days go first";
    EXPECT_EQ(back.won, daily::kDaysKept + 40) << "the count keeps every day won";
    // The streak is forty days longer than the days kept. So when the kept days are all in a row
    // and full to the bound, the reader has to accept a longer stored streak instead of cutting it
    // to the days it can see.
    EXPECT_EQ(back.streak, daily::kDaysKept + 40);
}

TEST(DailyRecord, BadStoredValuesReadAsTheNearestTheGameCanHoldWithALogLine) {
    using Stored = std::vector<std::pair<const char*, platform::PrefStore::Value>>;
    // stored is written in its order, so a key that appears twice ends with its later value.
    // expected is the whole record after the repair, which also catches a repair that disturbs a
    // neighbouring field.
    struct Case {
        const char* name;
        Stored stored;
        const char* logged;  // a part of the log line
        daily::Record expected;
    };
    const int d23 = platform::dayNumber(day("2026-12-23")), d24 = platform::dayNumber(day("2026-12-24"));
    const daily::Record none;
    daily::Record twoDays;  // won on their own days, a streak of two
    twoDays.won = twoDays.streak = twoDays.best = 2;
    twoDays.lastStreakDay = d24;
    // Keyed by day number. The first flag goes with the star in the stored text, which is why the
    // 24th, written "2026-12-24*", has it set and the 23rd has not.
    twoDays.days = {{d23, {false, false}}, {d24, {true, false}}};
    daily::Record oneDay;  // the 23rd, won on its day
    oneDay.won = oneDay.streak = oneDay.best = 1;
    oneDay.lastStreakDay = d23;
    oneDay.days = {{d23, {}}};
    // More days won than listed is a valid record, since old days are dropped from the list and
    // the count is not. It lets the cases tell a repaired streak of 2 from the 9 days won.
    daily::Record wonNine = twoDays;  // and seven more, before the days kept
    wonNine.won = 9;
    daily::Record wonMore = wonNine;
    // A best streak cannot be longer than the number of days won, so a stored 12 with 9 days won
    // is read as 9.
    wonMore.best = 9;
    // A sound record of two days without its list of days; each case adds the list and overrides
    // the value it wants to spoil.
    const Stored kept = {{keys::kDailyWon, 2}, {keys::kDailyStreak, 2}, {keys::kDailyBestStreak, 2},
                         {keys::kDailyLastWon, std::string("2026-12-24")}};
    // Appends instead of replacing: the added pairs are written after the base ones, so {dailyWon,
    // 9} wins over the dailyWon 2 already in kept.
    const auto with = [](Stored s, const Stored& more) {
        s.insert(s.end(), more.begin(), more.end());
        return s;
    };
    // The order of the entries in the text does not matter, as the case with the 24th before the
    // 23rd shows. With a stored last day of 9999-12-31 the log speaks of the 25th, yet the
    // expected record ends its streak on the 23rd, the one day listed. Tomorrow itself is allowed,
    // so the first date dropped is the 26th.
    const Case cases[] = {
        {"a count below 0", {{keys::kDailyWon, -3}}, "Stored \"dailyWon\" -3 is outside", none},
        {"a streak with no days", {{keys::kDailyStreak, 6}, {keys::kDailyBestStreak, 6}},
         "Stored \"dailyStreak\" 6 is outside what the game can hold; read as 0, the streak of the days won", none},
        {"a streak longer than its days", with(kept, {{keys::kDailyDays, std::string("2026-12-23 2026-12-24*")},
                                                      {keys::kDailyWon, 9}, {keys::kDailyStreak, 6}}),
         "Stored \"dailyStreak\" 6 is outside what the game can hold; read as 2", wonNine},
        {"a best above the days won", with(kept, {{keys::kDailyDays, std::string("2026-12-23 2026-12-24*")},
                                                  {keys::kDailyWon, 9}, {keys::kDailyBestStreak, 12}}),
         "Stored \"dailyBestStreak\" 12 is outside what the game can hold; read as 9, the days won", wonMore},
        {"fewer won than days", with(kept, {{keys::kDailyDays, std::string("2026-12-23 2026-12-24*")}, {keys::kDailyWon, 1}}),
         "Stored \"dailyWon\" 1 is outside what the game can hold; read as 2, the days won", twoDays},
        {"entries that are no date", with(kept, {{keys::kDailyDays, std::string("2026-12-24* tomorrow 2026-02-30 2026-12-23")}}),
         "2 entries that are no date, \"tomorrow\" first", twoDays},
        {"days after tomorrow", with(kept, {{keys::kDailyDays, std::string("2026-12-23 2026-12-24* 2026-12-26 2027-06-01*")}}),
         "Stored \"dailyDays\" with 2 days after 2026-12-25, 2026-12-26 first is outside what the game can hold; read "
         "as without them", twoDays},
        {"a last day after tomorrow", {{keys::kDailyDays, std::string("2026-12-23")}, {keys::kDailyLastWon, std::string("9999-12-31")},
                                       {keys::kDailyWon, 1}, {keys::kDailyStreak, 1}, {keys::kDailyBestStreak, 1}},
         "Stored \"dailyLastWon\" \"9999-12-31\" is outside what the game can hold; read as \"2026-12-25\", tomorrow",
         oneDay},
        {"a last day that is no day", {{keys::kDailyLastWon, std::string("yesterday")}},
         "Stored \"dailyLastWon\" \"yesterday\" is outside", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Harness h;
        // Set before the read, because the repairs depend on it: with the 24th as today, the 25th
        // is the last day a record may hold.
        platform::Today::set(day("2026-12-24"));
        for (const auto& [key, value] : c.stored) {
            // The table holds whole numbers and texts, and anything that is not an int is taken as
            // text; a float added to it would make std::get throw.
            if (const int* i = std::get_if<int>(&value))
                PlayerPrefs::SetInt(key, *i);
            else
                PlayerPrefs::SetString(key, std::get<std::string>(value));
        }
        EXPECT_EQ(daily::stored(), c.expected);
        bool logged = false;
        // All lines are searched, since one bad record can need more than one repair. A streak and
        // a best of 6 with nothing won, for example, are both out of range.
        for (const std::string& line : platform::Log::lines()) logged = logged || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(logged) << "no log line with: " << c.logged;
    }
}

// An older game marked no day won late: its stored streak and last day say which were.
TEST(DailyRecord, ARecordOfAnOlderGameKeepsItsStreakOfDaysWonOnTheirOwnDay) {
    platform::Harness h;
    platform::Today::set(day("2026-12-05"));
    // The 1st won on its day, the 2nd late on the 3rd, the 3rd on its day, the 4th late on the 5th.
    PlayerPrefs::SetString(keys::kDailyDays, "2026-12-01 2026-12-02 2026-12-03 2026-12-04");
    // Four dates in a row would by themselves look like a streak of 4. The stored streak of 1
    // ending on the 3rd is the evidence against it, and the read has to follow that evidence.
    PlayerPrefs::SetString(keys::kDailyLastWon, "2026-12-03");
    PlayerPrefs::SetInt(keys::kDailyStreak, 1);
    PlayerPrefs::SetInt(keys::kDailyBestStreak, 1);
    PlayerPrefs::SetInt(keys::kDailyWon, 4);
    const daily::Record r = daily::stored();
    EXPECT_EQ(r.streak, 1);
    EXPECT_EQ(r.lastStreakDay, platform::dayNumber(day("2026-12-03")));
    // On the 4th the streak's last day is yesterday, so it still stands at 1. On the 5th the day
    // between was not won on its own day, and it is over, although the 4th is in the list.
    EXPECT_EQ(daily::currentStreak(r, day("2026-12-04")), 1);
    EXPECT_EQ(daily::currentStreak(r, day("2026-12-05")), 0);
    EXPECT_TRUE(platform::Log::lines().empty()) << "nothing in it is a fault";
    // Stored again, the day after the streak's last carries the mark of a day won late.
    daily::store(r);
    // The plus is what keeps the 4th out of the streak once the record is in the new form. The 2nd
    // stays unmarked, so storing adds the mark just behind the streak's end and does not rewrite
    // the older days.
    EXPECT_EQ(PlayerPrefs::GetString(keys::kDailyDays, ""), "2026-12-01 2026-12-02 2026-12-03 2026-12-04+");
}

TEST(DailyRecord, AnImportTakesTheDailyKeysOnlyOfTheirOwnTypes) {
    // An empty result means the entry is accepted; otherwise the result is the reason to show.
    EXPECT_EQ(checkSavedEntry(keys::kDailyDays, std::string("2026-12-24*")), "");
    EXPECT_EQ(checkSavedEntry(keys::kDailyStreak, 3), "");
    EXPECT_EQ(checkSavedEntry(keys::kDailyDays, 5), "\"dailyDays\" holds a whole number where the game keeps text");
    // The message names the type found: an int is "a whole number" and a float "a number", so the
    // two refusals read differently for the same expected text.
    EXPECT_EQ(checkSavedEntry(keys::kDailyLastWon, 1.5f), "\"dailyLastWon\" holds a number where the game keeps text");
    for (const char* k : {keys::kDailyWon, keys::kDailyStreak, keys::kDailyBestStreak})
        EXPECT_EQ(checkSavedEntry(k, std::string("x")), "\"" + std::string(k) + "\" holds text where the game keeps a whole number");
}

// --- on the board and the calendar ----------------------------------------------------------

class DailyBoard : public testing::RunnerFixture {
protected:
    void SetUp() override { platform::Log::setEcho(false); }
    // The player's level stays 17 (Level8) all along.
    void start(const char* today, int coins = 0) {
        // Writes the starting state by script, the date included, so the daily command that
        // follows sees this day. Coins start at 0 unless asked for, which lets the tests read a
        // reward straight off the balance.
        run(std::string("today ") + today + "\nset level int 17\nset levelCurrent int 17\nset Coins int " +
            std::to_string(coins) + "\n");
    }
};

TEST_F(DailyBoard, AWinPaysTheBoardsTierOnceADayAndLeavesTheLevelsAlone) {
    start("2026-12-24");  // a Thursday: Level11
    run("daily\nexpect scene Level11\nexpect daily.playing 2026-12-24\nexpect level 17\nexpect prefs.level 17\n");
    // The day's board as the deal draws it, on the board the weekday names.
    const DealPlan plan = planDeal(daily::dealKey(day("2026-12-24")), dealShapeForScene("Level11"));
    EXPECT_EQ(run("position\n"), describePosition(plan.position) + "\n");
    EXPECT_EQ(textAt("Canvas/Board/LevelLabel"), "DAILY 2026-12-24");
    run("play-solution\nexpect isCompleted true\n");
    EXPECT_EQ(textAt("Canvas/PanelLevelCompleted/Card/Title"), "Daily puzzle won");
    // The reward waits in rewardPending and is added to the coins when the next board loads, which
    // is why 35 shows here first and as coins only after NextButton.
    run("expect prefs.rewardPending 35\nexpect prefs.dailyWon 1\nexpect prefs.dailyStreak 1\nexpect prefs.dailyBestStreak 1\n"
        "expect prefs.dailyDays 2026-12-24*\nexpect prefs.dailyLastWon 2026-12-24\nexpect daily.todayState \"won in par\"\n"
        "expect prefs.level 17\nexpect prefs.levelCurrent 17\n");
    // A retry deals the same day again; its second win shows and pays nothing.
    run("click Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\nexpect coins 35\nexpect scene Level8\n"
        "expect daily.playing null\nexpect levelCurrent 17\n");
    // The day is already in the record, so the second win leaves nothing pending and the card
    // shows 0. RestartButton must bring back the day's puzzle and not the level that uses this
    // board.
    run("daily\nplay-solution\nexpect isCompleted true\nexpect prefs.rewardPending 0\nexpect PanelCoins 0\n"
        "click Canvas/PanelLevelCompleted/Card/RestartButton\nframes 2\nexpect daily.playing 2026-12-24\n");
    EXPECT_EQ(run("position\n"), describePosition(plan.position) + "\n");
    // The third win of the same day: coins stay at the 35 paid once, and the count of days won
    // stays 1.
    run("play-solution\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\nexpect coins 35\nexpect prefs.dailyWon 1\n"
        "expect prefs.level 17\nexpect prefs.levelCurrent 17\n");
}

TEST_F(DailyBoard, TheSeventhDayInARowIsAMilestoneOnceOnly) {
    start("2026-12-24");
    // Six days in a row up to yesterday, with counts that agree with the list; a streak the days
    // do not bear out would be cut on reading and today's win would not be the seventh. The 100
    // coins are there at once, while the day's own 35 are still pending.
    run("set dailyDays text \"2026-12-18 2026-12-19 2026-12-20 2026-12-21 2026-12-22 2026-12-23\"\nset dailyWon int 6\n"
        "set dailyStreak int 6\nset dailyBestStreak int 6\nset dailyLastWon text 2026-12-23\n"
        "daily\nplay-solution\nexpect prefs.dailyStreak 7\nexpect prefs.milestoneBackgrounds 1\n"
        "expect prefs.dailyStreakRewarded 1\nexpect coins 100\n");
    // The card says what the week gave, and the moves against the fewest possible, in the
    // player's language.
    const std::string card = "Canvas/PanelLevelCompleted/Card/";
    EXPECT_EQ(textAt(card + "Milestone"), "7 days in a row!\n+100 coins\nand a new background");
    const std::optional<std::string> par = textAt(card + "Par");
    // Fatal, because the next two lines read through the optional.
    ASSERT_TRUE(par);
    EXPECT_EQ(par->rfind("Moves ", 0), 0u) << *par;
    EXPECT_NE(par->find(" \u00b7 Fewest "), std::string::npos) << *par;
    // One frame and no reload: the card already on screen has to change its texts when the
    // language does.
    run("set language text es\nframes 1\n");
    EXPECT_EQ(textAt(card + "Milestone"), "\u00a1""7 d\u00edas seguidos!\n+100 monedas\ny un fondo nuevo");
    EXPECT_NE(textAt(card + "Par").value_or("").find(" \u00b7 M\u00ednimo "), std::string::npos) << textAt(card + "Par").value_or("");
    run("set language text en\nframes 1\n");
    // A later week-long streak is only a streak (the first day's 35 coins were paid as this board began).
    run("today 2026-12-25\ndaily\nplay-solution\nexpect prefs.dailyStreak 8\nexpect prefs.milestoneBackgrounds 1\n"
        "expect coins 135\n");
    // The 135 coins are the milestone's 100 and the 35 of the 24th; the 25th's own 35 are still
    // pending. No text at all is expected in the milestone's place, not an empty one.
    EXPECT_FALSE(textAt(card + "Milestone")) << "a streak and no milestone";
}

TEST_F(DailyBoard, TheHintCostsAsOnLevelsAndUndoAndTheExtraBowlWork) {
    start("2026-12-21", 100);  // a Monday: Level8
    // The coins go from 100 to 75, so the hint costs 25 on the day's board.
    run("set levelCurrent int 2\ndaily\nexpect scene Level8\nclick Canvas/BottomBar/Hint\nexpect coins 75\n");
    // Taken before any tap, while the hint is on show, because the two bowls to tap are read from
    // it.
    const Board::Snapshot s = activeBoard(h.scene())->snapshot();
    ASSERT_TRUE(s.hintShown);
    run("tap Bowl" + std::to_string(s.hintShown->from) + "\ntap Bowl" + std::to_string(s.hintShown->to) +
        "\nexpect numUndo 0\nclick Canvas/BottomBar/Undo\nexpect Nundo 4\nexpect numUndo -1\n");
    // The first press comes before any ad is loaded and must not open the bowl by itself. The bowl
    // is expected once an ad is loaded, the button pressed again, and the ad opened, earned and
    // closed, in that order.
    run("click Canvas/BottomBar/AddBowl\nad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddBowl\n"
        "ad rewarded opening\nad rewarded earned\nad rewarded closed\nframes 2\nexpect isAdBow true\n");
}

TEST_F(DailyBoard, TheRunnerRefusesADayThePlayerCannotPlayWithWhy) {
    start("2026-12-24");
    struct Case {
        const char* line;
        const char* error;
    };
    // Each message starts with the script's name and line, "test:1:", then the command. The 22nd
    // is too old and the 25th lies ahead, and both get the same rule as their reason; a date that
    // cannot be read is quoted as it was typed.
    const Case cases[] = {
        {"daily 2026-12-22", "test:1: daily: the puzzle of 2026-12-22 cannot be played on 2026-12-24: only today's, and "
                             "yesterday's while it is not won\n"},
        {"daily 2026-12-25", "test:1: daily: the puzzle of 2026-12-25 cannot be played on 2026-12-24: only today's, and "
                             "yesterday's while it is not won\n"},
        {"daily 2026-02-30", "test:1: daily: there is no day 2026-02-30 in the calendar, not \"2026-02-30\"\n"},
        {"today 24.12.2026", "test:1: today: a date is written YYYY-MM-DD, e.g. 2026-12-24, not \"24.12.2026\"\n"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.line);
        // The stream gathers the errors of all runs, so it is emptied for each case; the
        // comparison below is with the whole text and not a part of it.
        err.str("");
        EXPECT_EQ(runner.run(in, "test"), 1) << c.line;
        EXPECT_EQ(err.str(), c.error);
    }
    // The refused today command must leave the date set before it in place.
    EXPECT_EQ(run("today\n"), "today: 2026-12-24\n");
    // The other half of the rule: yesterday, a Wednesday, is not won and so may be played, on the
    // board of its own weekday and not today's.
    run("daily 2026-12-23\nexpect daily.playing 2026-12-23\nexpect scene Level10\n");
}

TEST_F(DailyBoard, TheCalendarMarksTheDaysWonAndPlaysTodayAndAnUnwonYesterday) {
    start("2026-12-24");
    // The list is shorter than the 9 days won and its last run shorter than the best of 5, so the
    // panel's figures can be told apart: each has to come from its own key.
    run("set dailyDays text \"2026-11-30* 2026-12-01 2026-12-22* 2026-12-23\"\nset dailyLastWon text 2026-12-23\n"
        "set dailyStreak int 2\nset dailyBestStreak int 5\nset dailyWon int 9\nload Level8\n");
    EXPECT_EQ(textAt("Canvas/TopBar/Daily/Day"), "24");
    run("click Canvas/TopBar/Daily\n");
    const std::string card = "Canvas/PanelDaily/Card/";
    EXPECT_EQ(textAt(card + "Month"), "December 2026");
    EXPECT_EQ(textAt(card + "Streak"), "Streak 2 \u00b7 Best 5");
    EXPECT_EQ(textAt(card + "Today"), "Today's puzzle is waiting");
    // December 2026 begins on a Tuesday: its first day is the second cell.
    const auto cell = [&](int i) { return h.find(card + "Days/Day" + std::to_string(i)); };
    EXPECT_FALSE(cell(1)->activeInHierarchy());
    EXPECT_EQ(textAt(card + "Days/Day2/Number"), "1");
    struct Mark {
        int dayOfMonth;
        bool won, par, today;
    };
    // One day of each kind: won, not won, won in par, won yesterday, and today still open. All
    // three marks are checked each time, so a mark shown where it should not be fails as well.
    for (const Mark& m : {Mark{1, true, false, false}, Mark{2, false, false, false}, Mark{22, true, true, false},
                          Mark{23, true, false, false}, Mark{24, false, false, true}}) {
        SCOPED_TRACE(m.dayOfMonth);
        // The cell and not the day: the 24th is Day25.
        platform::GameObject* c = cell(m.dayOfMonth + 1);
        EXPECT_EQ(c->find("Won")->activeSelf(), m.won);
        EXPECT_EQ(c->find("Par")->activeSelf(), m.par);
        EXPECT_EQ(c->find("Today")->activeSelf(), m.today);
    }
    EXPECT_FALSE(h.find(card + "Yesterday")->activeSelf()) << "yesterday is won";
    EXPECT_FALSE(h.find(card + "Next")->get<platform::Button>()->interactable) << "no month after today's";
    run("click " + card + "Previous\n");
    EXPECT_EQ(textAt(card + "Month"), "November 2026");
    // The 1st is cell 7 in that month, so day d is cell d + 6, and 30 gives 36, in the sixth row.
    // The grid has to have that row.
    EXPECT_TRUE(cell(36)->find("Par")->activeSelf()) << "November 2026 begins on a Sunday: its 30th is the 36th cell";
    // Pressed while November is on the page: Play starts today's puzzle whatever month is shown.
    run("click " + card + "Play\nframes 2\nexpect scene Level11\nexpect daily.playing 2026-12-24\n");

    // At midnight the button turns its page. A day later, with the 24th unwon: yesterday's
    // puzzle is on offer, and the streak is over.
    run("today 2026-12-25\nframes 1\n");
    EXPECT_EQ(textAt("Canvas/TopBar/Daily/Day"), "25");
    // The board is loaded again to open the calendar on the new date. The last day won on its own
    // day is the 23rd, two days back, so the streak shown is 0 while the best of 5 stays.
    run("load Level8\nclick Canvas/TopBar/Daily\n");
    EXPECT_EQ(textAt(card + "Streak"), "Streak 0 \u00b7 Best 5");
    // Nothing is written as the streak breaks: the store keeps it as of its last day.
    run("expect prefs.dailyStreak 2\nclick " + card + "Yesterday\nframes 2\nexpect scene Level11\n"
        "expect daily.playing 2026-12-24\nplay-solution\nexpect prefs.dailyWon 10\nexpect daily.streak 0\n"
        "expect prefs.dailyDays \"2026-11-30* 2026-12-01 2026-12-22* 2026-12-23 2026-12-24+*\"\n");
}

TEST_F(DailyBoard, TheCalendarsDaysAreReachedWithTabAndEnterPlaysOnlyAPlayableDay) {
    start("2026-12-24");
    struct Case {
        int dayOfMonth;
        const char* plays;  // the day played, or nullptr for a press that does nothing
    };
    // A day won before yesterday, a day ahead, yesterday not won, and today: the two that must do
    // nothing come first, then the two that must play.
    for (const Case& c : {Case{22, nullptr}, Case{25, nullptr}, Case{23, "2026-12-23"}, Case{24, "2026-12-24"}}) {
        SCOPED_TRACE(c.dayOfMonth);
        // Each case starts again from Level8 with the same list, so a puzzle begun by the case
        // before is off the screen and the focus is looked for anew.
        run("set dailyDays text 2026-12-22*\nload Level8\nsettle\n");
        while (!platform::focused(h.scene()) || platform::focused(h.scene())->name() != "Daily") run("key tab\n");
        // Enter on the Daily button opens the calendar, and the frames let it appear before Tab
        // goes looking for a cell.
        run("key enter\nframes 2\n");
        // December 2026 begins on a Tuesday: day d is cell d + 1.
        const std::string day = "Canvas/PanelDaily/Card/Days/Day" + std::to_string(c.dayOfMonth + 1);
        // Compares the whole path, since a name like Day23 says nothing about its panel. The guard
        // turns a day that Tab cannot reach into a failure after 60 presses instead of an endless
        // loop.
        for (int guard = 0; !platform::focused(h.scene()) || platform::focused(h.scene())->path() != day; ++guard) {
            ASSERT_LT(guard, 60) << "Tab never reached " << day;
            run("key tab\n");
        }
        run("key enter\nframes 2\n");
        // A day that cannot be played still takes the focus; pressing Enter on it has to leave
        // both the scene and the playing day as they were.
        if (c.plays)
            run(std::string("expect scene Level") + (c.dayOfMonth == 23 ? "10" : "11") + "\nexpect daily.playing " + c.plays + "\n");
        else
            run("expect scene Level8\nexpect daily.playing null\n");
    }
}

TEST_F(DailyBoard, TheCalendarPagesAcrossTheYearsEnd) {
    start("2027-01-15");
    run("set dailyDays text 2026-12-31*\nset dailyWon int 1\nload Level8\nclick Canvas/TopBar/Daily\n");
    const std::string card = "Canvas/PanelDaily/Card/";
    EXPECT_EQ(textAt(card + "Month"), "January 2027");
    run("click " + card + "Previous\n");
    EXPECT_EQ(textAt(card + "Month"), "December 2026");
    // December 2026 begins on a Tuesday: its 31st is the 32nd cell.
    EXPECT_TRUE(h.find(card + "Days/Day32")->find("Par")->activeSelf());
    // Next works from a past month and leads back to the current one, over the year's end in the
    // other direction.
    run("click " + card + "Next\n");
    EXPECT_EQ(textAt(card + "Month"), "January 2027");
}

// A date ahead for a while (a clock set wrong, a trip) and then right again: boards started
// and the calendar opened meanwhile leave the streak as it was.
TEST_F(DailyBoard, TheClockAheadOnceLeavesTheStreakAsItWas) {
    start("2026-12-22");
    // Three wins on their own days, the last on the 24th, give the streak that each wrong date
    // below puts at risk.
    run("daily\nplay-solution\ntoday 2026-12-23\ndaily\nplay-solution\ntoday 2026-12-24\ndaily\nplay-solution\n"
        "expect daily.streak 3\n");
    const std::string card = "Canvas/PanelDaily/Card/";
    for (const char* ahead : {"2026-12-26", "2027-01-23", "2027-12-24"}) {  // 2, 30 and 365 days ahead
        SCOPED_TRACE(ahead);
        // Loading a board and opening the calendar both read the record under the wrong date.
        // Showing 0 is right then, but a zero written back to the store would be lost for good
        // once the date is put right.
        run(std::string("today ") + ahead + "\nload Level8\nclick Canvas/TopBar/Daily\nexpect daily.streak 0\n");
        EXPECT_EQ(textAt(card + "Streak"), "Streak 0 \u00b7 Best 3");
        run("today 2026-12-24\nload Level8\nclick Canvas/TopBar/Daily\nexpect daily.streak 3\nexpect stats.dailyStreak 3\n");
        EXPECT_EQ(textAt(card + "Streak"), "Streak 3 \u00b7 Best 3");
    }
    // The streak goes on from 3 to 4, so the stored last day has come through the wrong dates as
    // well, not just the number shown.
    run("today 2026-12-25\ndaily\nplay-solution\nexpect daily.streak 4\nexpect prefs.dailyStreak 4\n");
}

// A save that holds a year of days after today (an edited save, a clock that was far ahead):
// today's win stays in the record, and the day pays once.
TEST_F(DailyBoard, AYearOfDaysAfterTodayInTheSaveNeitherPushesTodayOutNorPaysTwice) {
    start("2026-12-24");
    std::string later;
    // Starts at 2 because tomorrow, at 1, is still allowed: the first date is the 26th, the first
    // one out of range. There are exactly as many as a record keeps, so if they were not dropped
    // on reading, today's win would be the oldest entry and the first to go.
    for (int i = 2; i < 2 + daily::kDaysKept; ++i) later += (later.empty() ? "" : " ") + platform::dateText(plusDays(day("2026-12-24"), i));
    // The expected list holds today alone, so the future days are gone from the store after the
    // win, while the count of days won keeps them.
    run("set dailyDays text \"" + later + "\"\nset dailyWon int " + std::to_string(daily::kDaysKept) +
        "\ndaily\nplay-solution\nexpect prefs.rewardPending 35\nexpect prefs.dailyDays 2026-12-24*\n"
        "expect daily.todayState \"won in par\"\n");
    const std::string log = run("dump\n");
    // The dump prints the log with its quotes escaped, so the text looked for has a backslash
    // before each quote.
    EXPECT_NE(log.find("Stored \\\"dailyDays\\\" with 366 days after 2026-12-25, 2026-12-26 first"), std::string::npos);
    // The second win is recognised only if the first is still in the list. Nothing is pending
    // after it, and the count is one more than the save began with, not two.
    run("click Canvas/PanelLevelCompleted/Card/RestartButton\nframes 2\nplay-solution\nexpect prefs.rewardPending 0\n"
        "expect prefs.dailyWon " + std::to_string(daily::kDaysKept + 1) + "\n");
}

// A game that goes while a day's puzzle is asked for, on the way or on screen, leaves nothing
// behind: the next game made in the same process deals the level it plays as it always does,
// even where that level plays on the day's board.
TEST(DailyHandOff, AFreshGameAfterADailyPuzzleDealsTheLevelNormally) {
    platform::Log::setEcho(false);
    const std::string today = "2026-12-24";  // a Thursday: Level11
    const Date date = day(today.c_str());
    const std::string scene = daily::sceneFor(date);
    // Looks for a level that shares the day's scene. On any other scene a day left behind could
    // not be mistaken for the level's own board, and the test would show less.
    int level = 7;
    while (sceneForLevel(level) != scene) ++level;
    const std::string playLevel = "set level int " + std::to_string(level) + "\nset levelCurrent int " +
                                  std::to_string(level) + "\nload " + scene + "\nsettle\n";
    // Each call makes a game of its own in this process, plays the level and returns its printed
    // position; the game is gone when the call returns.
    const auto playsLevel = [&](const std::string& what) {
        platform::Harness h;
        registerGameScenes(h.engine());
        const auto played = testing::playScript(h, playLevel + "expect daily.playing null\nposition\n");
        EXPECT_EQ(played.code, 0) << what << ": " << played.err;
        return played.out;
    };
    // Taken before this test has played any daily puzzle, so it is the board to compare all later
    // games with.
    const std::string dealt = playsLevel("a game that never saw a daily puzzle");
    const std::string dailyBoard = describePosition(planDeal(daily::dealKey(date), dealShapeForScene(scene)).position) + "\n";
    // If the level and the day dealt the same board, the comparisons below would pass even with
    // the day left behind, so the test stops here.
    ASSERT_NE(dealt, dailyBoard);

    const std::string card = "Canvas/PanelDaily/Card/";
    // Three moments at which a day is in transit: asked for and not loaded, won and on screen,
    // asked for again by Restart and not loaded. The first and third scripts stop without running
    // frames, which is what leaves the load undone.
    const struct {
        const char* name;
        std::string script;  // played on a game of its own that then goes
    } cases[] = {
        {"the calendar's Play pressed, the puzzle not loaded yet",
         "load Level8\nclick Canvas/TopBar/Daily\nclick " + card + "Play\nexpect scene Level8\n"},
        {"the puzzle won, its card on screen", "daily\nplay-solution\nexpect isCompleted true\n"},
        {"the puzzle restarted, not loaded again yet", "daily\nclick Canvas/BottomBar/Restart\nclick Canvas/BottomBar/Restart\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block ends this game before the next is made, so whatever reaches the next
            // one has outlived the host.
            platform::Harness h;
            registerGameScenes(h.engine());
            const auto played = testing::playScript(h, "today " + today + "\nset level int 17\nset levelCurrent int 17\n" + c.script);
            ASSERT_EQ(played.code, 0) << played.err;
        }
        EXPECT_EQ(playsLevel(c.name), dealt);
    }
}

// --- kept across a restart, an export and import, and a kill ---------------------------------

TEST(DailySave, TheRecordSurvivesARestartAndAnExportAndImport) {
    TempDir dir("bowlful-daily");
    const std::string save = dir.file("prefs.sqlite3"), exported = dir.file("carried.sqlite3"),
                      other = dir.file("other/prefs.sqlite3");
    // Lives outside the block below, because the record is read while the first game runs and
    // compared after that game and its store are gone.
    daily::Record won;
    {
        std::string error;
        // The host takes over the store, so the end of the block also lets go of the file before
        // it is opened again under the same path.
        platform::Harness h(platform::PrefStore::open(save, error));
        registerGameScenes(h.engine());
        const auto played =
            testing::playScript(h, "today 2026-12-23\ndaily\nplay-solution\ntoday 2026-12-24\ndaily\nplay-solution\n");
        ASSERT_EQ(played.code, 0) << played.err;
        won = daily::stored();
        EXPECT_EQ(won.streak, 2);
    }
    std::string error;
    {
        platform::Harness again(platform::PrefStore::open(save, error));
        EXPECT_EQ(daily::stored(), won) << "after a restart";
    }
    ASSERT_TRUE(platform::exportSave(save, exported, checkSavedEntry, platform::ExistingFile::Keep, error)) << error;
    { platform::PrefStore::open(other, error)->setInt(keys::kDailyWon, 99); }
    platform::SaveChange done;
    // The other save already holds a count of 99, written just above, so the import has to replace
    // a value and not merely fill an empty save.
    ASSERT_TRUE(platform::importSave(other, exported, checkSavedEntry, done, error)) << error;
    platform::Harness imported(platform::PrefStore::open(other, error));
    EXPECT_EQ(daily::stored(), won) << "after an export and import";
}

// The day goes with the load of its board and nowhere else: a plain load of the same board
// afterwards deals the level, and a host made afresh on the same save, the game started
// again, has neither a day nor the last run's win.
TEST(DailyHandOff, TheDayGoesWithItsLoadAndANewHostKeepsNothingOfTheLastRun) {
    TempDir dir("bowlful-daily-handoff");
    const std::string save = dir.file("prefs.sqlite3");
    // Each call opens the same file with a new host, which is the game quit and started again:
    // what the second call sees can have come only through the save or through state left in the
    // process.
    const auto play = [&](const std::string& script) {
        std::string error;
        platform::Harness h(platform::PrefStore::open(save, error));
        registerGameScenes(h.engine());
        std::ostringstream out, err;
        app::Runner runner(h, out, err);
        std::istringstream in(script);
        EXPECT_EQ(runner.run(in, "test"), 0) << script << err.str();
    };
    // Level 17 plays on Level8; 2026-12-24, a Thursday, on Level11. The first run wins the level,
    // plays the day, loads its board again without it, and ends as the calendar asks for the day.
    play("today 2026-12-24\nset level int 17\nset levelCurrent int 17\nload Level8\nplay-solution\n"
         "expect stats.lastWin.level 17\ndaily\nexpect scene Level11\nexpect daily.playing 2026-12-24\n"
         "load Level11\nexpect daily.playing null\nload Level8\nclick Canvas/TopBar/Daily\n"
         "click Canvas/PanelDaily/Card/Play\nexpect scene Level8\n");
    // The first run ended with Play pressed and the day's board not loaded. Here Level11, the very
    // board of that day, is loaded plainly and has to deal the level; the win is gone too, as it
    // belonged to the run.
    play("today 2026-12-24\nexpect stats.lastWin null\nload Level11\nexpect daily.playing null\n"
         "expect stats.lastWin null\n");
}

TEST(DailySave, AKillDuringTheWinningDropSavesTheWholeWinOrNothingOfIt) {
    TempDir dir("bowlful-daily-kill");
    const std::string path = dir.file("prefs.sqlite3");
    const Date today = day("2026-12-24");
    // Planned and solved once, outside the loop, so each run repeats the same taps and its writes
    // can be counted from the same point.
    const rules::Position dealt = planDeal(daily::dealKey(today), dealShapeForScene(daily::sceneFor(today))).position;
    const SolveResult way = solve(dealt);
    ASSERT_EQ(way.outcome, SolveOutcome::Solved);
    // All the keys one win must write together: the five of the daily record, the pending reward
    // and the score. They are counted below, so a key that a win need not write would break the
    // test if listed here.
    const char* dailyKeys[] = {keys::kDailyWon, keys::kDailyStreak, keys::kDailyBestStreak, keys::kDailyDays,
                               keys::kDailyLastWon, keys::kRewardPending, keys::kScore};
    // The first function plays the puzzle with the process set to die at write n; the second looks
    // at what the save then holds and is told whether the play got to its end.
    const int kills = bowlful::testing::killAtEachWrite(
        path,
        [&](std::unique_ptr<platform::PrefStore> store, int n) {
            platform::Harness h(std::move(store));
            registerGameScenes(h.engine());
            platform::Today::set(today);
            h.load(daily::sceneFor(today), {.day = today});
            h.frame();
            Board* b = activeBoard(h.scene());
            // A different board would make the prepared taps meaningless. The codes 3 and 4 tell a
            // wrong board from a win that did not complete.
            if (!b || b->position() != dealt) return 3;
            const auto tap = [&](int bowl) { h.press(*b->ui.Scrollview->find("Bowl" + std::to_string(bowl))); };
            for (size_t i = 0; i < way.moves.size(); ++i) {
                // Set just before the last move, so the writes of the earlier moves do not count
                // and write 1 is the first one of the winning drop.
                if (i + 1 == way.moves.size()) platform::storage_faults::killAtWrite(n);
                tap(way.moves[i].from);
                tap(way.moves[i].to);
                // Lets each move finish before the next tap, which could otherwise meet a ball
                // still on its way.
                h.settle();
            }
            return b->snapshot().completed ? 0 : 4;
        },
        [&](platform::PrefStore& store, bool gotThrough) {
            int saved = 0;
            // The save began without these keys, so the mere presence of a value shows that the
            // win wrote it.
            for (const char* k : dailyKeys) saved += store.value(k).has_value();
            // Either 0 or all 7. Anything between would be half a win, such as a day marked as won
            // with its reward lost, and that day would not pay again.
            EXPECT_TRUE(saved == 0 || saved == static_cast<int>(std::size(dailyKeys))) << saved << " of the win's keys saved";
            if (saved > 0) {
                EXPECT_EQ(store.value(keys::kDailyDays), platform::PrefStore::Value(std::string("2026-12-24*")));
                EXPECT_EQ(store.value(keys::kRewardPending), platform::PrefStore::Value(35));
                EXPECT_EQ(store.value(keys::kScore), platform::PrefStore::Value(0.35f)) << "the gift meter's share";
            }
            if (gotThrough) {
                // Saving nothing passes the check above, so a run that was not killed has to show
                // that something was saved.
                EXPECT_GT(saved, 0) << "a win that got through saved nothing";
            }
        });
    // Without at least one kill the loop would have tested an ordinary win and nothing else.
    EXPECT_GE(kills, 1);
}

}  // namespace
}  // namespace bowlful
