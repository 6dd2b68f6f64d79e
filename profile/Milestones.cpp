#include "profile/Milestones.h"

#include <string>

#include "platform/prefs.h"
#include "platform/runtime.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"

namespace bowlful {

using platform::PlayerPrefs;

namespace {

// The gift, the next background of the series, and that background worn unless the shop's
// choice stands; all in one commit. `what` names the milestone in the log.
int reach(const std::string& what) {
    platform::PrefGroup milestone;
    if (Game::Instance) {
        Game::Instance->SetCoins(Milestones::kGiftCoins);
    } else {
        // No wallet in this scene: the stored balance takes the gift, as the wallet would.
        const long long sum = static_cast<long long>(storedCoins()) + Milestones::kGiftCoins;
        PlayerPrefs::SetInt(keys::kCoins, sum > Game::kCoinCeiling ? Game::kCoinCeiling : static_cast<int>(sum));
    }
    const int stage = Milestones::unlocked();
    if (stage >= Milestones::kSeriesLength) {
        platform::Log::write("Milestone: " + what + "; " + std::to_string(Milestones::kGiftCoins) +
                             " coins (every milestone background is unlocked)");
        return Milestones::kGiftCoins;
    }
    const char* background = Milestones::kBackgrounds[stage];
    PlayerPrefs::SetInt(keys::kMilestoneBackgrounds, stage + 1);
    // The theme shop stores its selection with every choice the player makes there: a save
    // that holds one has a background the player picked, and it stays.
    const bool chosenInShop = PlayerPrefs::store().value(keys::kThemeSelected).has_value();
    if (!chosenInShop) PlayerPrefs::SetString(keys::kIsTheme, background);
    platform::Log::write("Milestone: " + what + "; " + std::to_string(Milestones::kGiftCoins) +
                         " coins and background \"" + background + "\"" +
                         (chosenInShop ? " (the shop's choice stays worn)" : ""));
    return Milestones::kGiftCoins;
}

}  // namespace

int Milestones::onLevelWon(int level, bool firstWin) {
    if (!firstWin || level <= 0 || level % kLevelsApart != 0) return 0;
    return reach("level " + std::to_string(level) + " won");
}

int Milestones::onDailyStreak(int streak) {
    if (streak < kDailyStreakDays || storedFlag(keys::kDailyStreakRewarded)) return 0;
    platform::PrefGroup milestone;
    PlayerPrefs::SetInt(keys::kDailyStreakRewarded, 1);
    return reach(std::to_string(streak) + "-day daily streak");
}

int Milestones::unlocked() { return storedIntWithin(keys::kMilestoneBackgrounds, 0, 0, kSeriesLength); }

}  // namespace bowlful
