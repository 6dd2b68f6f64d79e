/*
 * Builds a hidden panel of nine figures and refills it from Statistics::read() when it is shown.
 * openStatistics finds the panel by path and activates it, which reaches
 * StatisticsScreen::onActiveChanged, and refresh then writes the figures. Object names are the
 * only link between the table that builds the rows and the refresh that fills them, so the two
 * must change together. WinNotes likewise waits until it becomes active, then turns the run's last
 * win into up to two notes.
 */
#include "scenes/StatisticsScreen.h"

#include <string>

#include "platform/runtime.h"
#include "platform/words.h"
#include "profile/Game.h"
#include "profile/Milestones.h"
#include "profile/Statistics.h"
#include "scenes/Ui.h"

namespace bowlful {

using platform::GameObject;
using platform::Scene;
using namespace ui;

namespace {

// Has to match the panel name given in buildStatisticsScreen, under a parent named "Canvas";
// otherwise openStatistics finds nothing and returns false.
constexpr const char* kPanelPath = "Canvas/PanelStatistics";
constexpr Color kLabelColour{233, 215, 133, 255};  // the level menu's gold, on the same dark card
constexpr float kRowHeight = 118;                   // canvas points from one figure to the next
// Nine rows run from 470 down to 470 - 8 * 118 = -474, within a card whose lower edge is at -750.
constexpr float kFirstRowY = 470;

// The figures in the order the screen lists them: the row's object name and its words.
struct Row {
    const char* name;
    const char* label;
};
constexpr Row kRows[] = {
    {"LevelsWon", platform::english("Levels won")},
    {"DailyWon", platform::english("Daily puzzles won")},
    {"PerfectWins", platform::english("Perfect wins (in par)")},
    {"FewestMoves", platform::english("Won in the fewest moves")},
    {"Streak", platform::english("Daily streak")},
    {"BestStreak", platform::english("Best daily streak")},
    {"TotalMoves", platform::english("Total moves")},
    {"HintsUsed", platform::english("Hints used")},
    {"Backgrounds", platform::english("Milestone backgrounds")},
};

// A row's figure, said so that it follows a change of language ("{} of {}").
void setValue(GameObject& rows, const char* name, std::string_view english, std::initializer_list<std::string_view> args) {
    // The value is child 1 because the builder creates each row's label first. A name that matches
    // no row is skipped silently, so a misspelt one leaves the initial "0" on screen.
    if (GameObject* row = rows.find(name))
        if (GameObject* v = row->child(1))
            if (auto* t = v->get<platform::Text>()) t->say(english, args);
}

void setValue(GameObject& rows, const char* name, long long value) { setValue(rows, name, "{}", {std::to_string(value)}); }

}  // namespace

GameObject& buildStatisticsScreen(Scene& scene, GameObject& canvas) {
    GameObject& panel = backdrop(scene, canvas, "PanelStatistics", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, 0}, {1000, 1500});
    text(scene, card, "Title", "", {0, 660}, {700, 110}, 80).get<platform::Text>()->say("STATISTICS");
    onClick(closeButton(scene, card, {430, 670}), [&panel] { panel.SetActive(false); });

    GameObject& rows = node(scene, card, "Rows", {0, 0});
    float y = kFirstRowY;
    for (const Row& r : kRows) {
        GameObject& row = node(scene, rows, r.name, {0, y}, {900, kRowHeight});
        // Every label at one size, down one left edge: the box holds the longest at that size.
        platform::Text& label = *text(scene, row, "Label", "", {-110, 0}, {680, 80}, 40, kLabelColour).get<platform::Text>();
        label.say(r.label);
        label.alignLeft = true;
        // Created second, as setValue relies on. Its box spans x 240 to 450, just clear of the
        // label's, which ends at -110 + 340 = 230.
        text(scene, row, "Value", "0", {345, 0}, {210, 80}, 48);
        y -= kRowHeight;
    }

    auto& screen = panel.add<StatisticsScreen>();
    screen.rows = &rows;
    panel.SetActive(false);
    return panel;
}

bool openStatistics(Scene& scene) {
    GameObject* panel = scene.findPath(kPanelPath);
    if (!panel) {
        platform::Log::write("Scene \"" + scene.name() + "\" has no statistics screen");
        return false;
    }
    panel->SetActive(true);
    return true;
}

void StatisticsScreen::onActiveChanged(bool active) {
    if (active) refresh();
}

void StatisticsScreen::refresh() {
    if (!rows) return;
    const StatisticsSummary s = Statistics::read();
    setValue(*rows, "LevelsWon", s.levelsWon);
    setValue(*rows, "DailyWon", s.dailyWon);
    setValue(*rows, "PerfectWins", s.perfectWins);
    setValue(*rows, "FewestMoves", "{}%", {std::to_string(s.fewestMovesPercent())});
    setValue(*rows, "Streak", s.dailyStreak);
    setValue(*rows, "BestStreak", s.dailyBestStreak);
    setValue(*rows, "TotalMoves", s.totalMoves);
    setValue(*rows, "HintsUsed", s.hintsUsed);
    // Two numbers share this row: with two backgrounds unlocked in a series of four it reads "2 of
    // 4".
    setValue(*rows, "Backgrounds", platform::english("{} of {}"), {std::to_string(Milestones::unlocked()), std::to_string(Milestones::kSeriesLength)});
}

void WinNotes::onActiveChanged(bool active) {
    if (!active) return;
    // Without a win both notes are hidden, so the win has to be recorded before the card becomes
    // active.
    const auto win = Game::lastWinOfRun();
    if (newBest) {
        newBest->gameObject().SetActive(win && win->newBest);
        newBest->say("New best");
    }
    if (milestone) {
        milestone->gameObject().SetActive(win && win->giftCoins > 0);
        if (win && win->giftCoins > 0) {
            const std::string coins = std::to_string(win->giftCoins);
            // A gift with streak days names them, any other reads "Milestone!". With streakDays 7,
            // giftCoins 50 and a new background the lines are "7 days in a row!", "+50 coins" and
            // "and a new background". The arguments follow the order of the placeholders.
            if (win->streakDays > 0)
                milestone->say(win->newBackground ? "{} days in a row!\n+{} coins\nand a new background" : "{} days in a row!\n+{} coins",
                               {std::to_string(win->streakDays), coins});
            else
                milestone->say(win->newBackground ? "Milestone!\n+{} coins\nand a new background" : "Milestone!\n+{} coins", {coins});
        }
    }
}

}  // namespace bowlful
