#include "app/window.h"

#include <iostream>

namespace bowlful::app {

int runWindow(const AppOptions&) {
    std::cerr << "bowlful: the window is not built yet; use --script\n";
    return 2;
}

void registerRenderCommands(Runner&) {}

}  // namespace bowlful::app
