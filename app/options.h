#pragma once
// What the command line chose.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ads.h"

namespace bowlful::app {

struct AppOptions {
    std::string scriptPath;   // "-" for standard input; empty: open the window
    std::string prefsPath;    // empty: the user's data folder (window) or memory (script)
    platform::ads::NetworkSettings::Fill adFill = platform::ads::NetworkSettings::Fill::Always;
    bool adFillGiven = false;
    int width = 540, height = 960;  // window size
    bool sizeGiven = false;         // --size: this size, not the one the window was last closed at
    bool help = false;              // --help: print the usage and stop
    bool version = false;           // --version: print the version and stop
    bool verbose = false;           // --verbose: the debug log also on stderr
    // The sound opens with the player's first press (a click, a touch, a key) rather than with
    // the window: a browser lets none start before one, and making its sound takes a while.
    bool soundOnFirstPress = false;
    // --sync-server URL: the sync server, kept beside the save for the next runs; "off" stops
    // syncing. Not given: as the save's device last kept it.
    std::optional<std::string> syncServer;
    // A link to open in the window over the entry scene (profile/Links.h): --open LINK, or an
    // address given alone (what the menu entry's bowlful:// scheme hands over). Checked as it
    // opens, on that day's date.
    std::string link;

    // Work on the save instead of playing: copy it to a file, replace it from one, merge one
    // into it, or empty it.
    enum class SaveAction { None, Export, Import, Merge, Reset };
    SaveAction saveAction = SaveAction::None;
    std::string saveFile;           // the file to export to, import from or merge in
    bool force = false;             // --force: an export may replace an existing file
};

// The version, from the build (CMake's project version).
const char* versionText();

// A command line the game cannot use; the message says which word and why.
struct OptionsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A word the game does not take at all, an option it lacks or a word that is no option: said
// in one line that points at --help, as GNU tools do.
struct UnknownOption : OptionsError {
    enum class Kind { Option, Argument };
    UnknownOption(const std::string& word, Kind kind)
        : OptionsError((kind == Kind::Option ? "unknown option '" : "unexpected argument '") + word +
                       "'; see 'bowlful --help'") {}
};

// Reads the words after the program name. Without --ads, a script runs with the network
// left to the script (manual) and the window with ads that always fill.
AppOptions parseOptions(const std::vector<std::string>& args);

// The --help text.
std::string usageText();

}  // namespace bowlful::app
