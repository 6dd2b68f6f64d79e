#pragma once
// A card with a row that comes and goes at its foot, such as the completion card's gift button.
// While the row is hidden the card's bottom edge comes up by the row's height, so it shows no
// empty band; everything on the card stays where it was drawn, so a button a player is about to
// tap never moves under the finger when the row comes or goes.

#include "platform/object.h"

namespace bowlful {

class ClosingRow : public platform::Script {
public:
    // --- set by the scene; the script lives on the card, the row is one of its children ---
    platform::GameObject* row = nullptr;
    float height = 0;  // canvas points the card gains at its foot with the row

    // Lays the card out for the row as it stands, shown or hidden.
    void follow();

    void Update() override { follow(); }
    // The row is in place: the card stands at its full height.
    bool open() const { return open_; }

private:
    bool open_ = true;  // the card is built with the row in place
};

}  // namespace bowlful
