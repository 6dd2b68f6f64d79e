#include "shops/RandomUnlockShop.h"

#include <algorithm>

#include "common/ButtonExtension.h"
#include "platform/motion.h"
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

constexpr int kMarkerA = 0, kPicture = 1, kLock = 2, kMarkerB = 3;

// The value a selection hands to the boards.
void writeSkin(const char* key, const BallDrawItem& item) { PlayerPrefs::SetString(key, item.strBall); }
void writeSkin(const char* key, const BowlDrawItem& item) { PlayerPrefs::SetInt(key, item.idBowl); }
void writeSkin(const char* key, const BackDrawItem& item) { PlayerPrefs::SetString(key, item.strBack); }

}  // namespace

template <class Item>
void RandomUnlockShop<Item>::setChildActive(int index, int child, bool active) const {
    if (GameObject* e = entry(index))
        if (GameObject* part = e->child(child)) part->SetActive(active);
}

template <class Item>
void RandomUnlockShop<Item>::setMarkers(int index, bool shown) const {
    setChildActive(index, kMarkerA, shown);
    setChildActive(index, kMarkerB, shown);
}

// An owned entry: tappable, no lock.
template <class Item>
void RandomUnlockShop<Item>::unlockEntry(int index) const {
    GameObject* e = entry(index);
    if (!e) return;
    if (auto* own = e->template get<platform::Button>()) own->interactable = true;
    setChildActive(index, kLock, false);
}

template <class Item>
void RandomUnlockShop<Item>::Start() {
    btn->addListener([this] { PurchasedItem(); });
    if (const auto* face = btn->gameObject().get<platform::Image>()) drawFace_ = face->sprite;
    if (Game* wallet = shopWallet()) wallet->Coins = storedCoins();
    setCoinsUI();
    const int count = static_cast<int>(ShopItemsList.size());
    for (int i = 0; i < count; ++i) {
        ShopItem& item = ShopItemsList[static_cast<size_t>(i)];
        g = &platform::instantiate(*ItemTemplate, *ShopScrollView);
        g->setName(ItemTemplate->name() + std::to_string(i));  // by catalogue index, for scripts
        if (auto* picture = g->child(kPicture)->template get<platform::Image>()) picture->sprite = item.Image;
        if (GameObject* name = g->find(kDrawItemName))
            if (auto* label = name->template get<platform::Text>()) label->say(item.Name);
        if (storedOwned(rules_.purchaseKey, i)) item.IsPurchased = true;
        auto* own = g->template get<platform::Button>();
        if (!item.IsPurchased) {
            g->child(kLock)->SetActive(true);
            own->interactable = false;
        }
        ButtonExtension::AddEventListener(*own, i, [this](int index) { select(index); });
    }
    const int s = storedSelection(rules_.selectionKey, count, rules_.shop);
    previousSelectedIndex = s;
    newSelectIndex = s;
    SelectItemStar(s);
    btnCalaim->addListener([this] {
        if (!revealDraw()) BtnSelectItem();
    });
    if (panelTap) panelTap->addListener([this] { revealDraw(); });
}

template <class Item>
void RandomUnlockShop<Item>::Update() {
    followStore();
    showPrice(btn, priceText, rules_.drawPrice, drawFace_);
    if (confettiDue_ && !revealing()) {
        confettiDue_ = false;
        if (conf3) conf3->Play();
    }
}

template <class Item>
void RandomUnlockShop<Item>::PurchasedItem() {
    // Skins another shop unlocked meanwhile are not drawn again.
    followStore();
    std::vector<int> locked;
    for (int i = 0; i < static_cast<int>(ShopItemsList.size()); ++i)
        if (!ShopItemsList[static_cast<size_t>(i)].IsPurchased) locked.push_back(i);
    itemIspur = static_cast<int>(locked.size());
    if (itemIspur == 0) return;
    Game* wallet = shopWallet();
    if (!wallet || wallet->Coins < rules_.drawPrice) {
        if (NoCoinsAnim) NoCoinsAnim->SetTrigger("NoCoins");
        platform::Log::write(kNotEnoughCoins);
        if (btn && note) note->sayCoinsMissing(btn->gameObject(), rules_.drawPrice, wallet ? wallet->Coins : 0);
        return;
    }
    Doanim();
    const int count = static_cast<int>(ShopItemsList.size());
    do {
        rang = platform::Random::range(0, count);
    } while (ShopItemsList[static_cast<size_t>(rang)].IsPurchased);
    ShopItem& drawn = ShopItemsList[static_cast<size_t>(rang)];
    if (preview) preview->sprite = drawn.Image;
    drawn.IsPurchased = true;
    {
        platform::PrefGroup draw;  // the skin and the coins: both or neither
        PlayerPrefs::SetInt(keys::indexed(rules_.purchaseKey, rang), 1);
        wallet->UseCoins(rules_.drawPrice);
    }
    setCoinsUI();
    spinPreview(locked);
}

