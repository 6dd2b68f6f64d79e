#include "board/FirstMoveHand.h"

#include <cmath>

#include "board/ChildSlots.h"
#include "platform/motion.h"
#include "platform/runtime.h"

namespace bowlful {

namespace {
// The fingertip hovers this far above the bowl's lift anchor (clear of a lifted ball), bobbing
// by kBobPixels kBobPerSecond times a second, as if tapping.
constexpr float kAboveAnchor = 60;
constexpr float kBobPixels = 22;
constexpr float kBobPerSecond = 1.6f;
constexpr float kTwoPi = 6.2831853f;
}  // namespace

int FirstMoveHand::pointingAt() const {
    const platform::GameObject* picture = gameObject().child(0);
    return picture && picture->activeSelf() ? bowl_ : -1;
}

void FirstMoveHand::show(bool on) {
    if (platform::GameObject* picture = gameObject().child(0)) picture->SetActive(on);
}

void FirstMoveHand::Update() {
    if (done_ || !board) return;
    const Board& b = *board;
    const Board::Snapshot s = b.snapshot();
    const bool firstLevel = s.levelCurrent == 1 && s.level == 1;
    if (!firstLevel || s.numUndo >= 0 || s.completed) {
        done_ = true;
        show(false);
        return;
    }
    const auto hint = b.analysis().hint();
    if (!hint) return;  // still thinking: the hand comes in a frame or two
    // Nothing lifted: the bowl to tap. The right ball lifted: where it goes. Another ball
    // lifted: its own bowl, to put it back.
    bowl_ = !s.lifted ? hint->from : *s.lifted == hint->from ? hint->to : *s.lifted;
    platform::GameObject* slot = b.ui.Scrollview ? b.ui.Scrollview->find("Bowl" + std::to_string(bowl_)) : nullptr;
    platform::GameObject* anchor = slot ? slot->child(slots::kBowlAnchor) : nullptr;
    if (!anchor) return;
    show(true);
    // The ring goes where the hand points when the hand points anew, or when the player turns
    // to the keys; in between it is the player's to move.
    const platform::InputKind input = platform::lastInput();
    if (bowl_ != focusedBowl_ || input != input_) {
        platform::focusForKeys(*slot);
        focusedBowl_ = input == platform::InputKind::Keys ? bowl_ : -1;
    }
    input_ = input;
    time_ += platform::Time::deltaTime();
    const platform::Vec3 at = anchor->position();
    // With motion reduced the hand holds still where the bob would be highest.
    const float bob = platform::ReducedMotion::on() ? kBobPixels
                                                    : kBobPixels * 0.5f * (1 + std::sin(kTwoPi * kBobPerSecond * time_));
    gameObject().setPosition({at.x, at.y + kAboveAnchor + bob, 0});
}

}  // namespace bowlful
