#pragma once
// The panels every board scene carries besides the board: level menu, shop panel with its
// shops, rate button, and the top-bar buttons that open them.

#include "platform/scene.h"

namespace bowlful {

class Board;
class ButtonNote;

// Adds the panels under `canvas`; `topBar` is where the opening buttons go. The shops tell
// missing coins with `note`.
void buildPanels(platform::Scene& scene, platform::GameObject& canvas, platform::GameObject& topBar, Board& board,
                 ButtonNote& note);

}  // namespace bowlful
