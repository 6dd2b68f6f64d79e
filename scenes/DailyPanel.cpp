// "PanelDaily": the month's calendar of the daily puzzle (menus/DailyCalendar.h), opened by
// the "Daily" button in the top row, which shows today's day of the month.

#include "scenes/DailyPanel.h"

#include "menus/DailyCalendar.h"
#include "platform/calendar.h"
#include "platform/words.h"
#include "scenes/Ui.h"

namespace bowlful {

using platform::GameObject;
using platform::Scene;
using platform::Vec2;
using namespace ui;

namespace {

// With Monday as the first column, a 31-day month that starts on a Sunday fills 6 + 31 = 37 cells,
// more than five rows of 7 hold, so the grid needs 42.
constexpr int kWeeks = 6;                  // the most weeks a month touches
constexpr Vec2 kCell{120, 120};            // a day's cell, canvas points
constexpr float kCellGap = 12;             // between cells
constexpr float kFirstWeekY = 300;         // the first week's centre on the card

constexpr int kBars = 7;                   // in par, and six spans over it
constexpr Vec2 kBar{30, 80};               // a full bar
constexpr float kBarGap = 8;

}  // namespace

// The script goes on `parent` and not on the node it shows, so hiding that node leaves the
// script's own object active. `day` is a function rather than a date because the chosen day can
// change after the view is built, and it may give no day at all.
void buildEveryoneView(Scene& scene, GameObject& parent, Vec2 at, std::function<std::optional<platform::Date>()> day,
                       bool saysDate) {
    auto& everyone = parent.add<EveryoneView>();
    // The words on the left, the chart on the right: one low row, between a card and the
    // bottom bar.
    GameObject& view = node(scene, parent, "Everyone", at, {1000, 100});
    everyone.view = &view;
    everyone.players = text(scene, view, "Players", "", {-160, 24}, {660, 44}, 30).get<platform::Text>();
    everyone.place = text(scene, view, "Place", "", {-160, -24}, {660, 44}, 30, kGold).get<platform::Text>();
    // Bars are placed by their centres, so a full bar of 80 centred on 0 stands on y = -40. A
    // shorter bar keeps that baseline only if its centre moves down too: height 40 needs centre
    // -20.
    everyone.barBottom = -kBar.y / 2;
    everyone.barHeight = kBar.y;
    const float step = kBar.x + kBarGap;
    // The bars are centred on x = 340 in steps of 38, from 226 to 454. Their left edge, 211, stays
    // clear of the words, which end at 170.
    for (int i = 0; i < kBars; ++i)
        everyone.bars.push_back(&image(scene, view, "Bar" + std::to_string(i + 1), "item",
                                       {340 + (i - (kBars - 1) / 2.0f) * step, 0}, kBar));
    everyone.day = std::move(day);
    everyone.saysDate = saysDate;
    view.SetActive(false);
}

void buildDailyPanel(Scene& scene, GameObject& canvas, GameObject& topBar) {
    GameObject& panel = backdrop(scene, canvas, "PanelDaily", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, 0}, {1000, 1500});
    text(scene, card, "Title", "", {0, 660}, {700, 110}, 72).get<platform::Text>()->say("DAILY PUZZLE");
    GameObject& close = closeButton(scene, card, {430, 670});

    GameObject& previous = button(scene, card, "Previous", "button.blue", {-390, 520}, {110, 100});
    previous.get<platform::Button>()->disabledTint = kDimmedButton;
    icon(scene, previous, "Icon", Icon::Back, {0, 0}, {60, 60});
    GameObject& month = text(scene, card, "Month", "", {0, 520}, {600, 90}, 56);
    GameObject& next = button(scene, card, "Next", "button.blue", {390, 520}, {110, 100});
    next.get<platform::Button>()->disabledTint = kDimmedButton;
    icon(scene, next, "Icon", Icon::Forward, {0, 0}, {60, 60});

    const float step = kCell.x + kCellGap;
    // The centre of the Monday column: -3 * 132 = -396, with Sunday at 396. The outer cells reach
    // 456 either side, inside the card's 500.
    const float left = -3 * step;
    const char* weekdays[] = {platform::english("Mon"), platform::english("Tue"), platform::english("Wed"),
                             platform::english("Thu"), platform::english("Fri"), platform::english("Sat"),
                             platform::english("Sun")};
    for (int c = 0; c < 7; ++c)
        text(scene, card, std::string("Weekday") + std::to_string(c + 1), "", {left + c * step, 410}, {kCell.x, 50}, 34)
            .get<platform::Text>()
            ->say(weekdays[c]);

