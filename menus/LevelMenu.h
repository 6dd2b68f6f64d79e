#pragma once
// The level select menu: levels in pages of 25, unlocked up to the highest level reached.
// Back, forward and home page through them; home centres the page on the highest level.
// A tap on an unlocked level starts it on the board scene that plays it.

#include <optional>

#include "platform/object.h"
#include "platform/widgets.h"

namespace bowlful {

class LevelMenu : public platform::Script {
public:
    // --- set by the scene ---
    platform::Button* last = nullptr;
    platform::Button* next = nullptr;
    platform::Button* home = nullptr;
    // Level item: button and image on its own object; child 0 current-level marker,
    // 1 number label, 2 lock icon, and when the scene has them 3 the tick of a finished level,
    // 4 the star of a level won in par, 5 the label of its best moves.
    platform::GameObject* ItemTemplate = nullptr;
    platform::GameObject* ShopScrollView = nullptr;

    // --- state ---
    int numbItem = 25;
    int maxLive = 0;    // highest unlocked level, read once at start-up
    int number = 0;     // last level on the page shown
    int indexItem = 0;  // position of maxLive on its standard page
    bool clickHome = false;
    platform::GameObject* g = nullptr;
    platform::Button* buyBtn = nullptr;

    void Start() override;

    void refrich();  // rebuilds the page ending at `number`
    // A won level's star (won in par) and best moves; nothing for a level not won.
    static void showWon(platform::GameObject& item, std::optional<int> best, bool inPar);
    void Next();
    void Last();
    void Home();
    void LevelClicked(int itemIndex);  // itemIndex: level number - 1

    // Label colours of locked and unlocked levels.
    static constexpr platform::Color kLockedLabel{233, 215, 133, 255};
    static constexpr platform::Color kOpenLabel{0, 0, 0, 255};
    static constexpr platform::Color kBestLabel{120, 80, 40, 255};
};

}  // namespace bowlful
