/*
 * Builds the path of the user's game folder from the environment, without creating it or checking
 * that it exists.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

std::string userFolder(const char* xdgVariable, const char* underHome) {
    const char* xdg = std::getenv(xdgVariable);
    // Testing for the leading slash also passes over an empty variable.
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "bowlful").string();
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] ? home : "";
    if (base.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) base = pw->pw_dir;
    }
    return (fs::path(base) / underHome / "bowlful").string();
}

}  // namespace platform
