#pragma once
// Where the game keeps its files for this user, by the XDG base directory rules.

#include <string>

namespace platform {

// $<xdgVariable>/bowlful when the variable holds an absolute path (the rules say a relative
// one is to be ignored), else ~/<underHome>/bowlful, with the home folder from $HOME or, when
// that is empty, the password database.
// userFolder("XDG_DATA_HOME", ".local/share") is where the save lives,
// userFolder("XDG_STATE_HOME", ".local/state") where the debug log goes.
std::string userFolder(const char* xdgVariable, const char* underHome);

}  // namespace platform
