#pragma once
// The random-unlock shops: the player pays for a draw, and one skin not yet owned is picked
// at random, shown on the draw panel with confetti and unlocked in the list once claimed.
// Any owned skin is then selected with a tap. Ball skins (`ShopBall`), bowl skins
// (`ShopBowl`) and backgrounds (`ShopBack`) run this one implementation; what differs is the
// catalogue entry and the row of `RandomShopRules` below.

#include <random>
#include <string>
#include <vector>

#include "common/ButtonNote.h"
#include "platform/object.h"
#include "platform/resources.h"
#include "platform/widgets.h"

namespace bowlful {

struct RandomShopRules {
    const char* shop;          // how log lines name the shop
    const char* purchaseKey;   // + index: 1 when owned
    const char* selectionKey;  // index of the selected item
    const char* valueKey;      // what the boards read: the item's sheet, bowl number or background
    bool movesMarkers;         // the list's markers follow a selection (the others reload the scene)
    bool reloadsScene;         // a selection reloads the scene, whose board then wears it
    int drawPrice;             // what a draw needs and takes
    bool logsBalance;          // the balance shown is also written to the log
};

// Backgrounds cost 1000 a draw: the amount players have always paid, now also the amount a
// draw asks the balance to cover.
inline constexpr RandomShopRules kShopBallRules{"ball draw shop", "itemIsPurchased", "itemSelected", "strBall",
                                                true, false, 300, false};
inline constexpr RandomShopRules kShopBowlRules{"bowl draw shop", "bowlIsPurchased", "bowlSelected", "idBowl",
                                                false, true, 300, true};
inline constexpr RandomShopRules kShopBackRules{"background draw shop", "themeIsPurchased", "themeSelected", "isTheme",
                                                false, true, 1000, true};

// A draw's result is known and stored at once; the draw panel then spins through the skins
// still locked for this long, slowing, before it shows the one drawn (a tap shows it sooner).
inline constexpr float kDrawSpinSeconds = 1.0f;
// How many pictures the spin shows on its way (odd: with two skins locked it alternates them,
// starting and ending on the one not drawn).
inline constexpr int kDrawSpinFaces = 15;

// Catalogue entries, fields in the order the scenes list them; each ends in the item's name,
// in English, shown under it in the player's language.
struct BallDrawItem {
    const platform::Sprite* Image = nullptr;
    bool IsPurchased = false;
    std::string strBall;  // ball sheet
    const char* Name = "";
};
struct BowlDrawItem {
    int idBowl = 0;  // bowl skin number: sprite "bowl" + number
    const platform::Sprite* Image = nullptr;
    bool IsPurchased = false;
    const char* Name = "";
};
struct BackDrawItem {
    std::string strBack;  // background sprite
    const platform::Sprite* Image = nullptr;
    bool IsPurchased = false;
    const char* Name = "";
};

// The list item's child that shows its name, over the lock overlay too.
inline constexpr const char* kDrawItemName = "Name";

template <class Item>
class RandomUnlockShop : public platform::Script {
public:
    using ShopItem = Item;

    // --- set by the scene ---
    std::vector<ShopItem> ShopItemsList;  // IsPurchased: owned from the start; start-up only raises it
    platform::Text* CoinsText = nullptr;
    // List item: a button on its own object; child 0 and 3 the selection markers, 1 the
    // picture, 2 the lock overlay, and a text child named kDrawItemName.
    platform::GameObject* ItemTemplate = nullptr;
    platform::GameObject* ShopScrollView = nullptr;
    platform::Button* btn = nullptr;  // draw
    platform::GameObject* panel_dice = nullptr;
    platform::Image* preview = nullptr;
    platform::ParticleEffect* conf3 = nullptr;
    platform::Button* btnCalaim = nullptr;  // during the spin it shows the result; then it claims
    platform::Button* panelTap = nullptr;   // the draw panel off its claim: shows the result at once
    platform::GameObject* panelShop = nullptr;
    platform::Text* priceText = nullptr;            // the draw button's price, red when out of reach
    platform::Animator* NoCoinsAnim = nullptr;      // "NoCoins" when a draw is refused
    ButtonNote* note = nullptr;                     // says by the draw button how many coins are missing

    // --- state ---
    int itemIspur = 0;  // items not owned, counted at every draw
    int rang = 0;       // item drawn last
    int previousSelectedIndex = 0;
    int newSelectIndex = 0;
    platform::GameObject* g = nullptr;

    void Start() override;
    void Update() override;
    bool busy() const override { return confettiDue_; }

    void PurchasedItem();  // one draw
    void Doanim();         // the draw panel now, the confetti once the drawn skin shows
    void BtnSelectItem();  // the claim
    // Ends the spin of the draw panel at once, showing the drawn skin; false when none ran.
    bool revealDraw();
    bool revealing() const;  // the draw panel still spins
    void SelectItemStar(int index);
    void setCoinsUI();

    const RandomShopRules& rules() const { return rules_; }

protected:
    explicit RandomUnlockShop(const RandomShopRules& rules) : rules_(rules) {}
    // The selection operation; each shop names it as the scenes call it.
    void select(int index);

private:
    platform::GameObject* entry(int index) const { return ShopScrollView->child(index); }
    void setChildActive(int index, int child, bool active) const;
    void setMarkers(int index, bool shown) const;
    void unlockEntry(int index) const;
    void followStore();
    void spinPreview(const std::vector<int>& locked);

    const RandomShopRules& rules_;
    const platform::Sprite* drawFace_ = nullptr;  // the draw button's own look
    bool confettiDue_ = false;  // a draw whose confetti waits for its skin to show
    // Which pictures a spin shows: a sequence of the shop's own, so the game's shared random
    // generator (and every deal and draw after) stays as it would be without the spin.
    std::minstd_rand spinOrder_;
};

extern template class RandomUnlockShop<BallDrawItem>;
extern template class RandomUnlockShop<BowlDrawItem>;
extern template class RandomUnlockShop<BackDrawItem>;

class ShopBall final : public RandomUnlockShop<BallDrawItem> {
public:
    ShopBall() : RandomUnlockShop(kShopBallRules) {}
    void SelectItem(int index) { select(index); }
};

class ShopBowl final : public RandomUnlockShop<BowlDrawItem> {
public:
    ShopBowl() : RandomUnlockShop(kShopBowlRules) {}
    void SelectItemBowl(int index) { select(index); }
};

class ShopBack final : public RandomUnlockShop<BackDrawItem> {
public:
    ShopBack() : RandomUnlockShop(kShopBackRules) {}
    void SelectItemBowl(int index) { select(index); }
};

}  // namespace bowlful
