// The puzzle of the day, and the local date the game takes for today.
#include <ostream>

#include "platform/calendar.h"
#include "profile/Daily.h"
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

void today(Runner& r, const Args& a) {
    if (a.empty())
        r.out() << "today: " << platform::dateText(platform::Today::date()) << "\n";
    else
        platform::Today::set(dateArg("today", a[0]));
}

// As the calendar's buttons open it: today's, or yesterday's while it is not won.
void dailyPuzzle(Runner& r, const Args& a) {
    const platform::Date today = platform::Today::date();
    const platform::Date day = a.empty() ? today : dateArg("daily", a[0]);
    if (!daily::playable(daily::stored(), day, today))
        throw RunnerError("daily: the puzzle of " + platform::dateText(day) + " cannot be played on " +
                          platform::dateText(today) + ": only today's, and yesterday's while it is not won");
    r.open(daily::sceneFor(day), {.day = day});
}

constexpr Runner::Row kCommands[] = {
    {"today", "today [YYYY-MM-DD]", 0, 1, false, today},
    {"daily", "daily [YYYY-MM-DD]", 0, 1, false, dailyPuzzle},
};

}  // namespace

void addDailyCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
