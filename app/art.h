#pragma once
// The game's art, drawn in code: every sprite description (platform::Sprite) becomes pixels at
// the exact size it is shown, so nothing is scaled on screen and edges stay crisp at any
// window size. No SDL here: the front end turns a Pixmap into a texture.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/types.h"

namespace bowlful::app::art {

struct Pixmap {
    int width = 0, height = 0;
    // Extra pixels on every side beyond the sprite's rectangle, for drop shadows.
    int pad = 0;
    bool opaque = false;  // every pixel fully covered (backgrounds): drawn without blending
    // 0xAARRGGBB, straight alpha, rows from the top.
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Draws `sprite` into a w x h rectangle (plus the pad it chooses), with the tint multiplied in.
// `scale` is screen pixels per canvas pixel: borders and shadows keep their proportions.
Pixmap render(const platform::Sprite& sprite, int w, int h, platform::Color tint, float scale);

// A picture drawn a slice at a time, so that a frame need not wait for a large one whole (a
// phone screen's backdrop): some of it in one frame, the rest in the next. Its pixels are the
// ones render() gives; only backdrops come in more than one slice.
class Painting {
public:
    Painting(const platform::Sprite& sprite, int w, int h, platform::Color tint, float scale);
    ~Painting();
    Painting(Painting&&) noexcept;
    Painting& operator=(Painting&&) noexcept;
    // Draws a slice, then more while `moreTime()` says so; true once the picture is whole.
    bool paint(const std::function<bool()>& moreTime);
    bool done() const;
    Pixmap take();  // the whole picture, once done()

    struct Work;

private:
    std::unique_ptr<Work> work_;
};

// The symbols of the symbol sheet, by variant 1..14 (for logs and tests).
const std::vector<std::string>& symbolNames();

}  // namespace bowlful::app::art
