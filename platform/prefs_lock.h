#pragma once
// One game per preference store. The lock belongs to the database file itself, its identity on
// disk rather than its name: a symlink or a hard link to a store in use is refused as the store
// itself is, and there is no separate lock file that could be deleted under a running game.
//
// This is the store's seam for platforms that lock otherwise; the store holds one StoreLock for
// as long as its database is open and drops it only after SQLite has closed.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// How the refusal of a store another game holds ends, for whoever must tell that case apart.
inline constexpr const char* kInUseByAnotherGame = "already in use by another game";

class StoreLock {
public:
    // Locks the file at `path`, creating it empty when it does not exist (SQLite takes an empty
    // file as a new database). Returns nullptr and fills `error`, naming the path: "... already in
    // use by another game" when another game holds it, else why the file could not be locked;
    // errno then tells why (ENOSPC: no room to create the file).
    static std::unique_ptr<StoreLock> take(const std::string& path, std::string& error);
    ~StoreLock();

    // The locked file is still the one at `path`: false once it was deleted or another file was
    // put in its place (the game would be saving into a file nobody can find any more).
    bool isFileAt(const std::string& path) const {
        struct stat held{}, named{};
        return ::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
               held.st_ino == named.st_ino;
    }

    // The locked file as it lies on disk, outside SQLite: its size, when its bytes last changed,
    // and the change counter in its header (bytes 24..27). SQLite writes the file itself only
    // when it folds its write-ahead log in; any other change of these was made by someone else.
    struct Stamp {
        off_t size = 0;
        std::int64_t modifiedNs = 0;
        std::uint32_t changeCounter = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp() const {
        struct stat st{};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        unsigned char counter[4] = {};
        if (st.st_size >= 28 && ::pread(fd_, counter, sizeof counter, 24) != sizeof counter) return std::nullopt;
        return Stamp{st.st_size, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec,
                     std::uint32_t{counter[0]} << 24 | std::uint32_t{counter[1]} << 16 |
                         std::uint32_t{counter[2]} << 8 | counter[3]};
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    explicit StoreLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform
