#pragma once
// PNG files for screenshots: 8-bit RGB written with zlib, and read back (RGB or RGBA, 8-bit,
// not interlaced) so tests can check what was written.

#include <cstdint>
#include <string>
#include <vector>

namespace bowlful::app {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows from the top

    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Writes the image; false with `error` filled when the file cannot be written.
bool writePng(const std::string& path, const RgbImage& image, std::string& error);
// Reads a PNG of the kind above; false with `error` filled otherwise.
bool readPng(const std::string& path, RgbImage& image, std::string& error);

}  // namespace bowlful::app
