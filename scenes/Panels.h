#pragma once
// The panels every board scene carries besides the board: level menu, shop panel with its
// shops, rate button, and the top-bar buttons that open them.

#include <string>
#include <string_view>

#include "menus/Settings.h"
#include "platform/scene.h"

namespace bowlful {

class Board;
class ButtonNote;

// Adds the panels under `canvas`; `topBar` is where the opening buttons go. The shops tell
// missing coins with `note`.
void buildPanels(platform::Scene& scene, platform::GameObject& canvas, platform::GameObject& topBar, Board& board,
                 ButtonNote& note);

// A row of the settings' kind under `card` at height `y`: its label read down one column, its
// state down the next, one size for each.
Settings::Row settingsRow(platform::Scene& scene, platform::GameObject& card, std::string name, std::string_view label,
                          float y);

}  // namespace bowlful
