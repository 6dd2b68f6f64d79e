#pragma once
// How the player left the window: its size, place and fullscreen, kept between runs in a
// small text file under the XDG config folder ($XDG_CONFIG_HOME/bowlful/window.conf, else
// ~/.config/bowlful/window.conf). It is the desktop's business, not the game's: the game's
// progress stays in the preference store.

#include <optional>
#include <string>

namespace bowlful::app {

struct WindowSettings {
    static constexpr int kMinWidth = 270, kMinHeight = 480, kMaxSide = 8192;

    int width = 540, height = 960;  // the windowed size, also while fullscreen
    std::optional<int> x, y;        // top-left corner of the window's frame on the desktop; none: centred
    bool fullscreen = false;
    bool sizeRead = false;  // the size came from the file, not the defaults
};

// How far the desktop's frame reaches out of the window's inside: the title bar above, the
// border at the left. Zero without a window manager.
struct FrameBorders {
    int top = 0, left = 0;
};

// A new window is placed by its frame's corner, while a window tells where its inside is: the
// settings keep the frame's corner, so the window reopens exactly where it was rather than
// lower by a title bar at every start.
inline void rememberPlace(WindowSettings& s, int insideX, int insideY, FrameBorders frame) {
    s.x = insideX - frame.left;
    s.y = insideY - frame.top;
}

// The file: $XDG_CONFIG_HOME/bowlful/window.conf, else ~/.config/bowlful/window.conf.
std::string windowSettingsPath();

// Reads the file into `settings`. A missing file leaves the defaults and says nothing; a line
// that cannot be used keeps that value's default and is named in `warning`.
void loadWindowSettings(const std::string& path, WindowSettings& settings, std::string& warning);

// Writes the file (folders made as needed, replaced whole so a crash leaves the old one).
bool saveWindowSettings(const std::string& path, const WindowSettings& settings, std::string& error);

}  // namespace bowlful::app
