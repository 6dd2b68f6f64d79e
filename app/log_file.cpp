/*
 * Keeps a size-limited log file and, while a window runs, copies both the game's debug log and
 * std::cerr into it. Two paths lead there: platform::Log's sink hands over whole lines, while
 * characters sent to std::cerr pass through a stream buffer that echoes them to the terminal and
 * gathers them into lines. Both end in the same write, which stamps, flushes and rotates by a
 * running byte count. The sink and the buffer hold plain pointers to the log, so they must be
 * detached before it is destroyed.
 */
#include "app/log_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/options.h"
#include "platform/folders.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace bowlful::app {

namespace {

std::FILE* openForAppend(const std::string& path, long& size, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "ae");
    if (!f) {
        error = "cannot write the log " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Where an append stream stands before its first write is not fixed by the standard, so seek
    // first: rotation depends on the real size of an existing file.
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    return f;
}

}  // namespace

std::string defaultLogPath() {
    return (fs::path(platform::userFolder("XDG_STATE_HOME", ".local/state")) / "bowlful.log").string();
}

std::unique_ptr<LogFile> LogFile::open(const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder. An existing folder makes this
    // return false without an error, so ec is tested, not the result.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        error = "cannot create the folder " + parent.string() + " for the log: " + ec.message();
        return nullptr;
    }
    long size = 0;
    std::FILE* f = openForAppend(path, size, error);
    if (!f) return nullptr;
    std::unique_ptr<LogFile> log(new LogFile(path, f, size));
    if (size >= kMaxBytes && !log->rotate()) {
        error = "cannot start a new log at " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return log;
}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

// If reopening fails, file_ stays null; write and the destructor both check for that, so later
// lines are dropped and nothing is closed twice.
bool LogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    fs::rename(path_, path_ + ".1", ec);  // on failure the old lines are truncated, not kept twice
    file_ = std::fopen(path_.c_str(), "we");
    size_ = 0;
    return file_ != nullptr;
}

void LogFile::write(const std::string& line) {
    if (!file_) return;
    // Tested before writing, so a line is never split between two files: at 262143 bytes a line
    // still goes in whole, and the next one starts the new file.
    if (size_ >= kMaxBytes && !rotate()) return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    std::fwrite(stamp, 1, n, file_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    // The stamp is 20 characters, so the line "ok" adds 20 + 2 + 1 = 23 bytes.
    size_ += static_cast<long>(n + line.size() + 1);
}

// Passes what is written to std::cerr on to the terminal and keeps each whole line for the file.
class DesktopLog::Tee : public std::streambuf {
public:
    Tee(std::streambuf* terminal, LogFile* file) : terminal_(terminal), file_(file) {}
    ~Tee() override {
        if (!line_.empty()) file_->write(line_);
    }

protected:
    // No put area is ever set, so every character arrives here. The terminal goes first, and a
    // character it refuses is not kept for the file either.
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (terminal_->sputc(static_cast<char>(c)) == traits_type::eof()) return traits_type::eof();
        if (c == '\n') {
            file_->write(line_);
            line_.clear();
        } else {
            line_ += static_cast<char>(c);
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // Without the cast to unsigned char, a byte 0xFF in a signed char would become -1 and be
        // taken for end of file.
        for (std::streamsize i = 0; i < n; ++i)
            if (overflow(static_cast<unsigned char>(s[i])) == traits_type::eof()) return i;
        return n;
    }
    int sync() override { return terminal_->pubsync(); }

private:
    std::streambuf* terminal_;
    LogFile* file_;
    std::string line_;
};

DesktopLog::DesktopLog(const std::string& path, bool alsoStderr) : terminal_(std::cerr.rdbuf()) {
    std::string error;
    file_ = LogFile::open(path, error);
    if (!file_) std::cerr << "bowlful: " << error << "; the debug log is not kept\n";
    if (file_) {
        tee_ = std::make_unique<Tee>(terminal_, file_.get());
        std::cerr.rdbuf(tee_.get());
    }
    // Straight to the terminal's buffer: through std::cerr the line would reach the file twice.
    platform::Log::setSink([file = file_.get(), terminal = alsoStderr ? terminal_ : nullptr](const std::string& line) {
        if (file) file->write(line);
        if (terminal) {
            terminal->sputn(line.data(), static_cast<std::streamsize>(line.size()));
            terminal->sputc('\n');
        }
    });
    platform::Log::write(std::string("Bowlful ") + versionText() + " started");
}

DesktopLog::~DesktopLog() {
    // Detaching comes first because tee_ and then file_ are destroyed after this body, in reverse
    // order of declaration; tee_ can thus still write an unfinished last line to an open file.
    platform::Log::setSink(nullptr);
    std::cerr.rdbuf(terminal_);
}

const std::string& DesktopLog::path() const {
    static const std::string none;
    return file_ ? file_->path() : none;
}

}  // namespace bowlful::app
