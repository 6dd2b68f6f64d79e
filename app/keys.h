#pragma once
// The keyboard's game keys, the same in the window and the runner: Esc closes the panel on
// top, Ctrl+Z and Backspace undo, R retries, H shows a hint. Each key presses the button a
// player would press, so a key can do nothing a click could not. The window's own keys
// (F11 fullscreen, Ctrl+Q quit) live in the window.

#include <optional>
#include <string>

#include "platform/scene.h"
#include "platform/words.h"

namespace bowlful::app {

class Runner;

enum class GameKey { Back, Undo, Retry, Hint };

// "escape", "ctrl+z", "backspace", "r", "h" (any case); nothing for other names.
std::optional<GameKey> gameKeyNamed(const std::string& name);

// R on a board with moves on it asks first, with this notice: a stray key should not throw
// the player's moves away. A second R while the notice shows (Effects::kNoticeSeconds)
// restarts; R before any move, and the RETRY button, restart at once.
inline constexpr const char* kRestartQuestion = platform::english("Press R again to restart");

// Presses the key's button in the scene. Empty when a button took the press, else what
// happened instead: "ignored, " and why ("ignored, a panel is open", ...), or
// "asks first: Press R again to restart".
std::string pressGameKey(platform::Scene& scene, GameKey key);

// The full-screen panel the player sees on top (shop, sheet, level menu, completion card,
// a draw's card), or nullptr when the board itself is on top.
platform::GameObject* topPanel(platform::Scene& scene);

// Adds "key <name>" to the runner.
void registerKeyCommands(Runner& runner);

}  // namespace bowlful::app
