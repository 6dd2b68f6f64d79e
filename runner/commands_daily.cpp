// The puzzle of the day, and the local date the game takes for today.
#include <ostream>

#include "platform/calendar.h"
#include "platform/runtime.h"
#include "profile/Daily.h"
#include "profile/DailyShare.h"
#include "profile/Game.h"
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

void today(Runner& r, const Args& a) {
    if (a.empty())
        r.out() << "today: " << platform::dateText(platform::Today::date()) << "\n";
    else
        platform::Today::set(dateArg("today", a[0]));
}

// The text the card's Share hands out for the last daily puzzle won in this run (the record
// keeps only whether a day was won, not how), in the current language.
void shareText(Runner& r) {
    const auto win = Game::Instance ? Game::Instance->lastDailyWin : std::nullopt;
    if (!win) throw RunnerError("daily share: no daily puzzle was won in this run");
    r.out() << daily::shareText(*win, platform::Application::pageAddress()) << "\n";
}

// As the calendar's buttons open it: today's, or yesterday's while it is not won.
void dailyPuzzle(Runner& r, const Args& a) {
    if (!a.empty() && a[0] == "share") return shareText(r);
    const platform::Date today = platform::Today::date();
    const platform::Date day = a.empty() ? today : dateArg("daily", a[0]);
    if (!daily::playable(daily::stored(), day, today))
        throw RunnerError("daily: the puzzle of " + platform::dateText(day) + " cannot be played on " +
                          platform::dateText(today) + ": only today's, and yesterday's while it is not won");
    r.open(daily::sceneFor(day), {.day = day});
}

constexpr Runner::Row kCommands[] = {
    {"today", "today [YYYY-MM-DD]", 0, 1, false, today},
    {"daily", "daily [YYYY-MM-DD|share]", 0, 1, false, dailyPuzzle},
};

}  // namespace

void addDailyCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
