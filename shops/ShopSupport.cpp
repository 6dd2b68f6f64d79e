#include "shops/ShopSupport.h"

#include <memory>
#include <set>

#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/Game.h"
#include "profile/Keys.h"

namespace bowlful {

namespace {

// Several shops read the same key (three ball shops share "itemSelected"): a bad value is
// reported once for the scene, not once per shop. A new scene reports again.
bool firstReportInScene(const std::string& what) {
    static std::weak_ptr<const char> scene;
    static std::set<std::string> reported;
    if (!platform::Engine::exists() || !platform::Engine::current().scene()) return true;
    auto token = platform::Engine::current().scene()->root().lifeToken();
    const bool same = !scene.expired() && !scene.owner_before(token) && !token.owner_before(scene);
    if (!same) {
        scene = token;
        reported.clear();
    }
    return reported.insert(what).second;
}

}  // namespace

int storedSelectionIfValid(const char* key, int size) {
    const int s = platform::PlayerPrefs::GetInt(key, keys::kSelectedDefault);
    return s >= 0 && s < size ? s : -1;
}

int storedSelection(const char* key, int size, const std::string& shop) {
    const int s = storedSelectionIfValid(key, size);
    if (s >= 0) return s;
    const int stored = platform::PlayerPrefs::GetInt(key, keys::kSelectedDefault);
    if (firstReportInScene(key))
        platform::Log::write("Stored \"" + std::string(key) + "\" " + std::to_string(stored) + " is not an item of the " +
                             shop + " (0.." + std::to_string(size - 1) + "); item 0 is shown selected");
    return 0;
}

bool storedOwned(const char* prefix, int index) {
    return platform::PlayerPrefs::GetInt(keys::indexed(prefix, index), 0) == 1;
}

Game* shopWallet() {
    if (!Game::Instance && firstReportInScene("wallet"))
        platform::Log::write("No coin wallet in scene \"" + platform::activeSceneName() + "\"; the shops sell nothing");
    return Game::Instance;
}

}  // namespace bowlful
