#include "app/icon.h"

#include <algorithm>

#include "app/png.h"

namespace bowlful::app {

art::Pixmap gameIcon(int side) {
    // One of the game's glossy red balls, centred with a small margin, the rest transparent.
    const platform::Sprite ball{"icon", platform::SpriteKind::Ball, {229, 57, 53, 255}, {255, 255, 255, 255}, 0};
    const int inner = std::max(1, side * 15 / 16);
    const art::Pixmap drawn = art::render(ball, inner, inner, {255, 255, 255, 255}, side / 64.0f);
    art::Pixmap icon;
    icon.width = icon.height = side;
    icon.pixels.assign(static_cast<size_t>(side) * side, 0);
    const int dx = (drawn.width - side) / 2, dy = (drawn.height - side) / 2;  // negative: a margin
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int sx = x + dx, sy = y + dy;
            if (sx >= 0 && sy >= 0 && sx < drawn.width && sy < drawn.height)
                icon.pixels[static_cast<size_t>(y) * side + x] = drawn.at(sx, sy);
        }
    return icon;
}

bool writeIconPng(const std::string& path, int side, std::string& error) {
    const art::Pixmap icon = gameIcon(side);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(icon.pixels.size() * 4);
    for (std::uint32_t p : icon.pixels)  // 0xAARRGGBB
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    return writePngRgba(path, side, side, rgba, error);
}

}  // namespace bowlful::app
