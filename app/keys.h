#pragma once
// The keyboard's game keys, the same in the window and the runner: Esc closes the panel on
// top, Ctrl+Z and Backspace undo, R retries, H shows a hint. Each key presses the button a
// player would press, so a key can do nothing a click could not. The window's own keys
// (F11 fullscreen, Ctrl+Q quit) live in the window.

#include <optional>
#include <string>

#include "platform/scene.h"

namespace bowlful::app {

class Runner;

enum class GameKey { Back, Undo, Retry, Hint };

// "escape", "ctrl+z", "backspace", "r", "h" (any case); nothing for other names.
std::optional<GameKey> gameKeyNamed(const std::string& name);

// Presses the key's button in the scene. Empty when a button took the press, else why
// nothing happened ("no panel is open", "a panel is open", ...).
std::string pressGameKey(platform::Scene& scene, GameKey key);

// The full-screen panel the player sees on top (shop, sheet, level menu, completion card,
// a draw's card), or nullptr when the board itself is on top.
platform::GameObject* topPanel(platform::Scene& scene);

// Adds "key <name>" to the runner.
void registerKeyCommands(Runner& runner);

}  // namespace bowlful::app
