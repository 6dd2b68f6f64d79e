#pragma once
// The shop panel: three tabs, each showing one panel of shops and lighting up its own label
// and icon, with a bar under the open one, and a coin label that follows the stored balance
// every frame.

#include "platform/object.h"
#include "platform/widgets.h"

namespace bowlful {

class PanelShop : public platform::Script {
public:
    // --- set by the scene ---
    // Tab buttons: child 0 the label, child 1 the icon, and a child named kOpenMark shown on
    // the open tab.
    platform::GameObject* btn1 = nullptr;
    platform::GameObject* btn2 = nullptr;
    platform::GameObject* btn3 = nullptr;
    platform::GameObject* panel1 = nullptr;
    platform::GameObject* panel2 = nullptr;
    platform::GameObject* panel3 = nullptr;
    platform::Text* txtcoins = nullptr;

    static constexpr platform::Color kActiveTab{252, 193, 15, 255};
    static constexpr platform::Color kIdleTab{255, 241, 200, 255};
    static constexpr const char* kOpenMark = "Open";

    void Start() override;
    void Update() override;

    void tab1();
    void tab2();
    void tab3();
    void OpenShop();   // shows the panel's own object
    void CloseShop();  // hides it

private:
    void showTab(int k);
};

}  // namespace bowlful
