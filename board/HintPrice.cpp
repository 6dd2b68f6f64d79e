/*
 * Asks the board for the price every frame and writes it on the label, then hands showPrice the
 * sprite remembered in Start as the button's face.
 */
#include "board/HintPrice.h"

#include <string>

#include "board/Board.h"
#include "common/Price.h"

namespace bowlful {

void HintPrice::Start() {
    if (const auto* image = gameObject().get<platform::Image>()) face_ = image->sprite;
}

void HintPrice::Update() {
    if (!board || !label) return;
    const int price = board->hintPrice();
    if (price == 0)
        label->say(kFree);
    else
        label->text = std::to_string(price);
    showPrice(gameObject().get<platform::Button>(), label, price, face_);
}

}  // namespace bowlful
