#include "app/icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/png.h"

namespace bowlful::app {

namespace {

struct Rgb {
    float r, g, b;
};

// The game's own colours: its night background, a glass rim, and four ball colours that stay
// apart even as single pixels.
constexpr Rgb kTileTop{70, 44, 150}, kTileBottom{28, 18, 66}, kGlass{236, 240, 255};
constexpr Rgb kRed{229, 57, 53}, kYellow{255, 193, 7}, kBlue{41, 121, 255}, kGreen{76, 200, 80};

// Signed distance to a rounded box (centre c, half extents h, corner radius r); negative inside.
float roundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// How the icon is laid out at one size: a small icon has fewer, larger pieces.
struct Plan {
    int bowls, balls;
    float margin, gap, wall;  // in icon widths
    std::vector<std::vector<Rgb>> colours;  // per bowl, from the floor up
};

Plan planFor(int side) {
    const float pixel = 1.0f / side;
    if (side < 32)  // two bowls of two balls: what still reads as bowls with balls at 16 px
        return {2, 2, 0.0f, 2 * pixel, std::max(0.07f, 1.2f * pixel), {{kRed, kYellow}, {kBlue, kRed}}};
    return {3, 3, 0.02f, 0.05f, std::max(0.045f, 1.5f * pixel),
            {{kRed, kBlue, kYellow}, {kBlue, kBlue, kBlue}, {kYellow, kRed, kGreen}}};
}

}  // namespace

art::Pixmap gameIcon(int side, IconShape shape) {
    // A tile of the game's night sky holding glass bowls with coloured balls, as on the board:
    // one bowl already sorted, the others still mixed.
    const bool maskable = shape == IconShape::Maskable;
    Plan plan = planFor(side);
    if (maskable) plan.margin = 0;
    const float inner = 1 - 2 * plan.margin;
    const float tileRadius = 0.2f * inner;
    const float content = inner - 0.16f;  // the bowls stand inside the tile's rounded edge
    const float bowlW = (content - (plan.bowls - 1) * plan.gap) / plan.bowls;
    const float cavity = bowlW - 2 * plan.wall;
    const float ball = cavity / 2 * 0.94f;  // radius
    const float bowlH = plan.balls * 2 * ball + plan.wall + ball * 0.9f;
    const float top = 0.5f - bowlH / 2 + 0.02f, floor = top + bowlH - plan.wall;
    const float left = 0.5f - content / 2;

    // The colour and coverage at one point of the icon (y down), the pieces laid over the tile.
    // A maskable icon's bowls shrink about the centre until their corners are inside the
    // safe circle (radius 0.4): the row is `content` wide and about bowlH + ball tall.
    const float halfW = content / 2, halfH = (bowlH + ball) / 2;
    const float shrink = maskable ? 0.4f / std::hypot(halfW, halfH) : 1.0f;
    auto sample = [&](float x, float y, Rgb& out) -> float {
        if (!maskable && roundedBox(x, y, 0.5f, 0.5f, inner / 2, inner / 2, tileRadius) > 0) return 0;
        const float t = std::clamp((y - plan.margin) / inner, 0.0f, 1.0f);
        out = {kTileTop.r + (kTileBottom.r - kTileTop.r) * t, kTileTop.g + (kTileBottom.g - kTileTop.g) * t,
               kTileTop.b + (kTileBottom.b - kTileTop.b) * t};
        x = 0.5f + (x - 0.5f) / shrink;
        y = 0.5f + (y - 0.5f) / shrink;
        for (int b = 0; b < plan.bowls; ++b) {
            const float x0 = left + b * (bowlW + plan.gap), cx = x0 + bowlW / 2;
            // The bowl: a U of glass, open at the top, rounded at the floor.
            const float outer = roundedBox(x, y, cx, top + bowlH / 2 - 0.5f * ball, bowlW / 2, bowlH / 2 + 0.5f * ball, bowlW / 2);
            const float hollow = roundedBox(x, y, cx, top + (bowlH - plan.wall) / 2 - ball, cavity / 2, (bowlH - plan.wall) / 2 + ball, cavity / 2);
            if (outer <= 0 && hollow > 0 && y >= top) {
                out = kGlass;
                return 1;
            }
            for (int k = 0; k < plan.balls; ++k) {
                const float cy = floor - ball - k * 2 * ball;
                const float dx = x - cx, dy = y - cy;
                if (dx * dx + dy * dy <= ball * ball) {
                    const Rgb c = plan.colours[static_cast<size_t>(b)][static_cast<size_t>(k)];
                    // A highlight at the upper left, as the game's glossy balls have.
                    const float lit = std::clamp(1 - std::hypot(dx + 0.35f * ball, dy + 0.35f * ball) / ball, 0.0f, 1.0f);
                    const float shine = side >= 32 ? 0.55f * lit * lit : 0;
                    out = {c.r + (255 - c.r) * shine, c.g + (255 - c.g) * shine, c.b + (255 - c.b) * shine};
                    return 1;
                }
            }
        }
        return 1;
    };

    art::Pixmap icon;
    icon.width = icon.height = side;
    icon.pixels.assign(static_cast<size_t>(side) * side, 0);
    constexpr int kSamples = 4;  // per pixel and axis: smooth edges at every size
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    Rgb c{};
                    const float cover = sample((px + (sx + 0.5f) / kSamples) / side, (py + (sy + 0.5f) / kSamples) / side, c);
                    r += c.r * cover, g += c.g * cover, b += c.b * cover, a += cover;
                }
            if (a <= 0) continue;
            const auto channel = [a](float v) { return static_cast<std::uint32_t>(std::clamp(v / a, 0.0f, 255.0f) + 0.5f); };
            const auto alpha = static_cast<std::uint32_t>(a / (kSamples * kSamples) * 255 + 0.5f);
            icon.pixels[static_cast<size_t>(py) * side + px] = alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    return icon;
}

bool writeIconPng(const std::string& path, int side, std::string& error, IconShape shape) {
    const art::Pixmap icon = gameIcon(side, shape);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(icon.pixels.size() * 4);
    for (std::uint32_t p : icon.pixels)  // 0xAARRGGBB
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    return writePngRgba(path, side, side, rgba, error);
}

}  // namespace bowlful::app
