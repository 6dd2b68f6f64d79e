#pragma once
// The desktop window: draws the scene tree, turns clicks into touches, plays sounds and
// presents the simulated ads.

#include "app/options.h"

namespace bowlful::app {

class Runner;

// Opens the window at the entry scene and plays until it is closed. Returns the exit code.
int runWindow(const AppOptions& options);

// Adds the runner commands that need drawing (screenshots).
void registerRenderCommands(Runner& runner);

}  // namespace bowlful::app
