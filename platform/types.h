#pragma once
// Small value types shared by the whole engine layer.

#include <cstdint>

namespace platform {

// Scene coordinates are canvas pixels with y pointing up; z is the depth value scripts set.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// 8-bit red, green, blue, alpha.
struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
