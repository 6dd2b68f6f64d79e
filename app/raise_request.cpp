#include "app/raise_request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/runtime.h"

namespace bowlful::app {

namespace {

// Bytes read per call at most: a pipe's whole default capacity, so a flood is drained in one
// frame and costs that frame at most one raise.
constexpr std::size_t kMostReadPerCall = 65536;

// The raise line, without its newline.
constexpr std::string_view kRaiseLine = std::string_view(kRaiseRequest).substr(0, std::string_view(kRaiseRequest).size() - 1);
// The longest line that can be a request.
constexpr std::size_t kLongestLine = kOpenRequest.size() + kMostLinkInRequest;

// A link as it can come in a request: something, with no control character (nothing
// in it can pass for another line of the log). Whether it is a link is the game's to check.
bool linkInRequest(std::string_view link) {
    return !link.empty() &&
           std::none_of(link.begin(), link.end(), [](char c) { return (c >= 0 && c < ' ') || c == 0x7f; });
}

// $XDG_RUNTIME_DIR/bowlful, or empty when the desktop gives no runtime folder.
std::string pipeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return "";
    return std::string(runtime) + "/bowlful";
}

// The folder is the user's own, a real folder that nobody else can enter.
bool isPrivateFolder(const std::string& folder) {
    struct stat st{};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// An open pipe of the user's own (not a file or a device someone put at its name).
bool isOwnPipe(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

std::string raisePipePath(const std::string& prefsPath) {
    const std::string folder = pipeFolder();
    struct stat st{};
    if (folder.empty() || ::stat(prefsPath.c_str(), &st) != 0) return "";
    return folder + "/raise-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

std::unique_ptr<RaiseListener> RaiseListener::listen(const std::string& prefsPath, std::string& error) {
    const std::string path = raisePipePath(prefsPath);
    if (path.empty()) {
        error = "no runtime folder (XDG_RUNTIME_DIR) to listen in";
        return nullptr;
    }
    const std::string folder = pipeFolder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make \"" + folder + "\": " + std::strerror(errno);
        return nullptr;
    }
    if (!isPrivateFolder(folder)) {
        error = "\"" + folder + "\" is not a folder of this user's alone";
        return nullptr;
    }
    ::unlink(path.c_str());  // left by a game that held this save before and ended
    if (::mkfifo(path.c_str(), 0600) != 0) {
        error = "cannot make \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || !isOwnPipe(fd)) {
        error = "cannot listen on \"" + path + "\": " + (fd < 0 ? std::strerror(errno) : "not our pipe");
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RaiseListener>(new RaiseListener(fd, path));
}

RaiseListener::~RaiseListener() {
    // The name goes with the game, unless another game has put its own pipe there since.
    struct stat held{}, named{};
    if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        ::unlink(path_.c_str());
    ::close(fd_);
}

void RaiseListener::takeLine(RaiseRequests& into) {
    const std::string_view line = line_;
    if (!longLine_ && line == kRaiseLine) {
        into.raise = true;
    } else if (!longLine_ && line.starts_with(kOpenRequest) && linkInRequest(line.substr(kOpenRequest.size()))) {
        into.raise = true;
        into.link = std::string(line.substr(kOpenRequest.size()));
    } else {
        ++into.refused;
    }
    line_.clear();
    longLine_ = false;
}

RaiseRequests RaiseListener::take() {
    RaiseRequests asked;
    char buffer[4096];
    for (std::size_t read = 0; read < kMostReadPerCall;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;  // nothing more now (EAGAIN), or no writer at the moment
        read += static_cast<std::size_t>(n);
        // Line by line, holding no more of a line than a request is long.
        for (const char c : std::string_view(buffer, static_cast<std::size_t>(n))) {
            if (c == '\n') {
                takeLine(asked);
            } else if (longLine_) {
                continue;
            } else if (line_.size() < kLongestLine) {
                line_ += c;
            } else {
                longLine_ = true;
                line_.clear();
            }
        }
    }
    if (asked.refused > 0)
        platform::Log::write("Refused " + std::to_string(asked.refused) +
                             " line(s) sent to this window: a request is \"raise\" or \"open\" and a link of at most " +
                             std::to_string(kMostLinkInRequest) + " characters");
    return asked;
}

bool askRunningGameToRaise(const std::string& prefsPath, const std::string& link) {
    const std::string path = raisePipePath(prefsPath);
    if (path.empty() || !isPrivateFolder(pipeFolder())) return false;
    // Not waiting: with nobody reading, opening fails at once (ENXIO).
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // One write: up to the pipe's atomic size (4096 bytes) it is never mixed with another
    // copy's request; a longer link could be, and the listener then refuses the mixed line.
    const std::string request = link.empty() ? std::string(kRaiseRequest)
                                             : std::string(kRaiseRequest) + std::string(kOpenRequest) + link + "\n";
    const bool sent = isOwnPipe(fd) && ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
    ::close(fd);
    return sent;
}

}  // namespace bowlful::app
