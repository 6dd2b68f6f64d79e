#pragma once
// A card with a row that comes and goes, such as the completion card's gift button. While the
// row is hidden the card closes up round it: the card loses the row's height, what lies above
// the row moves down by half of it and what lies below moves up by half, so the card keeps its
// centre and shows no empty band. Shown again, everything is back where it was built.

#include "platform/object.h"

namespace bowlful {

class ClosingRow : public platform::Script {
public:
    // --- set by the scene; the script lives on the card, the row is one of its children ---
    platform::GameObject* row = nullptr;
    float height = 0;  // canvas points the card gains with the row: its centre to the next row's

    // Lays the card out for the row as it stands, shown or hidden.
    void follow();

    void Update() override { follow(); }

private:
    bool open_ = true;  // the card is built with the row in place
};

}  // namespace bowlful
