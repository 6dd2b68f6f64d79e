#pragma once
// The daily puzzle's screen: a month of the calendar with the days won (a tick) and won in
// par (a star), today ringed, today's state, the current and best streak, and the buttons
// that play today's puzzle and, while it is not won, yesterday's. A past day pressed is chosen
// (ringed too); "Watch" plays the player's own solve of it back, on a day that has one.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/calendar.h"
#include "platform/object.h"
#include "platform/widgets.h"
#include "profile/Sync.h"

namespace bowlful {

class DailyCalendar : public platform::Script {
public:
    // --- set by the scene (scenes/DailyPanel.cpp) ---
    platform::GameObject* panel = nullptr;
    platform::Text* month = nullptr;    // "December 2026"
    platform::Text* today = nullptr;    // today's state
    platform::Text* streak = nullptr;   // current and best streak
    platform::Button* previous = nullptr;
    platform::Button* next = nullptr;
    platform::Button* play = nullptr;
    platform::Button* yesterday = nullptr;
    platform::Button* watch = nullptr;
    // Six weeks of day cells, Monday first: child 0 today's ring, 1 the number, 2 the tick of
    // a day won, 3 the star of a day won in par. Each is a button, so the keys reach every day
    // (and a screen reader reads it); pressing a day that can be played plays it.
    std::vector<platform::GameObject*> cells;

    // Opens on today's month.
    void open();
    void showMonth(int year, int month);
    void previousMonth();
    void nextMonth();
    void playToday();
    void playYesterday();
    // The day in cell `index` of the month shown, when it can be played; a past day that
    // cannot is chosen instead, for Watch.
    void playCell(int index);
    // Plays the chosen day's solve back (a replay board), when it has one.
    void watchChosen();

    int shownYear() const { return year_; }
    int shownMonth() const { return month_; }
    // The day the calendar tells how everyone did: today, or a past day pressed.
    std::optional<platform::Date> chosenDay() const { return chosen_; }

private:
    void playDay(const platform::Date& d);
    // Today's, yesterday's and Watch side by side, those shown, centred on the card.
    void layOutButtons(bool offerYesterday, bool offerWatch);
    std::optional<platform::Date> chosen_;
    int year_ = 1970;
    int month_ = 1;
};

// How everyone did on a day, from the sync server's last answer: the players who won it, the
// share in par and the player's place in words, and the moves as a small bar chart (the bar of
// the player's own moves in gold). Nothing shows while there is no answer (no server, offline).
// On the object that holds `view`, so it runs while the view is hidden.
class EveryoneView : public platform::Script {
public:
    // --- set by the scene (scenes/DailyPanel.cpp) ---
    platform::GameObject* view = nullptr;
    platform::Text* players = nullptr;  // "Players who won it: 12"
    platform::Text* place = nullptr;    // "41% finished in par; you beat 62%"
    std::vector<platform::GameObject*> bars;  // left to right; drawn up from `barBottom`
    float barBottom = 0, barHeight = 0;
    std::function<std::optional<platform::Date>()> day;  // the day to tell; nothing: none
    bool saysDate = false;  // the calendar names the day it tells

    void Update() override;

private:
    // The day and answer the view shows now, so it is drawn again only when either changes.
    std::optional<std::pair<platform::Date, sync::Everyone>> shown_;
};

// The calendar's button shows today's day of the month, as a calendar on a wall does, and
// turns its page at midnight while the game is open.
class DailyButton : public platform::Script {
public:
    platform::Text* day = nullptr;  // set by the scene
    void Update() override;
};

}  // namespace bowlful
