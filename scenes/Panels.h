#pragma once
// The panels every board scene carries besides the board: level menu, shop panel with its
// shops, rate button, and the top-bar buttons that open them.

#include "platform/scene.h"

namespace bowlful {

class Board;

// Adds the panels under `canvas`; `topBar` is where the opening buttons go.
void buildPanels(platform::Scene& scene, platform::GameObject& canvas, platform::GameObject& topBar, Board& board);

}  // namespace bowlful
