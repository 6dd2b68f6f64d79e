#include "platform/prefs_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// An open-file-description lock on one byte far above the bytes SQLite locks in the database
// file (from 1 GiB on), so the two never meet. It lives with the open file, not the process or
// the path: every name of the file leads to the same lock, and it ends when the game does,
// however it ends.
constexpr off_t kLockByte = off_t{1} << 62;

}  // namespace

std::unique_ptr<StoreLock> StoreLock::take(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        error = "Cannot open preferences at " + path + ": " + std::strerror(err);
        errno = err;
        return nullptr;
    }
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockByte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        ::close(fd);
        error = err == EAGAIN || err == EACCES ? "Preferences at " + path + " are " + kInUseByAnotherGame
                                               : "Cannot lock preferences at " + path + ": " + std::strerror(err);
        errno = err;
        return nullptr;
    }
    return std::unique_ptr<StoreLock>(new StoreLock(fd));
}

// Closing our descriptor would also drop SQLite's own locks on the file in this process, which
// is why the store lets this go only after SQLite has closed.
StoreLock::~StoreLock() { ::close(fd_); }

}  // namespace platform
