#pragma once
// The game's icon, drawn by the game's own art: the window's icon and the desktop's icon files.

#include <string>

#include "app/art.h"

namespace bowlful::app {

// The icon, side x side pixels: a rounded tile of bowls with balls, transparent at its corners.
art::Pixmap gameIcon(int side);

// Writes the icon as a side x side PNG.
bool writeIconPng(const std::string& path, int side, std::string& error);

}  // namespace bowlful::app
