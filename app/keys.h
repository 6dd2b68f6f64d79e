#pragma once
// The window's (and the page's) keyboard and gamepad events as the game's keys; what each key
// does is the game's (scenes/GameKeys.h). Letters and the other named keys go by what the
// layout types (Ctrl+Z is Ctrl+Z on any layout); the digits go by their place on the keyboard,
// so the top row picks bowls without Shift on layouts whose top row types other signs (AZERTY).

#include <SDL.h>

#include <optional>

#include "scenes/GameKeys.h"

namespace bowlful::app {

using bowlful::GameKey;
using bowlful::KeyPress;

// The game key of a key going down; nothing for keys the game does not take.
std::optional<KeyPress> gameKeyOf(const SDL_Keysym& key);
// The game key of a gamepad's button; nothing for buttons the game does not take.
std::optional<KeyPress> padKeyOf(SDL_GameControllerButton button);

}  // namespace bowlful::app
