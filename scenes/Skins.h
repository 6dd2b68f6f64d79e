#pragma once
// The looks players can pick: ball sheets, bowl skins and backgrounds, plus the game's icons
// and panel pieces. All are described in code and drawn by the front end.

#include <string>
#include <vector>

#include "scenes/Art.h"

namespace bowlful {

// Registers every sprite resource of the game (idempotent).
void registerSkins();

// Names the shops offer; every one exists as a resource.
const std::vector<std::string>& ballSheetNames();   // "A", ...
const std::vector<int>& bowlSkinNumbers();          // 3, ... (resource "bowl" + number)
const std::vector<std::string>& backgroundNames();  // "Back1", ...

// How many colours every ball sheet holds.
inline constexpr int kSheetColours = 14;

// The sprite resource of an icon ("icon.Undo" ...).
std::string iconName(Icon icon);

}  // namespace bowlful
