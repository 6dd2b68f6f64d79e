/*
 * Finds the largest size, trying downwards one pixel at a time, at which a text's widest line fits
 * the box. Each try goes through `measured`, which sizes the text with the caller's TextMeasure;
 * from the shrink floor down, a `wrapped` copy is tried too. Height only limits wrapped text: a
 * text that fits by width is returned however tall it is.
 */
#include "app/text_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bowlful::app {

namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        out.push_back(text.substr(from, end - from));
        // Stepping past the end stops the loop, so an empty text still gives one empty line,
        // agreeing with `lineCount`.
        from = end + 1;
    }
    return out;
}

int widest(std::string_view text, int px, const TextMeasure& m) {
    int w = 0;
    for (std::string_view line : splitLines(text)) w = std::max(w, m.width(line, px));
    return w;
}

// Each line broken at spaces so that it fits `boxWidth`, where it can: a word wider than the
// box stands on a line of its own.
std::string wrapped(std::string_view text, int px, int boxWidth, const TextMeasure& m) {
    std::string out;
    for (std::string_view line : splitLines(text)) {
        if (!out.empty()) out += '\n';
        std::string current;
        for (size_t from = 0; from <= line.size();) {
            const size_t end = std::min(line.find(' ', from), line.size());
            const std::string_view word = line.substr(from, end - from);
            from = end + 1;
            // Runs of spaces collapse to one, and those at a line's ends vanish.
            if (word.empty()) continue;
            const std::string longer = current.empty() ? std::string(word) : current + " " + std::string(word);
            if (!current.empty() && m.width(longer, px) > boxWidth) {
                out += current + '\n';
                current = std::string(word);
            } else {
                current = longer;
            }
        }
        out += current;
    }
    return out;
}

int lineCount(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1; }

FittedText measured(std::string lines, int px, const TextMeasure& m) {
    FittedText f;
    f.pixelSize = px;
    f.width = widest(lines, px, m);
    f.height = lineCount(lines) * m.lineSkip(px);
    // Moved last, since the width and height above are read from it.
    f.lines = std::move(lines);
    return f;
}

}  // namespace

FittedText fitText(std::string_view text, int pixelSize, int boxWidth, int boxHeight, const TextMeasure& m) {
    FittedText whole = measured(std::string(text), pixelSize, m);
    if (boxWidth <= 0 || whole.width <= boxWidth) return whole;
    const int floor = std::max(kSmallestTextPixels, static_cast<int>(std::lround(pixelSize * kTextShrinkFloor)));
    // Letters grow about evenly with the size: start at the size that should just fit.
    const int guess = std::max(kSmallestTextPixels, pixelSize * boxWidth / std::max(1, whole.width));
    // Wrapped lines may fill the box's height, or as many lines as the text has.
    const auto tallEnough = [&](const FittedText& f) {
        // A text with its own line breaks may stand taller than the box, but wrapping must not add
        // to that.
        return boxHeight <= 0 || f.height <= std::max(boxHeight, lineCount(text) * m.lineSkip(f.pixelSize));
    };
    // Returned as it is when `pixelSize` is already under the smallest size and the loop never
    // runs.
    FittedText last = whole;
    // At size 40, 250 wide in a box of 200, the guess is 32 and the floor 30, so tries start at
    // 33; the spare pixel allows for rounding.
    for (int px = std::min(pixelSize, std::max(guess + 1, floor)); px >= kSmallestTextPixels; --px) {
        FittedText one = measured(std::string(text), px, m);
        if (one.width <= boxWidth) return one;
        if (px > floor) continue;
        FittedText more = measured(wrapped(text, px, boxWidth, m), px, m);
        if (more.width <= boxWidth && tallEnough(more)) return more;
        // If nothing fits, the caller gets the smallest size with the text's own breaks, not the
        // wrapped ones.
        last = std::move(one);
    }
    last.fits = false;
    return last;
}

}  // namespace bowlful::app
