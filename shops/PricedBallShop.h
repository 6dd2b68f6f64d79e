#pragma once
// The priced ball shop: ball skins, each for its own price. A bought skin can then be
// selected; the boards wear the selected sheet ("strBall"). Two scene roles share this one
// implementation: `Shop`, which closes its panel after a selection, and `ShopBallnew`, whose
// panel is opened and closed by buttons and stays open while the player tries skins.
//
// Ownership and selection live under the ball keys, which the random ball shop shares: a
// skin owned or selected in one ball shop is owned or selected in all of them, and a shop
// that is on screen follows what another one changed by the next frame.

#include <string>
#include <vector>

#include "common/ButtonNote.h"
#include "platform/object.h"
#include "platform/resources.h"
#include "platform/widgets.h"
#include "platform/words.h"

namespace bowlful {

class PricedBallShop : public platform::Script {
public:
    struct ShopItem {
        const platform::Sprite* Image = nullptr;  // the skin in the list
        int Price = 0;
        bool IsPurchased = false;  // scene value: owned from the start; start-up only raises it
        std::string strBall;       // the ball sheet the item selects
        const char* Name = "";     // in English, shown under the item in the player's language
    };

    // --- set by the scene ---
    std::vector<ShopItem> ShopItemsList;
    platform::Animator* NoCoinsAnim = nullptr;
    ButtonNote* note = nullptr;  // says by the buy button how many coins are missing
    platform::Text* CoinsText = nullptr;
    // List item: child 0 selection marker, 1 picture, 2 buy button (child 0 price label),
    // 3 select button, and a text child named kNameLabel.
    platform::GameObject* ItemTemplate = nullptr;
    platform::GameObject* ShopScrollView = nullptr;

    // --- state ---
    int previousSelectedIndex = 0;
    int newSelectIndex = 0;
    platform::GameObject* g = nullptr;
    platform::Button* buyBtn = nullptr;
    platform::Button* selectBtn = nullptr;

    void Start() override;
    void Update() override;

    void OnShopItemsBtnClicked(int itemIndex);  // buy
    void SelectItem(int itemIndex);
    void SelectItemStar(int itemIndex);  // marks the stored selection at start-up
    void setCoinsUI();

    // The select button's caption: the skin worn reads "IN USE", the other owned ones "USE".
    static constexpr const char* kUseCaption = platform::english("USE");
    static constexpr const char* kInUseCaption = platform::english("IN USE");
    // The item's child that shows its name.
    static constexpr const char* kNameLabel = "Name";
    // The worn skin's select button wears this sprite; it cannot be pressed.
    static constexpr const char* kWornFace = "button.worn";

protected:
    // What the role does once a selection is stored.
    virtual void afterSelection() {}

private:
    platform::Button* buttonOf(int item, int child) const;
    void setChildActive(int item, int child, bool active) const;
    void showOwned(int item);
    void moveSelection(int item);
    void followStore();
    void showPrices();
    void showWorn(int item, bool worn) const;

    const platform::Sprite* buyFace_ = nullptr;     // the buy buttons' own look, from the template
    const platform::Sprite* selectFace_ = nullptr;  // the select buttons' own look, likewise
};

// Lives in the shop panel; a selection closes that panel so the player sees the board.
class Shop final : public PricedBallShop {
public:
    platform::GameObject* PanelShop = nullptr;  // set by the scene

protected:
    void afterSelection() override;
};

// Has its own panel, opened and closed by scene buttons.
class ShopBallnew final : public PricedBallShop {
public:
    platform::GameObject* ShopPanel = nullptr;  // set by the scene

    void OpenShop();
    void CloseShop();
};

}  // namespace bowlful
