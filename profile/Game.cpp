#include "profile/Game.h"

#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"

namespace bowlful {

Game* Game::Instance = nullptr;

void Game::Awake() {
    if (Instance) {
        // A later scene's copy: the first wallet keeps the balance.
        platform::destroy(gameObject());
        return;
    }
    Instance = this;
    // The balance comes from the store when the first wallet wakes, so a reward paid before
    // any shop has started adds to what the player has instead of overwriting it.
    Coins = storedCoins();
    platform::keepAcrossLoads(gameObject());
}

void Game::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Game::changeBy(long long amount) {
    const long long wanted = static_cast<long long>(Coins) + amount;
    const long long kept = wanted < 0 ? 0 : wanted > kCoinCeiling ? kCoinCeiling : wanted;
    if (kept != wanted)
        platform::Log::write("The wallet holds 0 to " + std::to_string(kCoinCeiling) + " coins; " +
                             std::to_string(Coins) + (amount < 0 ? " - " : " + ") +
                             std::to_string(amount < 0 ? -amount : amount) + " stops at " + std::to_string(kept));
    Coins = static_cast<int>(kept);
    platform::PlayerPrefs::SetInt(keys::kCoins, Coins);
}

void Game::UseCoins(int amount) { changeBy(-static_cast<long long>(amount)); }

void Game::SetCoins(int amount) { changeBy(amount); }

bool Game::HasEnoughCoins(int amount) const { return Coins >= amount; }

void Game::PayLevelReward(int amount) {
    platform::PrefGroup payment;
    SetCoins(amount);
    platform::PlayerPrefs::SetInt(keys::kRewardPending, 0);
}

void Game::PayPendingReward() {
    const int pending = storedRewardPending();
    if (pending == 0) return;
    platform::Log::write("Paid the reward of the level won last: " + std::to_string(pending) + " coins");
    PayLevelReward(pending);
}

}  // namespace bowlful
