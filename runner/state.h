#pragma once
// The state as `dump` prints it and `expect` reads it: the scene, the store, the settings, the
// statistics, the daily puzzle and, on a board, the board's snapshot.

#include <cstddef>
#include <string>

#include "core/Json.h"
#include "platform/scene.h"

namespace bowlful::runner {

// Everything `dump` shows; the log and hooks from the given positions on.
Json stateOf(platform::Engine& engine, std::size_t logFrom, std::size_t hookFrom);

// A stored preference as JSON (101, 0.35, "A"), null when not stored.
Json prefValue(const std::string& key);

}  // namespace bowlful::runner
