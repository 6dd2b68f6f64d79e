#pragma once
// The game's debug log on the desktop: a small file in the user's state folder, so a game
// started from a menu still leaves a trace, and the terminal stays quiet during play.

#include <cstdio>
#include <streambuf>
#include <memory>
#include <string>

namespace bowlful::app {

// $XDG_STATE_HOME/bowlful/bowlful.log, else ~/.local/state/bowlful/bowlful.log.
std::string defaultLogPath();

class LogFile {
public:
    // A file past this size is renamed to "<path>.1" (replacing the one before) and begun
    // anew, so the log never takes more than twice this on disk.
    static constexpr long kMaxBytes = 256 * 1024;

    // Opens `path` for appending (creating its folder), rotating it first when it is full.
    // Returns nullptr and fills `error` when it cannot be written.
    static std::unique_ptr<LogFile> open(const std::string& path, std::string& error);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // One line with the time in front, written through at once so a crash loses nothing.
    void write(const std::string& line);
    const std::string& path() const { return path_; }

private:
    LogFile(std::string path, std::FILE* file, long size) : path_(std::move(path)), file_(file), size_(size) {}
    bool rotate();

    std::string path_;
    std::FILE* file_;
    long size_;
};

// The window's log for as long as it lives: the game's debug log goes to the file at `path`
// (and, with `alsoStderr`, to stderr too), beginning with a line naming the version; and what
// the front end says on std::cerr (its errors and refusals) still reaches the terminal and is
// kept in the file as well, so a game started from a menu leaves them where a bug report looks.
// A file that cannot be written is said once on stderr and the game plays on without it.
// On destruction the log goes back to memory only and std::cerr to the terminal alone.
class DesktopLog {
public:
    DesktopLog(const std::string& path, bool alsoStderr);
    ~DesktopLog();
    DesktopLog(const DesktopLog&) = delete;
    DesktopLog& operator=(const DesktopLog&) = delete;

    const std::string& path() const;  // empty when the file could not be opened

private:
    class Tee;
    std::streambuf* terminal_;
    std::unique_ptr<LogFile> file_;
    std::unique_ptr<Tee> tee_;
};

}  // namespace bowlful::app
