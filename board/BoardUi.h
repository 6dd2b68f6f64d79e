#pragma once
// The board scene's parts the board reaches, as one value: the scene builder
// (scenes/BoardScene.cpp) fills it and hands it to the board once, before the board wakes
// (Board::attach), and nothing writes it after that.
//
// Lifetime: every pointer is a non-owning handle to an object of the board's own scene. The
// scene owns the objects and destroys them together with the board, so the handles are good
// for exactly as long as the board lives, and never past it.

#include <vector>

#include "common/ButtonNote.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace bowlful {

struct BoardUi {
    // The bottom bar's boosts and the top bar's switches and coin balance.
    platform::Button* addBowl = nullptr;
    platform::Button* btnUndo = nullptr;     // child 1 count label, child 3 ad mark
    platform::Button* btnSound = nullptr;    // child 1 off mark
    platform::Button* btnVibrate = nullptr;  // child 1 off mark
    platform::Button* addCoins = nullptr;    // children 1 and 4 hidden while resting
    platform::Text* CoinsText = nullptr;
    // The scene's background and the grid of bowl slots.
    platform::Image* backGroung = nullptr;
    platform::GameObject* Scrollview = nullptr;
    // Celebration effects (entries 1 to 4 celebrate) and sounds.
    std::vector<platform::ParticleEffect*> Ps;
    platform::AudioSource* FxClick = nullptr;
    platform::AudioSource* FxSuccess = nullptr;
    platform::AudioSource* FxRefuse = nullptr;  // a drop the bowl does not take
    // The completion card: its title's animator, the reward, the gift meter and its percent,
    // the gift button, the panel itself.
    platform::Animator* levelcompleted = nullptr;
    platform::Text* PanelCoins = nullptr;
    platform::Image* Gift = nullptr;
    platform::Text* txtPru = nullptr;
    platform::Button* buttonGift = nullptr;
    platform::Button* btnShare = nullptr;  // on the card after a daily win
    platform::GameObject* Panellevelcompleted = nullptr;
    // The hint and the lost-position notice: the button, two markers the board puts over the
    // bowls to lift from and drop on, the notice's panel and text, the glows that mark the ways
    // out of a lost position (undo, the extra bowl, retry), the completion panel's moves and
    // par, the coin counter's animator for a hint the player cannot pay, and the note that
    // tells the player by the hint button why it showed nothing.
    platform::Button* btnHint = nullptr;
    platform::GameObject* HintFrom = nullptr;
    platform::GameObject* HintTo = nullptr;
    platform::GameObject* DeadEndPanel = nullptr;
    platform::Text* DeadEndText = nullptr;
    platform::GameObject* WayOutUndo = nullptr;
    platform::GameObject* WayOutBowl = nullptr;
    platform::GameObject* WayOutRetry = nullptr;
    platform::Text* ParText = nullptr;
    platform::Animator* NoCoinsAnim = nullptr;
    ButtonNote* note = nullptr;
};

}  // namespace bowlful
