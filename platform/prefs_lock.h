#pragma once
// One game per preference store. The lock belongs to the database file itself, its identity on
// disk rather than its name: a symlink or a hard link to a store in use is refused as the store
// itself is, and there is no separate lock file that could be deleted under a running game.
//
// This is the store's seam for platforms that lock otherwise; the store holds one StoreLock for
// as long as its database is open and drops it only after SQLite has closed.

#include <sys/stat.h>

#include <memory>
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
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    explicit StoreLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform
