#include "menus/LevelMenu.h"

#include <charconv>
#include <climits>

#include "common/ButtonExtension.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "profile/Statistics.h"
#include "profile/StoredValues.h"

namespace bowlful {

using platform::GameObject;
using platform::PlayerPrefs;

namespace {
constexpr int kMarker = 0, kNumber = 1, kLock = 2, kTick = 3, kInPar = 4, kBest = 5;
constexpr int kCentre = 12;  // the centred page puts maxLive on its 13th item
constexpr float kBestRow = 150, kBesideStar = 16;  // the best moves' box on a tile, canvas points
}

void LevelMenu::showWon(GameObject& item, std::optional<int> best, bool inPar) {
    if (GameObject* star = item.child(kInPar)) star->SetActive(inPar);
    if (GameObject* label = item.child(kBest)) {
        label->SetActive(best.has_value());
        // Beside the star, the moves take the rest of the row.
        label->setLocalPosition({inPar ? kBesideStar : 0.f, label->localPosition().y, label->localPosition().z});
        label->size.x = inPar ? kBestRow - 2 * kBesideStar : kBestRow;
        if (best)
            if (auto* text = label->get<platform::Text>()) text->say("Best {}", {std::to_string(*best)});
    }
}

void LevelMenu::Start() {
    maxLive = storedLevel();
    // The standard page holding maxLive: the smallest multiple of the page size that reaches
    // it, and never the page before the first.
    const int pages = (maxLive + numbItem - 1) / numbItem;
    number = (pages < 1 ? 1 : pages) * numbItem;
    refrich();
    last->addListener([this] { Last(); });
    next->addListener([this] { Next(); });
    home->addListener([this] { Home(); });
}

void LevelMenu::refrich() {
    platform::destroyChildren(*ShopScrollView);
    const int first = number - numbItem;
    for (int p = 0; first + p < number; ++p) {
        g = &platform::instantiate(*ItemTemplate, *ShopScrollView);
        buyBtn = g->get<platform::Button>();
        const int level = first + p + 1;
        g->setName(ItemTemplate->name() + std::to_string(level));  // "LevelItem8": scripts click by name
        auto* label = g->child(kNumber)->get<platform::Text>();
        label->text = std::to_string(level);
        auto* picture = g->get<platform::Image>();
        if (level > maxLive) {
            g->child(kMarker)->SetActive(false);
            if (GameObject* tick = g->child(kTick)) tick->SetActive(false);
            buyBtn->interactable = false;
            if (picture) picture->enabled = false;
            g->child(kLock)->SetActive(true);
            label->color = kLockedLabel;
        } else {
            if (level == maxLive && !clickHome) indexItem = p;
            g->child(kMarker)->SetActive(level == maxLive);
            // Every level below the highest unlocked one has been finished: it carries a tick.
            if (GameObject* tick = g->child(kTick)) tick->SetActive(level < maxLive);
            showWon(*g, Statistics::bestMoves(level), Statistics::wonInPar(level));
            buyBtn->interactable = true;
            if (picture) picture->enabled = true;
            label->color = kOpenLabel;
        }
        // Locked items are bound too; not interactable, they never fire.
        ButtonExtension::AddEventListener(*buyBtn, first + p, [this](int index) { LevelClicked(index); });
    }
}

void LevelMenu::Next() {
    // Pages of locked levels go on as far as a player will press; only the int range ends them.
    if (number > INT_MAX - numbItem) return;
    number += numbItem;
    refrich();
}

void LevelMenu::Last() {
    if (clickHome) {
        int shown = 0;
        if (GameObject* centre = ShopScrollView->child(kCentre))
            if (auto* label = centre->child(kNumber)->get<platform::Text>()) {
                const std::string& t = label->text;
                if (std::from_chars(t.data(), t.data() + t.size(), shown).ec != std::errc()) shown = 0;
            }
        if (shown == maxLive) {
            // Back from the centred page lands on the standard page that holds maxLive.
            number = maxLive - indexItem - 1 + numbItem;
            platform::Log::write(std::to_string(number));
            clickHome = false;
            refrich();
            return;
        }
    }
    if (number - numbItem >= numbItem) {
        number -= numbItem;
        refrich();
    }
}

void LevelMenu::Home() {
    if (maxLive < kCentre + 1) {
        number = numbItem;
    } else {
        clickHome = true;
        number = maxLive + kCentre;
    }
    refrich();
}

void LevelMenu::LevelClicked(int itemIndex) {
    PlayerPrefs::SetInt(keys::kLevelCurrent, itemIndex + 1);
    platform::loadScene(sceneForLevel(itemIndex + 1));
}

}  // namespace bowlful
