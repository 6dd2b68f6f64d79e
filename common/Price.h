#pragma once
// How a price shows on a button: white on its own face while the balance covers it, red on a
// pale face ("button.muted") once it does not. The button still takes the press, and answers it with the "NoCoins"
// animation, so the player learns why nothing was bought.

#include "platform/resources.h"
#include "platform/widgets.h"

namespace bowlful {

inline constexpr platform::Color kPriceColour{255, 255, 255, 255};
inline constexpr platform::Color kTooDearColour{255, 105, 97, 255};

// Colours `label` and dresses `button` as the coin wallet's balance and `price` say; `face` is
// the button's own sprite, worn while the price can be paid.
void showPrice(platform::Button* button, platform::Text* label, int price, const platform::Sprite* face);

}  // namespace bowlful
