/*
 * Finds a window by going through the direct children of the root window and comparing titles,
 * over a connection opened and closed within the call. Whatever fails on the way, the result keeps
 * id 0.
 */
#include "x_windows.h"

#include <X11/Xlib.h>

namespace test {

FoundWindow windowTitled(const std::string& display, const std::string& title) {
    FoundWindow found;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return found;
    const Atom name = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found.id; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* text = nullptr;
            // The limit of 256 counts 32-bit units, so at most 1024 bytes of a title are read.
            if (XGetWindowProperty(x, children[i], name, 0, 256, False, utf8, &type, &format, &items, &after, &text) !=
                    Success || !text)
                continue;
            XWindowAttributes a{};
            if (std::string(reinterpret_cast<char*>(text), items) == title && XGetWindowAttributes(x, children[i], &a))
                found = {children[i], {a.width, a.height}};
            XFree(text);
        }
        XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

}  // namespace test
