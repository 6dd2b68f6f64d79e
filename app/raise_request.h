#pragma once
// A game started a second time on a save that is already open asks the running one to bring
// its window to the front. The running game listens on a named pipe of its own in the user's
// runtime folder ($XDG_RUNTIME_DIR/bowlful/, made 0700 and refused when it is anybody else's),
// named after the save file's identity on disk, so a second copy reaches the game that holds
// that very save. The one request is the fixed line "raise"; any other line is ignored, and
// nothing in what arrives is ever run or opened.

#include <memory>
#include <string>

namespace bowlful::app {

inline constexpr const char* kRaiseRequest = "raise\n";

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

    // Reads what arrived since the last call, without waiting: true when a whole "raise" line
    // came, whatever other lines came beside it. A line split across calls is joined; a line
    // too long to be a request is dropped up to its end. Many requests at once are one raise.
    bool raiseRequested();

    RaiseListener(const RaiseListener&) = delete;
    RaiseListener& operator=(const RaiseListener&) = delete;

private:
    RaiseListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
    std::string line_;          // the line arriving, while it can still be a request
    bool longLine_ = false;     // the line arriving is longer than a request: dropped to its end
};

// Asks the game running on the save at `prefsPath` to bring its window forward. True when a
// game was listening and the request was handed over.
bool askRunningGameToRaise(const std::string& prefsPath);

}  // namespace bowlful::app
