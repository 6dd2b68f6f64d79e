/*
 * Colours a price label and picks its button's sprite by whether the balance covers the price.
 */
#include "common/Price.h"

#include "profile/Game.h"

namespace bowlful {

void showPrice(platform::Button* button, platform::Text* label, int price, const platform::Sprite* face) {
    // With no Game instance the price counts as too dear.
    const bool affordable = Game::Instance && Game::Instance->Coins >= price;
    if (label) label->color = affordable ? kPriceColour : kTooDearColour;
    auto* image = button ? button->gameObject().get<platform::Image>() : nullptr;
    if (!image) return;
    const platform::Sprite* muted = platform::Resources::sprite("button.muted");
    // Without the muted sprite the button keeps its own face.
    image->sprite = affordable || !muted ? face : muted;
}

}  // namespace bowlful
