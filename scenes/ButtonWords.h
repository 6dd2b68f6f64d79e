#pragma once
// Every button of the game in words, for a player who cannot see it: what it is and its state,
// in the player's language ("Sound: on", "Buy ball skin 2, 500 coins", "Level 7, next to play").
// Every front end that mirrors the buttons for a screen reader says these, so they say the same.

#include <string>

#include "platform/object.h"

namespace bowlful::ui {

std::string buttonWords(const platform::GameObject& button);

}  // namespace bowlful::ui