// The confetti plays on the first frame that shows the drawn skin (Update), never at the press.
template <class Item>
void RandomUnlockShop<Item>::Doanim() {
    if (panel_dice) panel_dice->SetActive(true);
    confettiDue_ = true;
}

// The preview already holds the drawn skin; only its drawing spins. Each picture differs from
// the one before, and the first and last are not the drawn one, so the spin always lands.
template <class Item>
void RandomUnlockShop<Item>::spinPreview(const std::vector<int>& locked) {
    if (!preview || locked.size() < 2) return;  // one skin left: nothing to choose among
    std::vector<const platform::Sprite*> faces;
    int last = -1;
    for (int n = 0; n < kDrawSpinFaces; ++n) {
        const bool end = n == 0 || n == kDrawSpinFaces - 1;
        std::vector<int> options;
        for (int i : locked)
            if (i != last && !(end && i == rang)) options.push_back(i);
        if (options.empty())
            for (int i : locked)
                if (i != rang) options.push_back(i);
        last = options[spinOrder_() % options.size()];
        faces.push_back(ShopItemsList[static_cast<size_t>(last)].Image);
    }
    platform::spin(preview->gameObject(), std::move(faces), kDrawSpinSeconds);
}

template <class Item>
bool RandomUnlockShop<Item>::revealing() const {
    return preview && platform::spinning(preview->gameObject());
}

template <class Item>
bool RandomUnlockShop<Item>::revealDraw() {
    if (!revealing()) return false;
    platform::stopSpin(preview->gameObject());
    return true;
}

// The claim unlocks the drawn entry and nothing more: the selection, and so the one item that
// shows the markers, stays as it was until the player taps a skin.
template <class Item>
void RandomUnlockShop<Item>::BtnSelectItem() {
    unlockEntry(rang);
    if (panel_dice) panel_dice->SetActive(false);
}

template <class Item>
void RandomUnlockShop<Item>::select(int index) {
    if (rules_.movesMarkers) {
        previousSelectedIndex = newSelectIndex;
        newSelectIndex = index;
        setMarkers(previousSelectedIndex, false);
        setMarkers(index, true);
    }
    {
        platform::PrefGroup selection;  // the marked item and the skin the boards wear agree
        PlayerPrefs::SetInt(rules_.selectionKey, index);
        writeSkin(rules_.valueKey, ShopItemsList[static_cast<size_t>(index)]);
    }
    if (panelShop) panelShop->SetActive(false);
    if (rules_.reloadsScene) platform::reloadScene();
}

template <class Item>
void RandomUnlockShop<Item>::SelectItemStar(int index) {
    setMarkers(index, true);
}

template <class Item>
void RandomUnlockShop<Item>::setCoinsUI() {
    const std::string balance = std::to_string(Game::Instance ? Game::Instance->Coins : 0);
    if (CoinsText) CoinsText->text = balance;
    if (rules_.logsBalance) platform::Log::write(balance);
}

// Skins unlocked and selections made by the other shops on the same keys (the ball shops).
// The entry drawn here and not yet claimed is already owned in memory, so it keeps its lock.
template <class Item>
void RandomUnlockShop<Item>::followStore() {
    const int count = static_cast<int>(ShopItemsList.size());
    if (!ShopScrollView || ShopScrollView->childCount() != count) return;
    for (int i = 0; i < count; ++i) {
        ShopItem& item = ShopItemsList[static_cast<size_t>(i)];
        if (item.IsPurchased || !storedOwned(rules_.purchaseKey, i)) continue;
        item.IsPurchased = true;
        unlockEntry(i);
    }
    if (!rules_.movesMarkers) return;
    const int s = storedSelectionIfValid(rules_.selectionKey, count);
    if (s >= 0 && s != newSelectIndex) {
        previousSelectedIndex = newSelectIndex;
        newSelectIndex = s;
        setMarkers(previousSelectedIndex, false);
        setMarkers(s, true);
    }
}

template class RandomUnlockShop<BallDrawItem>;
template class RandomUnlockShop<BowlDrawItem>;
template class RandomUnlockShop<BackDrawItem>;

}  // namespace bowlful
