/*
 * Reads the shops' stored values and the scene's wallet, and turns unusable ones into results
 * callers can test: -1 or item 0 for an index, null for the wallet.
 */
#include "shops/ShopSupport.h"

#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/Game.h"
#include "profile/Keys.h"

namespace bowlful {

int storedSelectionIfValid(const char* key, int size) {
    const int s = platform::PlayerPrefs::GetInt(key, keys::kSelectedDefault);
    return s >= 0 && s < size ? s : -1;
}

int storedSelection(const char* key, int size, const std::string& shop) {
    const int s = storedSelectionIfValid(key, size);
    if (s >= 0) return s;
    // Read again for the log line, since the checked read has replaced the bad value with -1.
    const int stored = platform::PlayerPrefs::GetInt(key, keys::kSelectedDefault);
    if (platform::firstInScene(key))
        platform::Log::write("Stored \"" + std::string(key) + "\" " + std::to_string(stored) + " is not an item of the " +
                             shop + " (0.." + std::to_string(size - 1) + "); item 0 is shown selected");
    return 0;
}

bool storedOwned(const char* prefix, int index) {
    // A missing key reads 0, so the item counts as not owned.
    return platform::PlayerPrefs::GetInt(keys::indexed(prefix, index), 0) == 1;
}

Game* shopWallet() {
    // The once-per-scene check comes second, so it is consulted only when there is no wallet.
    if (!Game::Instance && platform::firstInScene("wallet"))
        platform::Log::write("No coin wallet in scene \"" + platform::activeSceneName() + "\"; the shops sell nothing");
    return Game::Instance;
}

}  // namespace bowlful
