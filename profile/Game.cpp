#include "profile/Game.h"

#include "platform/prefs.h"
#include "platform/scene.h"
#include "profile/Keys.h"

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
    Coins = platform::PlayerPrefs::GetInt(keys::kCoins, keys::kCoinsDefault);
    platform::keepAcrossLoads(gameObject());
}

void Game::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Game::UseCoins(int amount) {
    Coins -= amount;
    platform::PlayerPrefs::SetInt(keys::kCoins, Coins);
}

void Game::SetCoins(int amount) {
    Coins += amount;
    platform::PlayerPrefs::SetInt(keys::kCoins, Coins);
}

bool Game::HasEnoughCoins(int amount) const { return Coins >= amount; }

}  // namespace bowlful
