#pragma once
// The hint button's price: "FREE" on the first levels, then its price in coins, in red on a
// pale button while the balance cannot pay it. The price is a badge in the button's corner;
// "FREE", longer in most languages, is a band across the button's top, so it reads as large.

#include "platform/object.h"
#include "platform/widgets.h"
#include "platform/words.h"

namespace bowlful {

class Board;

class HintPrice : public platform::Script {
public:
    // Set by the scene: the board of the same scene and the button's price label.
    Board* board = nullptr;
    platform::Text* label = nullptr;

    static constexpr const char* kFree = platform::english("FREE");

    void Start() override;
    void Update() override;

private:
    const platform::Sprite* face_ = nullptr;  // the button's own look
    platform::Vec3 badgeAt_{};                // where the scene put the price, and its box
    platform::Vec2 badgeBox_{};
};

}  // namespace bowlful
