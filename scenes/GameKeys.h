#pragma once
// The game's keys and gamepad buttons, the same in the window, the page and the runner. Each
// presses the button a player would press, so a key can do nothing a click could not:
//
//  - Esc closes the panel on top; Ctrl+Z and Backspace undo; R retries; H shows a hint;
//  - the arrows move the focus ring (platform/focus.h) over the bowls and buttons of what is on
//    top, Tab and Shift+Tab walk them in reading order, Enter and Space press what has focus;
//  - the digits 1 to 9 and 0 press bowls 1 to 10 (the same digit again puts the ball back);
//  - where a code is typed (the sync section's code entry), the letters and digits type it
//    (R and H too) and Backspace takes the last one back;
//  - a gamepad: the d-pad (or the left stick) moves the focus, A presses, B closes the panel on
//    top or else undoes, X hints, Y retries, Start opens the settings.
//
// A front end only turns its own key events into these (app/keys.h for the window and the
// page); the window's own keys (F11 fullscreen, Ctrl+Q quit) stay in the window.

#include <optional>
#include <string>

#include "platform/scene.h"
#include "platform/words.h"

namespace bowlful {

enum class GameKey { Back, Undo, Retry, Hint, Cancel, Settings, Up, Down, Left, Right, Next, Previous, Press, Bowl, Type };

// A key as the game takes it; `bowl` is the bowl number (1 to 10) of GameKey::Bowl, `letter`
// the capital of a GameKey::Type (a letter key that is no game key of its own).
struct KeyPress {
    GameKey key;
    int bowl = 0;
    char letter = 0;
};

// A gamepad's buttons, whatever reports them.
enum class PadButton { A, B, X, Y, Start, Up, Down, Left, Right };

// The runner's names: "escape", "ctrl+z", "backspace", "r", "h", "up", "down", "left", "right",
// "enter", "space", "tab", "shift+tab", "0" ... "9" (any case); nothing for other names.
std::optional<KeyPress> gameKeyNamed(const std::string& name);
// A gamepad's buttons by the runner's names ("a", "b", "x", "y", "start", "up", "down",
// "left", "right", any case).
std::optional<KeyPress> padButtonNamed(const std::string& name);
// What a gamepad's button presses.
KeyPress padPress(PadButton button);
// The names above, comma-separated, for a refusal that lists them.
std::string gameKeyNames();
std::string padButtonNames();

// R on a board with moves on it asks first, with this notice: a stray key should not throw
// the player's moves away. A second R while the notice shows (tuning::kNoticeSeconds)
// restarts; R before any move, and the RETRY button, restart at once.
inline constexpr const char* kRestartQuestion = platform::english("Press R again to restart");

// A press from the keys or the pad that would start a rewarded video asks first, with the
// question of its button (the extra bowl, the coin bonus, the gift, undo with none left); the
// same press again while the question shows (tuning::kNoticeSeconds) plays the video. A tap or
// a click on the button itself plays it at once: that press was aimed at it.
inline constexpr const char* kBowlVideoQuestion = platform::english("Watch a video for another bowl?");
inline constexpr const char* kCoinsVideoQuestion = platform::english("Watch a video for 200 coins?");
inline constexpr const char* kUndoVideoQuestion = platform::english("Watch a video for more undos?");
inline constexpr const char* kGiftVideoQuestion = platform::english("Watch a video for ten times the coins?");

// Presses the key's button in the scene (or moves the focus). Empty when it acted, else what
// happened instead: "ignored, " and why ("ignored, a panel is open", ...), or
// "asks first: Press R again to restart" (or a video's question).
std::string pressGameKey(platform::Scene& scene, KeyPress key);

// The full-screen panel the player sees on top (shop, sheet, level menu, completion card,
// a draw's card), or nullptr when the board itself is on top.
platform::GameObject* topPanel(platform::Scene& scene);

}  // namespace bowlful
