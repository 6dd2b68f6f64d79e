#pragma once
// A new player's first level: a hand points at the bowl to tap, then, once its ball is lifted,
// at the bowl to drop it on (the first move of a shortest way), and goes away for good once the
// player has made a move. Shown only on level 1 of a player who has won nothing yet. A player on
// the keys finds the focus ring on the bowl the hand points at, each time it points anew.

#include "board/Board.h"
#include "platform/focus.h"
#include "platform/object.h"

namespace bowlful {

class FirstMoveHand : public platform::Script {
public:
    // Set by the scene: the board it teaches (same scene, lives as long as the hand). The
    // hand's picture is child 0 of this object, shown only while it points somewhere.
    Board* board = nullptr;

    void Update() override;
    bool busy() const override { return !done_; }  // the hand bobs until the first move

    // The bowl the hand points at; -1 while it is not shown.
    int pointingAt() const;

private:
    void show(bool on);

    int bowl_ = -1;
    int focusedBowl_ = -1;  // where the hand last took the focus ring; -1 none
    platform::InputKind input_ = platform::InputKind::Pointer;  // as the last frame found it
    bool done_ = false;
    float time_ = 0;
};

}  // namespace bowlful
