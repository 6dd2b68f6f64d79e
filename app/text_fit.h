#pragma once
// How a text sits in its box: a text wider than its box is drawn smaller, down to a floor,
// and past the floor it wraps onto more lines (smaller again if even that does not fit), so
// a word of any language stays inside its button. The renderer draws what this decides and
// the runner's `texts fit` reports it, both measuring with the real font.

#include <functional>
#include <string>
#include <string_view>

namespace bowlful::app {

// A text shrinks on one line to this share of its size before it wraps.
inline constexpr float kTextShrinkFloor = 0.75f;
// No text is drawn smaller than this, in pixels.
inline constexpr int kSmallestTextPixels = 6;

struct TextMeasure {
    std::function<int(std::string_view line, int pixelSize)> width;  // of one line, in pixels
    std::function<int(int pixelSize)> lineSkip;                       // from one line to the next
};

struct FittedText {
    int pixelSize = 0;
    std::string lines;  // the text with the line breaks it is drawn with
    int width = 0;      // of its widest line, in pixels
    int height = 0;     // of all its lines
    bool fits = true;   // false only when even the smallest size overflows the box
};

// `text` at `pixelSize` in a box of boxWidth x boxHeight pixels (0: no limit that way).
FittedText fitText(std::string_view text, int pixelSize, int boxWidth, int boxHeight, const TextMeasure& measure);

}  // namespace bowlful::app