    // The listeners below hold this component by reference, so it has to stay in place for as long
    // as their buttons can be pressed.
    auto& calendar = panel.add<DailyCalendar>();
    calendar.panel = &panel;
    GameObject& days = node(scene, card, "Days", {0, 0});
    // A cell's index is its place in the grid, not a day of the month: "Day1" is the first Monday
    // cell even when the month starts later in the week. The numbers therefore start empty.
    for (int i = 0; i < 7 * kWeeks; ++i) {
        // Cell 16 is column 2, row 2: x = -396 + 264 = -132, y = 300 - 264 = 36. Rows reuse the
        // column step, which holds only while cells are square.
        const Vec2 at{left + (i % 7) * step, kFirstWeekY - (i / 7) * step};
        GameObject& cell = image(scene, days, "Day" + std::to_string(i + 1), "item", at, kCell);
        cell.add<platform::Button>().addListener([&calendar, i] { calendar.playCell(i); });
        // Sticks out 12 points on each side, exactly the gap between cells, so a larger frame
        // would overlap the neighbours.
        image(scene, cell, "Today", "hint.from", {0, 0}, {kCell.x + 24, kCell.y + 24}).SetActive(false);
        text(scene, cell, "Number", "", {0, 6}, {90, 70}, 48, kInk);
        // The two marks sit in opposite lower corners, 18 points apart, so one day can show both.
        icon(scene, cell, "Won", Icon::Check, {32, -32}, {46, 46}, kGreen).SetActive(false);
        icon(scene, cell, "Par", Icon::Star, {-32, -32}, {46, 46}, kGold).SetActive(false);
        // The order matters: cells[i] must be the cell whose listener passes i.
        calendar.cells.push_back(&cell);
    }

    GameObject& today = text(scene, card, "Today", "", {0, -470}, {900, 60}, 44);
    GameObject& streak = text(scene, card, "Streak", "", {0, -545}, {900, 60}, 44, kGold);
    GameObject& play = button(scene, card, "Play", "button.green", {-200, -650}, {360, 120});
    text(scene, play, "Caption", "", {0, 0}, {320, 80}, 48).get<platform::Text>()->say("PLAY TODAY");
    GameObject& yesterday = button(scene, card, "Yesterday", "button.blue", {200, -650}, {360, 120});
    text(scene, yesterday, "Caption", "", {0, 0}, {320, 80}, 40).get<platform::Text>()->say("YESTERDAY");

    calendar.month = month.get<platform::Text>();
    calendar.today = today.get<platform::Text>();
    calendar.streak = streak.get<platform::Text>();
    calendar.previous = previous.get<platform::Button>();
    calendar.next = next.get<platform::Button>();
    calendar.play = play.get<platform::Button>();
    calendar.yesterday = yesterday.get<platform::Button>();
    // Spans -100 to 100, across the ends of Play (-20) and Yesterday (20) as placed above, so it
    // starts hidden; showing all three needs other positions.
    GameObject& watch = button(scene, card, "Watch", "button.blue", {0, -650}, {200, 120});
    text(scene, watch, "Caption", "", {0, 0}, {170, 80}, 40).get<platform::Text>()->say("WATCH");
    watch.SetActive(false);
    calendar.watch = watch.get<platform::Button>();
    watch.get<platform::Button>()->addListener([&calendar] { calendar.watchChosen(); });
    previous.get<platform::Button>()->addListener([&calendar] { calendar.previousMonth(); });
    next.get<platform::Button>()->addListener([&calendar] { calendar.nextMonth(); });
    play.get<platform::Button>()->addListener([&calendar] { calendar.playToday(); });
    yesterday.get<platform::Button>()->addListener([&calendar] { calendar.playYesterday(); });
    // Closing only deactivates the panel, so the calendar and its cells remain for the next
    // opening.
    close.get<platform::Button>()->addListener([&panel] { panel.SetActive(false); });
    // Under the card: how everyone did on the chosen day.
    buildEveryoneView(scene, panel, {0, -830}, [&calendar]() -> std::optional<platform::Date> { return calendar.chosenDay(); },
                      true);
    panel.SetActive(false);

    GameObject& open = button(scene, topBar, "Daily", "button.round", {180, 0}, {100, 100});
    open.add<DailyButton>().day =
        text(scene, open, "Day", std::to_string(platform::Today::date().day), {0, 4}, {70, 60}, 44).get<platform::Text>();
    roundCaption(scene, open, platform::english("DAILY"));
    // This button lives in the top bar, outside the panel, yet its listener uses the panel's
    // calendar: the panel must not be destroyed before it.
    open.get<platform::Button>()->addListener([&calendar] { calendar.open(); });
}

}  // namespace bowlful
