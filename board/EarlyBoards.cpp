/*
 * Routes taps on the early boards' grid to numbered bowls, and on the replacing boards moves the
 * balls after the extra bowl shifts the slots. grantExtraBowl records the three slots' x and sets
 * a flag; while it is set, afterGiftMeter carries the balls to wherever their slots now stand.
 */
#include "board/EarlyBoards.h"

#include "common/ButtonExtension.h"
#include "platform/scene.h"

namespace bowlful {

using platform::GameObject;

void EarlyBoard::Bowl(int n, BallList& ball, int indx) {
    // The named list and the grid child are the early boards' own names for bowl n.
    (void)ball;
    (void)indx;
    tapBowl(n);
}

void EarlyBoard::bindBowlTaps() {
    // Child k plays bowl k + 1; the last child, "Bowl0", plays the extra bowl.
    const int N = profile().N;
    for (int k = 0; k <= N; ++k) {
        GameObject* slot = ui.Scrollview->child(k);
        auto* button = slot ? slot->get<platform::Button>() : nullptr;
        if (!button) continue;
        // With N = 3, children 0, 1 and 2 play bowls 1, 2 and 3, and child 3 plays bowl 0.
        const int n = k < N ? k + 1 : 0;
        ButtonExtension::AddEventListener(*button, k, [this, n](int indx) { slotTapped(n, indx); });
    }
}

void EarlyBoard::slotTapped(int n, int indx) { Bowl(n, listOf(n), indx); }

void ReplacingBoard::Start() {
    isChangeBow = false;
    Board::Start();
}

void ReplacingBoard::Bowl(int n, BallList& ball, int indx, int line) {
    // line 1: the lift anchor of the tapped child is the target, as on every board.
    (void)line;
    EarlyBoard::Bowl(n, ball, indx);
}

void ReplacingBoard::slotTapped(int n, int indx) { Bowl(n, listOf(n), indx, 1); }

void ReplacingBoard::grantExtraBowl() {
    removeRigidboyd();
    // Read before the base grants the bowl, since these are the old places that later calls
    // compare against.
    pos1 = ui.Scrollview->child(0)->position().x;
    pos2 = ui.Scrollview->child(1)->position().x;
    pos3 = ui.Scrollview->child(2)->position().x;
    Board::grantExtraBowl();
    isChangeBow = true;
}

void ReplacingBoard::afterGiftMeter() {
    if (!isChangeBow) return;
    changePosBal();
    // The flag stays up until all three slots have left their recorded x, so a call made before
    // the layout has moved leaves the work to a later one.
    if (ui.Scrollview->child(0)->position().x != pos1 && ui.Scrollview->child(1)->position().x != pos2 &&
        ui.Scrollview->child(2)->position().x != pos3)
        isChangeBow = false;
}

void ReplacingBoard::changePosBal() {
    const float recorded[3] = {pos1, pos2, pos3};
    for (int k = 0; k < 3; ++k) {
        const platform::Vec3 slot = ui.Scrollview->child(k)->position();
        if (slot.x == recorded[k]) continue;
        // Only x follows the slot; each ball keeps its height in the bowl.
        for (GameObject* ball : listOf(k + 1)) ball->setPosition({slot.x, ball->position().y, 0});
    }
}

// The named lists are references to LsBall's own elements, so those must exist once the base is
// built and stay in place afterwards.
ReplacingBoard::ReplacingBoard(const BoardProfile& profile)
    : EarlyBoard(profile), Ball1(listOf(1)), Ball2(listOf(2)), Ball3(listOf(3)), BallAd(listOf(0)) {}

// The profile is dereferenced unchecked, so the table must hold a row under this name.
vessel1::vessel1() : ReplacingBoard(*findProfile("Level1")) {}

vessel2::vessel2() : ReplacingBoard(*findProfile("Level2")) {}

vessel5::vessel5()
    : EarlyBoard(*findProfile("Level5")),
      BallAd(listOf(0)), Ball1(listOf(1)), Ball2(listOf(2)), Ball3(listOf(3)), Ball4(listOf(4)), Ball5(listOf(5)) {}

vessel6::vessel6()
    : EarlyBoard(*findProfile("Level6")),
      BallAd(listOf(0)), Ball1(listOf(1)), Ball2(listOf(2)), Ball3(listOf(3)), Ball4(listOf(4)),
      Ball5(listOf(5)), Ball6(listOf(6)) {}

}  // namespace bowlful
