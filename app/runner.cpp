/*
 * Gives the shared runner a text measurer and the drawing commands at construction. The first
 * callback creates the fonts and the second dereferences them, so the first must have run before
 * anything is measured.
 */
#include "app/runner.h"

#include <algorithm>
#include <iostream>

#include "app/render.h"
#include "app/text_fit.h"
#include "app/window.h"

namespace bowlful::app {

Runner::Runner(platform::Harness& harness, std::ostream& out) : Runner(harness, out, std::cerr) {}

Runner::Runner(platform::Harness& harness, std::ostream& out, std::ostream& err)
    : bowlful::runner::Runner(harness, out, err) {
    // Texts measured as the window draws them, with the game's font.
    setTextFitter({[this] {
                       if (!fonts_) fonts_ = std::make_unique<Fonts>();
                       return fonts_->at(16) != nullptr;
                   },
                   [this](std::string_view text, int pixelSize, int boxWidth, int boxHeight) {
                       const FittedText f = fitText(text, pixelSize, boxWidth, boxHeight, fonts_->measure());
                       // Breaks plus one: a text with one break counts as 2 lines, an empty one as
                       // 1.
                       const int lines = static_cast<int>(std::count(f.lines.begin(), f.lines.end(), '\n')) + 1;
                       return bowlful::runner::TextFit{f.width, f.height, f.pixelSize, lines, f.fits};
                   }});
    registerRenderCommands(*this);
}

// Defined here because the header only declares Fonts, and unique_ptr needs the complete type to
// delete it.
Runner::~Runner() = default;

}  // namespace bowlful::app
