#pragma once
// Top-level windows of an X display as the X server sees them, for the window tests (kept
// apart: Xlib's headers define names like None and Always).

#include <string>

namespace test {

struct FoundWindow {
    unsigned long id = 0;  // 0: none
    struct Size {
        int w = 0, h = 0;
    } size;
};

// The top-level window on `display` titled `title` (its _NET_WM_NAME). SDL's message box
// names itself in a way xdotool's search does not read.
FoundWindow windowTitled(const std::string& display, const std::string& title);

}  // namespace test
