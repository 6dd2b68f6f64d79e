#pragma once
// The desktop window: draws the scene tree, turns clicks into touches, plays sounds and
// presents the simulated ads.

#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/save_session.h"
#include "platform/runtime.h"

namespace platform {
class Host;
}

namespace bowlful::app {

class Runner;

// Exit codes of the window beyond 0: the preference store cannot be used, no display, and
// (the runner too) progress that could not be saved.
inline constexpr int kExitPrefs = 3;
inline constexpr int kExitNoDisplay = 4;
inline constexpr int kExitUnsaved = 5;

// How a game that played to its end exits: progress left unsaved (kExitUnsaved) wins over any
// other failure, a script line that failed for one, since a lost save matters more to the
// player than a stopped script; stderr has said both.
inline int exitCodeOf(int played, int unsaved) { return unsaved != 0 ? unsaved : played; }

// Opens the window at the entry scene and plays until it is closed. Returns the exit code.
int runWindow(const AppOptions& options);

// The same, calling `afterPass` with the count of passes of the main loop after every one;
// returning false from it closes the game as if the window were closed (benchmarks, smoke
// runs). A pass draws a frame, or, while nothing on screen changes, nothing: then the loop
// sleeps `restPassSeconds` at most between passes (waking at once on input), one frame's time
// unless asked otherwise, so callers count passes as they would frames.
int runWindow(const AppOptions& options, const std::function<bool(long long passes)>& afterPass,
              double restPassSeconds = 1.0 / 60);

// The window's game a frame at a time, for a main loop that is not the game's own (in the
// page the browser calls back once per displayed frame). It plays on the caller's host, whose
// scenes are registered, and tells the player `startupNotice` (OpenedSave::notice) once the
// first scene is up.
class WindowGame {
public:
    // Opens SDL and the window; nullptr with the exit code (and the reason on stderr) when it
    // cannot.
    static std::unique_ptr<WindowGame> open(const AppOptions& options, platform::Host& host,
                                            const std::string& startupNotice, int& exitCode);
    ~WindowGame();
    // Brings the game into the opened window: its first scene, the sound. A step of its own for
    // a browser, whose tasks must stay short; the first frame() does it when nobody did.
    void start();
    // One pass: input, the game frames that are due, one picture. False once the game closed.
    bool frame();
    // After a pass that found nothing on screen to change: seconds until the game has something
    // due (a main loop may sleep that long, or until input). 0 after a pass that drew.
    double restingFor() const;
    // A picture of the game is on screen (the first may wait for its pictures, below).
    bool shown() const;
    // New pictures made at most this long a frame, the rest in the next frames, each picture
    // shown only once whole (Renderer::budgetNewPictures): for a browser, where a frame that
    // runs long freezes the page. 0, the window's way, makes them all at once.
    void budgetNewPictures(double secondsPerFrame);
    // Who hands out the save as a file and adds one the player picks (the page); without one
    // the window says how the command line does it.
    void carrySavesWith(std::function<void(platform::HookKind)> carrier);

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
