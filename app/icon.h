#pragma once
// The game's icon, drawn by the game's own art: the window's icon and the desktop's icon files.

#include <string>

#include "app/art.h"

namespace bowlful::app {

// Tile: a rounded tile of bowls with balls, transparent at its corners (desktops, the page).
// Maskable: for a phone's home screen, which cuts its own shape out of the icon: the night sky
// to every edge and the bowls within the middle 80% circle that every such shape keeps.
enum class IconShape { Tile, Maskable };

// The icon, side x side pixels.
art::Pixmap gameIcon(int side, IconShape shape = IconShape::Tile);

// Writes the icon as a side x side PNG.
bool writeIconPng(const std::string& path, int side, std::string& error, IconShape shape = IconShape::Tile);

}  // namespace bowlful::app
