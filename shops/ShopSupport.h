#pragma once
// What every shop needs besides its own list: the stored selection read safely, the coin
// wallet, and the line a refused purchase writes.

#include <string>

#include "common/Price.h"

namespace bowlful {

class Game;

inline constexpr const char* kNotEnoughCoins = "You don't have enough Coins!";

// The index stored under `key`, for a catalogue of `size` items. A stored index the catalogue
// cannot hold (another version's catalogue, a hand-edited store) shows item 0 instead and
// writes one line to the log per scene and key; the store itself is left as it is.
int storedSelection(const char* key, int size, const std::string& shop);

// The same read without the fallback: -1 when the stored index is not an item.
int storedSelectionIfValid(const char* key, int size);

// True when the item's ownership key reads 1.
bool storedOwned(const char* prefix, int index);

// The scene's coin wallet; logs once per scene when there is none (the shops then sell nothing).
Game* shopWallet();

}  // namespace bowlful
