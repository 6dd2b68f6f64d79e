#include "menus/PanelShop.h"

#include "platform/prefs.h"
#include "platform/scene.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"

namespace bowlful {

using platform::GameObject;

namespace {

void bind(GameObject* tab, std::function<void()> onClick) {
    if (!tab) return;
    if (auto* button = tab->get<platform::Button>()) button->addListener(std::move(onClick));
}

// The open tab lights its label and icon and shows its bar; a colour alone says little.
void paint(GameObject* tab, bool open) {
    if (!tab) return;
    const platform::Color colour = open ? PanelShop::kActiveTab : PanelShop::kIdleTab;
    if (GameObject* mark = tab->find(PanelShop::kOpenMark)) mark->SetActive(open);
    if (GameObject* label = tab->child(0))
        if (auto* text = label->get<platform::Text>()) text->color = colour;
    if (GameObject* icon = tab->child(1))
        if (auto* image = icon->get<platform::Image>()) image->color = colour;
}

}  // namespace

void PanelShop::Start() {
    // No tab is applied here: until the first click the panels look as the scene set them.
    bind(btn1, [this] { tab1(); });
    if (btn1) gameObject().scene().setSelected(btn1);
    bind(btn2, [this] { tab2(); });
    bind(btn3, [this] { tab3(); });
}

void PanelShop::Update() {
    // Straight from the store: the wallet stores every change at once.
    if (txtcoins) txtcoins->text = std::to_string(storedCoins());
}

void PanelShop::showTab(int k) {
    GameObject* tabs[] = {btn1, btn2, btn3};
    GameObject* panels[] = {panel1, panel2, panel3};
    for (int i = 0; i < 3; ++i) paint(tabs[i], i + 1 == k);
    for (int i = 0; i < 3; ++i)
        if (panels[i]) panels[i]->SetActive(i + 1 == k);
}

void PanelShop::tab1() { showTab(1); }
void PanelShop::tab2() { showTab(2); }
void PanelShop::tab3() { showTab(3); }

void PanelShop::OpenShop() { gameObject().SetActive(true); }
void PanelShop::CloseShop() { gameObject().SetActive(false); }

}  // namespace bowlful
