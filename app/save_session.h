#pragma once
// The save as every front end opens it at start and leaves it at the end: the window, the
// headless runner and the page open it here, and say what happened in the same words.

#include <iosfwd>
#include <memory>
#include <string>
#include "platform/words.h"

namespace platform {
class PrefStore;
}

namespace bowlful::app {

// What the player is told when the save was damaged and the game starts on a fresh one.
inline constexpr const char* kSaveSetAsideNotice = platform::english("Your save was damaged: it is kept aside and the game starts afresh.");

// What a game started a second time on the same save shows in a box: the box wraps nothing, so
// the lines are short enough for a narrow screen.
inline constexpr const char* kAlreadyOpenTitle = platform::english("Bowlful is already open");
inline constexpr const char* kAlreadyOpenMessage = platform::english("Bowlful is already open.\nSwitch to its window to play.");

struct OpenedSave {
    std::unique_ptr<platform::PrefStore> store;  // null: the save cannot be used
    std::string why;     // when it cannot: the store's reason, for a message box or the page
    std::string notice;  // what the player is told once the first scene is up; empty: nothing
    bool setAside = false;  // a damaged save (or what stood in its place) was moved aside
    bool inUse = false;     // it cannot be used because another running game holds it
};

// What stands at the save's path when it is not a file (a folder, written by something other
// than this game): on the desktop the save cannot be used, and the player is told so; the page,
// whose storage can hand back such a thing, moves it aside like a damaged save instead, so the
// game does not stop on every load.
enum class NotAFile { Refuse, SetAside };

// Opens the save at `path` and says on `err`, one line each, what the player's terminal
// should know:
//   bowlful: the preferences "<path>" cannot be used: <why>        (held by another game, ...)
//   bowlful: the preferences "<path>" were damaged; moved aside to "<aside>" and started afresh
//   bowlful: the preferences "<path>" were not a file; moved aside to "<aside>" and started afresh
//   bowlful: the preferences "<path>" cannot be written now (<why>); the game plays on and
//            saves them once a write gets through
OpenedSave openSave(const std::string& path, std::ostream& err, NotAFile notAFile = NotAFile::Refuse);

// At exit: one last try to save what could not be saved. When something is still unsaved,
// says so on stderr and returns kExitUnsaved (app/window.h); else 0.
int reportUnsaved(platform::PrefStore& store);

}  // namespace bowlful::app
