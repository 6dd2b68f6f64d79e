#pragma once
// A game started a second time on a save that is already open asks the running one to bring
// its window to the front. The running game listens on a named pipe of its own in the user's
// runtime folder ($XDG_RUNTIME_DIR/bowlful/, made 0700 and refused when it is anybody else's),
// named after the save file's identity on disk, so a second copy reaches the game that holds
// that very save. The requests, a line each:
//     raise          bring the window forward
//     open LINK      bring it forward and open LINK (a link as the command line takes it)
// A second copy started with a link sends both lines in one write ("raise\nopen LINK\n"), so
// a game of before links still comes forward. Nothing in what arrives is ever run: a link is
// handed to the game, which checks it as any link from outside before it opens anything.
// Any other line, or one too long, is refused with a line in the log.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "profile/Links.h"

namespace bowlful::app {

inline constexpr const char* kRaiseRequest = "raise\n";
inline constexpr std::string_view kOpenRequest = "open ";  // then the link, then a newline
// The longest link a request carries: the longest link the game takes.
inline constexpr std::size_t kMostLinkInRequest = links::kMaxLinkLength;

// What came in since the last look.
struct RaiseRequests {
    bool raise = false;               // a "raise" or an "open" line came
    std::optional<std::string> link;  // the last link that came, as it came: unchecked
    int refused = 0;                  // lines that were no request
};

// The pipe for the save at `prefsPath`; empty when there is none (no runtime folder, or the
// save file is not there).
std::string raisePipePath(const std::string& prefsPath);

class RaiseListener {
public:
    // Listens for the save at `prefsPath` (the game holds its lock, so a pipe left by a game
    // that ended is its own to replace). Nullptr, with `error`, when it cannot: the game then
    // plays without it.
    static std::unique_ptr<RaiseListener> listen(const std::string& prefsPath, std::string& error);
    ~RaiseListener();

    // Reads what arrived since the last call, without waiting. A line split across calls is
    // joined; a line too long to be a request is dropped up to its end. Many requests at once
    // are one raise, and the last link among them; what was refused is logged once a call.
    RaiseRequests take();

    RaiseListener(const RaiseListener&) = delete;
    RaiseListener& operator=(const RaiseListener&) = delete;

private:
    RaiseListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
    std::string line_;          // the line arriving, while it can still be a request
    bool longLine_ = false;     // the line arriving is longer than a request: dropped to its end
    void takeLine(RaiseRequests& into);
};

// Asks the game running on the save at `prefsPath` to bring its window forward, and to open
// `link` when there is one. True when a game was listening and the request was handed over.
bool askRunningGameToRaise(const std::string& prefsPath, const std::string& link = {});

}  // namespace bowlful::app
