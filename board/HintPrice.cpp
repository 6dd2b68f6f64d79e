/*
 * Switches the hint button's label between two layouts on each update, a wide band while the hint
 * costs nothing and the scene's own badge otherwise, using the place and box that Start recorded.
 */
#include "board/HintPrice.h"

#include <string>

#include "board/Board.h"
#include "common/Price.h"

namespace bowlful {

namespace {

// "FREE" across the top of the hint button (170 x 150), above its bulb.
constexpr platform::Vec2 kFreeBandBox{166, 44};
constexpr float kFreeBandY = 54;

}  // namespace

// Has to run before Update first moves the label, since the band overwrites the layout that is
// saved here.
void HintPrice::Start() {
    if (const auto* image = gameObject().get<platform::Image>()) face_ = image->sprite;
    if (label) {
        badgeAt_ = label->gameObject().localPosition();
        badgeBox_ = label->gameObject().size;
    }
}

void HintPrice::Update() {
    if (!board || !label) return;
    const int price = board->hintPrice();
    platform::GameObject& place = label->gameObject();
    if (price == 0) {
        label->say(kFree);
        place.setLocalPosition({0, kFreeBandY, badgeAt_.z});
        place.size = kFreeBandBox;
    } else {
        label->text = std::to_string(price);
        place.setLocalPosition(badgeAt_);
        place.size = badgeBox_;
    }
    showPrice(gameObject().get<platform::Button>(), label, price, face_);
}

}  // namespace bowlful
