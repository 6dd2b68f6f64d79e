/*
 * Holds the one fixed set of shop goods and tests it against the game's resources. The validator
 * first makes sure each list can be used at all, then walks the entries and looks up every sheet,
 * bowl sprite and background by name. The first fault throws, so one run reports one fault.
 */
#include "scenes/Catalogues.h"

#include <stdexcept>

#include "platform/resources.h"
#include "scenes/Skins.h"

namespace bowlful {

// The local static is built on the first call and lives until the program ends, so callers may
// keep the reference.
const ShopCatalogues& shopCatalogues() {
    // A draw costs 300; buying a chosen ball skin outright costs more, the rarer the more.
    static const ShopCatalogues catalogues = {
        {{"A", 0, true}, {"B", 500, false}, {"C", 800, false}, {"S", 1200, false}},
        {{3, true}, {1, false}, {2, false}, {4, false}, {5, false}, {6, false}},
        {{"Back1", true}, {"Back2", false}, {"Back3", false}, {"Back4", false}, {"Back5", false}},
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
    // Emptiness has to be ruled out first: front() on an empty vector is undefined, and bad()
    // leaves by throwing.
    if (list.empty()) bad(scene, std::string(shop) + " catalogue is empty");
    if (!list.front().owned) bad(scene, std::string(shop) + " item 0 is not owned from the start");
}

}  // namespace

void checkCatalogues(const std::string& scene, const ShopCatalogues& c) {
    checkList(scene, "ball", c.balls);
    checkList(scene, "bowl", c.bowls);
    checkList(scene, "background", c.backgrounds);
    for (size_t i = 0; i < c.balls.size(); ++i) {
        const BallSkinEntry& e = c.balls[i];
        // Counts from 0 like the ownership keys, so "ball item 2" is sheet C.
        const std::string item = "ball item " + std::to_string(i);
        // Every board must be able to wear the sheet, the largest with all its colours.
        if (static_cast<int>(platform::Resources::loadAll(e.sheet).size()) < kSheetColours + 1)
            bad(scene, item + " names ball sheet \"" + e.sheet + "\", which is not a full sheet of the game");
        if (e.price < 0) bad(scene, item + " has price " + std::to_string(e.price));
    }
    // Position and skin number differ: item 0 carries number 3, so it needs the sprite "bowl3".
    // The message gives both.
    for (size_t i = 0; i < c.bowls.size(); ++i)
        if (!platform::Resources::has("bowl" + std::to_string(c.bowls[i].number)))
            bad(scene, "bowl item " + std::to_string(i) + " names bowl skin " + std::to_string(c.bowls[i].number) +
                           ", which is not in the game");
    for (size_t i = 0; i < c.backgrounds.size(); ++i)
        if (!platform::Resources::has(c.backgrounds[i].name))
            bad(scene, "background item " + std::to_string(i) + " names \"" + c.backgrounds[i].name +
                           "\", which is not in the game");
}

}  // namespace bowlful
