#pragma once
// One game per preference store. The lock belongs to the database file itself, its identity on
// disk rather than its name: a symlink or a hard link to a store in use is refused as the store
// itself is, and there is no separate lock file that could be deleted under a running game.
//
// This is the store's seam for platforms that lock otherwise; the store holds one StoreLock for
// as long as its database is open and drops it only after SQLite has closed.

#include <memory>
#include <string>

namespace platform {

class StoreLock {
public:
    // Locks the file at `path`, creating it empty when it does not exist (SQLite takes an empty
    // file as a new database). Returns nullptr and fills `error`, naming the path: "... already in
    // use by another game" when another game holds it, else why the file could not be locked.
    static std::unique_ptr<StoreLock> take(const std::string& path, std::string& error);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    explicit StoreLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform
