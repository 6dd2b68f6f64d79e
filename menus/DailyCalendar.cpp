/*
 * Draws one month of the daily puzzle and turns presses on it into a played day, a chosen day or a
 * replay. Opening, paging and choosing a day end in showMonth, which rereads the stored record and
 * the date, redraws the cells and decides which buttons are offered. It also records the month
 * shown, against which playCell later decodes a cell's index. Two further scripts poll on each
 * frame: one draws how everyone did on a day, the other keeps a button's day number current, and
 * both write only when something has changed.
 */
#include "menus/DailyCalendar.h"

#include <algorithm>

#include "platform/scene.h"
#include "platform/words.h"
#include "profile/Daily.h"
#include "profile/Sync.h"
#include "profile/Links.h"

namespace bowlful {

using platform::Date;

namespace {

// Indexed by month number minus one, so the order must stay January to December.
constexpr const char* kMonthNames[] = {
    platform::english("January"),
    platform::english("February"),
    platform::english("March"),
    platform::english("April"),
    platform::english("May"),
    platform::english("June"),
    platform::english("July"),
    platform::english("August"),
    platform::english("September"),
    platform::english("October"),
    platform::english("November"),
    platform::english("December")};

// White at alpha 110 of 255, so a face drawn with it is about 43% opaque.
constexpr platform::Color kComingDay{255, 255, 255, 110};

void setChild(platform::GameObject* cell, int child, bool active) {
    if (platform::GameObject* c = cell->child(child)) c->SetActive(active);
}

}  // namespace

// The choice goes back to today at each opening, and is set before showMonth, which reads it for
// the ring and for Watch.
void DailyCalendar::open() {
    if (panel) panel->SetActive(true);
    const Date now = platform::Today::date();
    chosen_ = now;
    showMonth(now.year, now.month);
}

void DailyCalendar::showMonth(int year, int monthNumber) {
    year_ = year;
    month_ = monthNumber;
    const Date now = platform::Today::date();
    const daily::Record record = daily::stored();
    if (month) month->sayWithWords("{} {}", {kMonthNames[monthNumber - 1], std::to_string(year)});
    const Date first{year, monthNumber, 1};
    // The index of the cell holding the 1st. With a lead of 2, cells 0 and 1 work out as days -1
    // and 0 and are hidden, cell 2 is day 1, and a 31-day month ends in cell 32. playCell inverts
    // the same sum, so the two must change together.
    const int lead = platform::weekday(first);
    const int days = platform::daysInMonth(year, monthNumber);
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        platform::GameObject* cell = cells[static_cast<size_t>(i)];
        const int day = i - lead + 1;
        const bool inMonth = day >= 1 && day <= days;
        cell->SetActive(inMonth);
        if (!inMonth) continue;
        const Date d{year, monthNumber, day};
        const daily::DayState state = daily::stateOf(record, d);
        setChild(cell, 0, d == now || d == chosen_);
        // Days still to come are dimmed: nothing to play there yet.
        if (auto* face = cell->get<platform::Image>()) face->color = d > now ? kComingDay : platform::Color{255, 255, 255, 255};
        if (auto* number = cell->child(1)->get<platform::Text>()) number->text = std::to_string(day);
        // A day won in par passes this test too, so it carries both the tick and the star.
        setChild(cell, 2, state != daily::DayState::NotWon);
        setChild(cell, 3, state == daily::DayState::WonInPar);
    }
    // A month before the calendar's first or after today has nothing to show.
    if (previous) previous->interactable = Date{year, monthNumber, 1} > platform::kFirstDate;
    // Compares the month's last day: with today 15 May, April (ending on the 30th) allows a step
    // forward and May does not.
    if (next) next->interactable = Date{year, monthNumber, days} < now;
    if (today) {
        switch (daily::stateOf(record, now)) {
            case daily::DayState::NotWon: today->say("Today's puzzle is waiting"); break;
            case daily::DayState::Won: today->say("Today's puzzle won"); break;
            case daily::DayState::WonInPar: today->say("Today's puzzle won in par"); break;
        }
    }
    if (streak)
        streak->say("Streak {} · Best {}", {std::to_string(daily::currentStreak(record, now)), std::to_string(record.best)});
    // Going through day numbers carries the step back over the start of a month or a year.
    const Date before = platform::dateOfDay(platform::dayNumber(now) - 1);
    const bool offerYesterday = now > platform::kFirstDate && daily::playable(record, before, now);
    if (yesterday) yesterday->gameObject().SetActive(offerYesterday);
    // Paging to another month hides Watch but keeps the choice, so paging back offers it again.
    const bool offerWatch = chosen_ && chosen_->year == year && chosen_->month == monthNumber &&
                            daily::solveOf(*chosen_).has_value();
    if (watch) watch->gameObject().SetActive(offerWatch);
    layOutButtons(offerYesterday, offerWatch);
}

void DailyCalendar::layOutButtons(bool offerYesterday, bool offerWatch) {
    // Alone, today's button stands in the middle; beside the others, on the left.
    constexpr float kGap = 40;
    constexpr float kWidths[] = {360, 360, 200};  // as the scene builds them
    platform::Button* row[] = {play, offerYesterday ? yesterday : nullptr, offerWatch ? watch : nullptr};
    // Starts one gap short because the loop adds a gap after each button. All three give 360 + 360
    // + 200 + 80 = 1000, so x starts at -500 and the centres fall at -320, 80 and 400; today's
    // button alone lands at 0.
    float total = -kGap;
    for (int i = 0; i < 3; ++i)
        if (row[i]) total += kWidths[i] + kGap;
    float x = -total / 2;
    for (int i = 0; i < 3; ++i) {
        if (!row[i]) continue;
        const platform::Vec3 at = row[i]->gameObject().localPosition();
        row[i]->gameObject().setLocalPosition({x + kWidths[i] / 2, at.y, at.z});
        x += kWidths[i] + kGap;
    }
}

// The button's state is tested here as well, so a call that does not come from a press keeps to
// the same limit.
void DailyCalendar::previousMonth() {
    if (previous && !previous->interactable) return;
    showMonth(month_ == 1 ? year_ - 1 : year_, month_ == 1 ? 12 : month_ - 1);
}

void DailyCalendar::nextMonth() {
    if (next && !next->interactable) return;
    showMonth(month_ == 12 ? year_ + 1 : year_, month_ == 12 ? 1 : month_ + 1);
}

// Makes no check itself; playCell and playYesterday ask daily::playable first.
void DailyCalendar::playDay(const Date& d) {
    daily::play(d);
}

void DailyCalendar::playCell(int index) {
    const int day = index - platform::weekday(Date{year_, month_, 1}) + 1;
    if (day < 1 || day > platform::daysInMonth(year_, month_)) return;
    const Date d{year_, month_, day};
    const Date now = platform::Today::date();
    if (daily::playable(daily::stored(), d, now)) {
        playDay(d);
        return;
    }
    // A press chooses past days only; today becomes the choice through open().
    if (d >= now) return;
    chosen_ = d;
    // Redrawing moves the ring and works out again whether Watch is offered.
    showMonth(year_, month_);
}

void DailyCalendar::watchChosen() {
    if (!chosen_) return;
    const auto solve = daily::solveOf(*chosen_);
    if (!solve) return;
    // As a shared replay opens: the board checks the moves by the rules before it plays them.
    links::Link replay;
    replay.kind = links::Kind::Replay;
    replay.day = chosen_;
    replay.moves = solve->moves;
    links::open(links::plan(replay));
}

void DailyCalendar::playToday() { playDay(platform::Today::date()); }

// Takes the date anew and repeats showMonth's test, since midnight may have passed since the
// button was shown.
void DailyCalendar::playYesterday() {
    const Date now = platform::Today::date();
    const Date before = platform::dateOfDay(platform::dayNumber(now) - 1);
    if (now > platform::kFirstDate && daily::playable(daily::stored(), before, now)) playDay(before);
}

// With no day, no client or no answer yet, `e` stays null and the view is hidden once, on the
// change.
void EveryoneView::Update() {
    if (!view) return;
    const std::optional<Date> d = day ? day() : std::nullopt;
    sync::Client* client = sync::hostClient();
    const sync::Everyone* e = nullptr;
    if (d && client) {
        const std::string date = platform::dateText(*d);
        client->askEveryone(date);
        e = client->everyoneOn(date);
    }
    // Drawn again only when the day or its answer changes (every bar's count included).
    const auto now = e ? std::optional(std::pair(*d, *e)) : std::nullopt;
    // shown_ holds a copy of the answer rather than its pointer, so an answer updated in place
    // still counts as a change.
    if (now == shown_) return;
    shown_ = now;
    view->SetActive(e != nullptr);
    if (!e) return;
    if (players) {
        const std::string n = std::to_string(e->players), helped = std::to_string(e->helped);
        if (saysDate)
            e->helped ? players->say("{}: {} players won it, {} with hints or the extra bowl", {platform::dateText(*d), n, helped})
                      : players->say("{}: {} players won it", {platform::dateText(*d), n});
        else
            e->helped ? players->say("{} players won it, {} with hints or the extra bowl", {n, helped})
                      : players->say("{} players won it", {n});
    }
    // The order of cases matters: a negative share blanks the line, a player who had help is told
    // so before any rank is considered, and a negative `beat` leaves the share alone.
    if (place) {
        const std::string share = std::to_string(e->inParShare), beat = std::to_string(e->beat);
        if (e->inParShare < 0) place->say("");
        else if (e->played && e->helpedMe) place->say("{}% finished in par; with help you are not ranked", {share});
        else if (e->beat >= 0) place->say("{}% finished in par; you beat {}%", {share, beat});
        else place->say("{}% finished in par", {share});
    }
    // Starting at 1 keeps the division below from dividing by zero when every bar is empty.
    int most = 1;
    for (const auto& b : e->bars) most = std::max(most, b.players);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        platform::GameObject* bar = bars[i];
        const bool used = i < e->bars.size();
        bar->SetActive(used && e->bars[i].players > 0);
        if (!used) continue;
        const auto& b = e->bars[i];
        // Heights are relative to the fullest bar: with barHeight 100, 5 players against 20 give
        // 25, while 1 against 100 would give 1 and is raised to 4 to stay visible.
        const float h = std::max(4.0f, barHeight * static_cast<float>(b.players) / static_cast<float>(most));
        bar->size.y = h;
        const platform::Vec3 at = bar->localPosition();
        // Half the height is added so that the bar's foot stays on barBottom whatever its height.
        bar->setLocalPosition({at.x, barBottom + h / 2, at.z});
        // Both ends of a bar's range count as inside it; a solve made with help marks no bar.
        const bool mine = e->played && !e->helpedMe && e->moves >= b.from && e->moves <= b.to;
        if (auto* image = bar->get<platform::Image>()) image->color = mine ? platform::Color{255, 193, 7, 255} : platform::Color{255, 255, 255, 200};
    }
}

void DailyButton::Update() {
    if (!day) return;
    std::string today = std::to_string(platform::Today::date().day);
    if (day->text != today) day->text = std::move(today);
}

}  // namespace bowlful
