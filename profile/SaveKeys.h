#pragma once
// What a save file must hold for this game to take it: each key the game keeps, with its type.

#include <string>

#include "platform/prefs.h"

namespace bowlful {

// Empty when the game can take this stored entry; else why not, naming the key. A key the game
// does not keep passes (a newer game's save); a known key must hold the type the game reads.
std::string checkSavedEntry(const std::string& key, const platform::PrefStore::Value& value);

}  // namespace bowlful
