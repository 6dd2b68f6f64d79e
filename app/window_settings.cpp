/*
 * Turns the window's state into key=value lines of text and back. Loading goes line by line into
 * the caller's struct, overwriting just the values that pass their check and gathering the numbers
 * of the bad lines into one warning, so one bad line doesn't cost the others. Saving writes a
 * complete neighbouring file first, then renames it over the target.
 */
#include "app/window_settings.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folders.h"

namespace bowlful::app {

namespace fs = std::filesystem;

namespace {

// The whole text must be the number: "540" passes, while "540 ", "+540" and an empty text fail.
// `out` is untouched on failure.
bool readInt(const std::string& text, int min, int max, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

std::string windowSettingsPath() {
    return (fs::path(platform::userFolder("XDG_CONFIG_HOME", ".config")) / "window.conf").string();
}

void loadWindowSettings(const std::string& path, WindowSettings& s, std::string& warning) {
    warning.clear();
    std::ifstream in(path);
    if (!in) return;
    std::string line, bad;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        // Without '=' the key is the whole line and `ok` is already false, so the line skips every
        // branch and is reported.
        const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
        int v = 0;
        bool ok = eq != std::string::npos;
        if (ok && key == "width") {
            ok = readInt(value, WindowSettings::kMinWidth, WindowSettings::kMaxSide, v);
            if (ok) {
                s.width = v;
                s.sizeRead = true;
            }
        } else if (ok && key == "height") {
            ok = readInt(value, WindowSettings::kMinHeight, WindowSettings::kMaxSide, v);
            if (ok) {
                s.height = v;
                s.sizeRead = true;
            }
        } else if (ok && (key == "x" || key == "y")) {
            ok = readInt(value, -100000, 100000, v);
            if (ok) (key == "x" ? s.x : s.y) = v;
        } else if (ok && key == "fullscreen") {
            ok = value == "0" || value == "1";
            if (ok) s.fullscreen = value == "1";
        } else if (ok) {
            continue;  // a key of a later version
        }
        if (!ok) bad += (bad.empty() ? "" : ", ") + std::to_string(number);
    }
    // A place needs both coordinates.
    if (!s.x || !s.y) s.x = s.y = std::nullopt;
    if (!bad.empty()) warning = "line " + bad + " of \"" + path + "\" cannot be used; the default is kept there";
}

bool saveWindowSettings(const std::string& path, const WindowSettings& s, std::string& error) {
    std::error_code ec;
    const fs::path target(path);
    // An error here isn't checked: if the folder is missing, opening the file below fails and
    // reports it.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.string() + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "# Bowlful's window, as it was last closed\n"
            << "width=" << s.width << "\nheight=" << s.height << "\n";
        if (s.x && s.y) out << "x=" << *s.x << "\ny=" << *s.y << "\n";
        out << "fullscreen=" << (s.fullscreen ? 1 : 0) << "\n";
        // Writes are buffered, so a full disk may show only once they are flushed; the check must
        // come after this.
        out.flush();
        if (!out) {
            error = "cannot write \"" + temp.string() + "\"";
            fs::remove(temp, ec);
            return false;
        }
    }
    // The stream's scope has ended, so the file is closed before it takes the target's name.
    fs::rename(temp, target, ec);
    if (ec) {
        error = "cannot replace \"" + path + "\": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace bowlful::app
