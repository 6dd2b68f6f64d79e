#pragma once
// What the shops sell, as data: the same catalogues in every board scene. The three ball shops
// share one list, since they share the ownership keys by index. Item 0 of each list is owned
// from the start and is what a fresh game wears. Every item has a short name, in English
// (platform::tr says it in the player's language), shown under it in the shop and said by the
// page's buttons ("Buy Candy balls, 500 coins").

#include <string>
#include <vector>

#include "platform/resources.h"

namespace bowlful {

struct BallSkinEntry {
    const char* name;   // "Candy"
    std::string sheet;  // ball sheet resource ("strBall" value)
    int price = 0;      // in the priced ball shops
    bool owned = false;
};
struct BowlSkinEntry {
    const char* name;  // "Wood"
    int number = 0;    // sprite "bowl" + number ("idBowl" value)
    bool owned = false;
};
struct BackgroundEntry {
    const char* name;    // "Sunset"
    std::string sprite;  // background sprite ("isTheme" value)
    bool owned = false;
};

struct ShopCatalogues {
    std::vector<BallSkinEntry> balls;
    std::vector<BowlSkinEntry> bowls;
    std::vector<BackgroundEntry> backgrounds;
};

const ShopCatalogues& shopCatalogues();

// The sprite that pictures a ball sheet in the lists: its first colour (nullptr when the
// sheet is not in the game).
const platform::Sprite* ballPicture(const std::string& sheet);

// Throws std::invalid_argument naming the scene and the value when a catalogue cannot work:
// empty, item 0 not owned, a negative price, an item without a name or two of one shop with
// the same name, or a resource name that is not a resource of the game.
void checkCatalogues(const std::string& scene, const ShopCatalogues& catalogues);

}  // namespace bowlful
