#pragma once
// The desktop window: draws the scene tree, turns clicks into touches, plays sounds and
// presents the simulated ads.

#include <functional>
#include <memory>
#include <string>

#include "app/options.h"

namespace platform {
class Engine;
class PrefStore;
}

namespace bowlful::app {

class Runner;

// Exit codes of the window beyond 0: the preference store cannot be used, no display, and
// (the runner too) progress that could not be saved.
inline constexpr int kExitPrefs = 3;
inline constexpr int kExitNoDisplay = 4;
inline constexpr int kExitUnsaved = 5;

// What the player is told when the save was damaged and the game starts on a fresh one.
inline constexpr const char* kSaveSetAsideNotice = "Your save was damaged: it is kept aside and the game starts afresh.";
// At start: a store that opened without room on the disk to write says so on stderr (the game
// plays on and saves once a write gets through).
void reportUnwritable(const platform::PrefStore& store);

// At exit: one last try to save what could not be saved. When something is still unsaved,
// says so on stderr and returns kExitUnsaved; else 0.
int reportUnsaved(platform::PrefStore& store);

// How a game that played to its end exits: progress left unsaved (kExitUnsaved) wins over any
// other failure, a script line that failed for one, since a lost save matters more to the
// player than a stopped script; stderr has said both.
inline int exitCodeOf(int played, int unsaved) { return unsaved != 0 ? unsaved : played; }

// Opens the window at the entry scene and plays until it is closed. Returns the exit code.
int runWindow(const AppOptions& options);

// The same, calling `afterFrame` with the count of frames drawn after every one; returning
// false from it closes the game as if the window were closed (benchmarks, smoke runs).
int runWindow(const AppOptions& options, const std::function<bool(long long framesDrawn)>& afterFrame);

// The window's game a frame at a time, for a main loop that is not the game's own (in the
// page the browser calls back once per displayed frame). It plays on the caller's engine,
// whose scenes are registered and whose store is in use.
class WindowGame {
public:
    // Opens SDL and the window; nullptr with the exit code (and the reason on stderr) when it
    // cannot.
    static std::unique_ptr<WindowGame> open(const AppOptions& options, platform::PrefStore& store,
                                            platform::Engine& engine, int& exitCode);
    ~WindowGame();
    // One pass: input, the game frames that are due, one picture. False once the game closed.
    bool frame();

    struct Impl;

private:
    explicit WindowGame(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Adds the runner commands that need drawing: "screenshot <path.png> [WIDTHxHEIGHT]".
void registerRenderCommands(Runner& runner);

// Reads "540x960"; false when the text is not two whole numbers from 16 to 8192.
bool parsePictureSize(const std::string& text, int& width, int& height);

}  // namespace bowlful::app
