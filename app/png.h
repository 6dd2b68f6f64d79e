#pragma once
// PNG files through libpng: screenshots (8-bit RGB) and icons (8-bit RGBA) written, and any PNG
// read back as RGB so tests can check what was written.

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
// The same with transparency: 4 bytes a pixel (R, G, B, A), rows from the top.
bool writePngRgba(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                  std::string& error);
// Reads any PNG as 8-bit RGB (transparency composed over black); false with `error` filled otherwise.
bool readPng(const std::string& path, RgbImage& image, std::string& error);

}  // namespace bowlful::app
