#pragma once
// The rate button: opens the app's store page so the player can rate the game.

#include "menus/StoreSettings.h"
#include "platform/object.h"

namespace bowlful {

class Rate : public platform::Script {
public:
    StoreSettings settings;  // a setting of the app, not scene content

    void Start() override;  // binds the button on the same object
    void ClickRate();
};

}  // namespace bowlful
