#include "platform/prefs_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The store's lock in WebAssembly, where file locks do nothing or fail. The page takes the
// browser's Web Lock on the save before the game starts (web/page.js), so a second tab never
// opens the store; the store only has to be there. The node runner is a developer's tool and
// runs unguarded.

namespace platform {

std::unique_ptr<StoreLock> StoreLock::take(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        error = "Cannot open preferences at " + path + ": " + std::strerror(err);
        errno = err;
        return nullptr;
    }
    return std::unique_ptr<StoreLock>(new StoreLock(fd));
}

StoreLock::~StoreLock() { ::close(fd_); }

}  // namespace platform
