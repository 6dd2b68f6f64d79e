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

// The names of a sheet's colours, in English, by colour (platform::tr takes them to the
// player's language): a sheet's own words for its own colours, each told apart from the
// others, for players who listen to the board. An unknown sheet has the classic names.
const std::vector<std::string>& ballColourNames(const std::string& sheet);
// The names of the colour-blind symbols, in English, by symbol number - 1 (ballSymbol()).
const std::vector<std::string>& ballSymbolNames();

// The sprite resource of an icon ("icon.Undo" ...).
std::string iconName(Icon icon);

}  // namespace bowlful
