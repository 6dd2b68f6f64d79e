/*
 * Runs a list of ball skins sold one by one: Start() clones the template once per catalogue item,
 * shows what is saved as owned and selected, and connects the buttons. One index names an item
 * everywhere, as its place in ShopItemsList, its child position in ShopScrollView and the number
 * in its ownership key, so the list and the catalogue must stay in the same order. Buying and
 * selecting save first-hand changes, while followStore() takes over changes saved elsewhere
 * without saving anything itself. Both paths share showOwned() and moveSelection(), which change
 * only what is shown and remembered.
 */
#include "shops/PricedBallShop.h"

#include "common/ButtonExtension.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"
#include "shops/ShopSupport.h"

namespace bowlful {

using platform::GameObject;
using platform::PlayerPrefs;

namespace {
// Child positions inside the template and so inside each clone; reordering the template's children
// means changing these.
constexpr int kMarker = 0, kPicture = 1, kBuy = 2, kSelect = 3;
}

// Gives null when the entry, its child or the button on it is not there, so callers test the
// result.
platform::Button* PricedBallShop::buttonOf(int item, int child) const {
    GameObject* entry = ShopScrollView->child(item);
    GameObject* part = entry ? entry->child(child) : nullptr;
    return part ? part->get<platform::Button>() : nullptr;
}

void PricedBallShop::setChildActive(int item, int child, bool active) const {
    if (GameObject* entry = ShopScrollView->child(item))
        if (GameObject* part = entry->child(child)) part->SetActive(active);
}

void PricedBallShop::Start() {
    if (Game* wallet = shopWallet()) wallet->Coins = storedCoins();
    setCoinsUI();
    // Kept because showPrice() and showWorn() work on the buttons' faces later and need the
    // ordinary look to return to.
    if (const auto* face = ItemTemplate->child(kBuy)->get<platform::Image>()) buyFace_ = face->sprite;
    if (const auto* face = ItemTemplate->child(kSelect)->get<platform::Image>()) selectFace_ = face->sprite;
    const int count = static_cast<int>(ShopItemsList.size());
    for (int i = 0; i < count; ++i) {
        ShopItem& item = ShopItemsList[static_cast<size_t>(i)];
        g = &platform::instantiate(*ItemTemplate, *ShopScrollView);
        g->setName(ItemTemplate->name() + std::to_string(i));  // by catalogue index, for scripts
        if (auto* picture = g->child(kPicture)->get<platform::Image>()) picture->sprite = item.Image;
        if (auto* price = g->child(kBuy)->child(0)->get<platform::Text>()) price->text = std::to_string(item.Price);
        if (GameObject* name = g->find(kNameLabel))
            if (auto* label = name->get<platform::Text>()) label->say(item.Name);
        buyBtn = g->child(kBuy)->get<platform::Button>();
        selectBtn = g->child(kSelect)->get<platform::Button>();
        if (storedOwned(keys::kItemIsPurchased, i)) item.IsPurchased = true;
        // Depends on ownership alone: a skin the player cannot afford stays pressable, and the
        // press explains how many coins are missing.
        buyBtn->interactable = !item.IsPurchased;
        if (item.IsPurchased) showOwned(i);
        ButtonExtension::AddEventListener(*buyBtn, i, [this](int index) { OnShopItemsBtnClicked(index); });
    }
    const int s = storedSelection(keys::kItemSelected, count, "ball shop");
    // Both indexes start at the saved item, so the first followStore() sees no change of
    // selection.
    previousSelectedIndex = s;
    newSelectIndex = s;
    // Only marks the item. SelectItem() would save again and call afterSelection(), which closes
    // the panel in Shop.
    SelectItemStar(s);
}

void PricedBallShop::Update() {
    // Comes before the prices, so a skin just found to be owned is already skipped by
    // showPrices().
    followStore();
    showPrices();
}

// Prices the balance cannot pay stand out before the player presses them.
void PricedBallShop::showPrices() {
    for (int i = 0; i < static_cast<int>(ShopItemsList.size()); ++i) {
        if (ShopItemsList[static_cast<size_t>(i)].IsPurchased) continue;
        platform::Button* buy = buttonOf(i, kBuy);
        GameObject* label = buy ? buy->gameObject().child(0) : nullptr;
        showPrice(buy, label ? label->get<platform::Text>() : nullptr, ShopItemsList[static_cast<size_t>(i)].Price, buyFace_);
    }
}

// The worn skin's button reads "IN USE" on a dark face of its own, bright enough to read and
// plainly not the blue of a button to press; the others read "USE" on their own face.
void PricedBallShop::showWorn(int item, bool worn) const {
    platform::Button* select = buttonOf(item, kSelect);
    if (!select) return;
    GameObject* label = select->gameObject().child(0);
    if (auto* text = label ? label->get<platform::Text>() : nullptr) text->say(worn ? kInUseCaption : kUseCaption);
    const platform::Sprite* wornFace = platform::Resources::sprite(kWornFace);
    // If the worn sprite cannot be found, the button keeps its ordinary face and only the caption
    // tells the two apart.
    if (auto* image = select->gameObject().get<platform::Image>()) image->sprite = worn && wornFace ? wornFace : selectFace_;
}

// An owned item trades its buy button for a select button.
void PricedBallShop::showOwned(int item) {
    // Adds a listener, so it must run once per item. Callers keep to that by calling it only when
    // an item is first found or becomes owned, guarded by IsPurchased.
    setChildActive(item, kBuy, false);
    setChildActive(item, kSelect, true);
    if (platform::Button* select = buttonOf(item, kSelect))
        ButtonExtension::AddEventListener(*select, item, [this](int index) { SelectItem(index); });
}

void PricedBallShop::OnShopItemsBtnClicked(int itemIndex) {
    // Another ball shop may have unlocked this skin since the list was built: never charge twice.
    followStore();
    ShopItem& item = ShopItemsList[static_cast<size_t>(itemIndex)];
    if (item.IsPurchased) return;
    Game* wallet = shopWallet();
    // Having exactly the price is enough: 100 coins buy a skin at 100, 99 do not. Without a wallet
    // the purchase is refused and the note counts from 0 coins.
    if (!wallet || wallet->Coins < item.Price) {
        if (NoCoinsAnim) NoCoinsAnim->SetTrigger("NoCoins");
        platform::Log::write(kNotEnoughCoins);
        if (platform::Button* buy = buttonOf(itemIndex, kBuy); buy && note)
            note->sayCoinsMissing(buy->gameObject(), item.Price, wallet ? wallet->Coins : 0);
        return;
    }
    {
        platform::PrefGroup purchase;  // the coins and the skin: both or neither
        wallet->UseCoins(item.Price);
        PlayerPrefs::SetInt(keys::indexed(keys::kItemIsPurchased, itemIndex), 1);
    }
    // Without this, the next followStore() would find the skin saved as owned and run showOwned()
    // a second time.
    item.IsPurchased = true;
    showOwned(itemIndex);
    setCoinsUI();
}

// The marker and the select buttons follow the selection; the selected item cannot be
// selected again.
void PricedBallShop::moveSelection(int item) {
    previousSelectedIndex = newSelectIndex;
    newSelectIndex = item;
    // The old item is cleared before the new one is set, here and in the pairs below, so choosing
    // the same item again still ends with it marked and its button disabled.
    setChildActive(previousSelectedIndex, kMarker, false);
    setChildActive(newSelectIndex, kMarker, true);
    if (platform::Button* previous = buttonOf(previousSelectedIndex, kSelect)) previous->interactable = true;
    if (platform::Button* current = buttonOf(newSelectIndex, kSelect)) current->interactable = false;
    showWorn(previousSelectedIndex, false);
    showWorn(newSelectIndex, true);
    selectBtn = buttonOf(previousSelectedIndex, kSelect);
}

void PricedBallShop::SelectItem(int itemIndex) {
    // Also updates newSelectIndex, so the next followStore() finds the saved selection already
    // shown.
    moveSelection(itemIndex);
    {
        platform::PrefGroup selection;  // the marked item and the sheet the boards wear agree
        PlayerPrefs::SetInt(keys::kItemSelected, itemIndex);
        PlayerPrefs::SetString(keys::kStrBall, ShopItemsList[static_cast<size_t>(itemIndex)].strBall);
    }
    afterSelection();
}

void PricedBallShop::SelectItemStar(int itemIndex) {
    setChildActive(itemIndex, kMarker, true);
    selectBtn = buttonOf(itemIndex, kSelect);
    if (selectBtn) selectBtn->interactable = false;
    showWorn(itemIndex, true);
}

void PricedBallShop::setCoinsUI() {
    // Shows 0 while there is no Game instance.
    const std::string balance = std::to_string(Game::Instance ? Game::Instance->Coins : 0);
    if (CoinsText) CoinsText->text = balance;
    platform::Log::write(balance);
}

// Skins unlocked and selections made in the other ball shops of this scene.
void PricedBallShop::followStore() {
    // Until Start() has made one entry per item, child positions do not match catalogue indexes,
    // so nothing is followed yet.
    if (!ShopScrollView || ShopScrollView->childCount() != static_cast<int>(ShopItemsList.size())) return;
    for (int i = 0; i < static_cast<int>(ShopItemsList.size()); ++i) {
        ShopItem& item = ShopItemsList[static_cast<size_t>(i)];
        if (item.IsPurchased || !storedOwned(keys::kItemIsPurchased, i)) continue;
        item.IsPurchased = true;
        if (platform::Button* buy = buttonOf(i, kBuy)) buy->interactable = false;
        showOwned(i);
    }
    const int s = storedSelectionIfValid(keys::kItemSelected, static_cast<int>(ShopItemsList.size()));
    // A negative result means no usable saved selection, and the one shown stays. The change came
    // from the store, so it is neither saved again nor passed to afterSelection().
    if (s >= 0 && s != newSelectIndex) moveSelection(s);
}

// Reached only through SelectItem(), so a selection made in another shop does not close this
// panel.
void Shop::afterSelection() {
    if (PanelShop) PanelShop->SetActive(false);
}

void ShopBallnew::OpenShop() {
    if (ShopPanel) ShopPanel->SetActive(true);
}

void ShopBallnew::CloseShop() {
    if (ShopPanel) ShopPanel->SetActive(false);
}

}  // namespace bowlful
