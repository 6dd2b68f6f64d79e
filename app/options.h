#pragma once
// What the command line chose.

#include <string>

#include "platform/ads.h"

namespace bowlful::app {

struct AppOptions {
    std::string scriptPath;   // "-" for standard input; empty: open the window
    std::string prefsPath;    // empty: the user's data folder (window) or memory (script)
    platform::ads::NetworkSettings::Fill adFill = platform::ads::NetworkSettings::Fill::Always;
    bool adFillGiven = false;
    int width = 540, height = 960;  // window size
};

}  // namespace bowlful::app
