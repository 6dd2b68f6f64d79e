#include "scenes/Catalogues.h"

#include <set>
#include <stdexcept>

#include "platform/resources.h"
#include "platform/words.h"
#include "scenes/Skins.h"

namespace bowlful {

const ShopCatalogues& shopCatalogues() {
    using platform::english;
    // A draw costs 300; buying a chosen ball skin outright costs more, the rarer the more.
    // Names say what a player sees: the sheet's colours, the bowl's material, the sky's scene.
    static const ShopCatalogues catalogues = {
        {{english("Classic"), "A", 0, true},
         {english("Candy"), "B", 500, false},
         {english("Jewel"), "C", 800, false},
         {english("Symbol"), "S", 1200, false}},
        {{english("Glass"), 3, true},
         {english("Wood"), 1, false},
         {english("Steel"), 2, false},
         {english("Rose"), 4, false},
         {english("Gold"), 5, false},
         {english("Jade"), 6, false}},
        {{english("Night"), "Back1", true},
         {english("Sunset"), "Back2", false},
         {english("Lagoon"), "Back3", false},
         {english("Meadow"), "Back4", false},
         {english("Berry"), "Back5", false}},
    };
    return catalogues;
}

const platform::Sprite* ballPicture(const std::string& sheet) {
    // The sheet itself: the front end shows a few of its balls together.
    const auto all = platform::Resources::loadAll(sheet);
    return all.empty() ? nullptr : all[0];
}

namespace {

[[noreturn]] void bad(const std::string& scene, const std::string& what) {
    throw std::invalid_argument("scene \"" + scene + "\": " + what);
}

template <class Entry>
void checkList(const std::string& scene, const char* shop, const std::vector<Entry>& list) {
    if (list.empty()) bad(scene, std::string(shop) + " catalogue is empty");
    if (!list.front().owned) bad(scene, std::string(shop) + " item 0 is not owned from the start");
    // A player tells the items apart by their names, in the shop and on the page's buttons.
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string item = std::string(shop) + " item " + std::to_string(i);
        if (!list[i].name || !*list[i].name) bad(scene, item + " has no name");
        if (!names.insert(list[i].name).second) bad(scene, item + " has the name \"" + list[i].name + "\" of another item");
    }
}

}  // namespace

void checkCatalogues(const std::string& scene, const ShopCatalogues& c) {
    checkList(scene, "ball", c.balls);
    checkList(scene, "bowl", c.bowls);
    checkList(scene, "background", c.backgrounds);
    for (size_t i = 0; i < c.balls.size(); ++i) {
        const BallSkinEntry& e = c.balls[i];
        const std::string item = "ball item " + std::to_string(i);
        // Every board must be able to wear the sheet, the largest with all its colours.
        if (static_cast<int>(platform::Resources::loadAll(e.sheet).size()) < kSheetColours + 1)
            bad(scene, item + " names ball sheet \"" + e.sheet + "\", which is not a full sheet of the game");
        if (e.price < 0) bad(scene, item + " has price " + std::to_string(e.price));
    }
    for (size_t i = 0; i < c.bowls.size(); ++i)
        if (!platform::Resources::has("bowl" + std::to_string(c.bowls[i].number)))
            bad(scene, "bowl item " + std::to_string(i) + " names bowl skin " + std::to_string(c.bowls[i].number) +
                           ", which is not in the game");
    for (size_t i = 0; i < c.backgrounds.size(); ++i)
        if (!platform::Resources::has(c.backgrounds[i].sprite))
            bad(scene, "background item " + std::to_string(i) + " names \"" + c.backgrounds[i].sprite +
                           "\", which is not in the game");
}

}  // namespace bowlful
