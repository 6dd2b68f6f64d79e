#pragma once
// Milestones: every hundredth level won, and the first daily streak of a week, give a small
// gift of coins and unlock the next background of a series of its own (names apart from the
// shop's "Back" backgrounds). A newly unlocked one is worn at once, unless the player has
// chosen a background in the shop: the shop's choice stays.

#include <iterator>

namespace bowlful {

class Milestones {
public:
    static constexpr int kLevelsApart = 100;       // levels 100, 200, ... are milestones
    static constexpr int kDailyStreakDays = 7;     // the first streak this long is one
    static constexpr int kGiftCoins = 100;         // coins, each milestone
    // The series, in the order they unlock; after the last, milestones give the gift alone.
    static constexpr const char* kBackgrounds[] = {"Milestone1", "Milestone2", "Milestone3", "Milestone4"};
    static constexpr int kSeriesLength = static_cast<int>(std::size(kBackgrounds));

    // A level won: the gift and the next background when it is a milestone won the first time.
    // Returns the coins given (0 for no milestone). Call inside the win's PrefGroup.
    static int onLevelWon(int level, bool firstWin);
    // The daily puzzle's streak after a win: the first time it reaches a week, the milestone.
    static int onDailyStreak(int streak);

    // Backgrounds of the series unlocked so far (0 to kSeriesLength).
    static int unlocked();
};

}  // namespace bowlful
