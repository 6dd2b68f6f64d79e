#include "app/save_session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/window.h"
#include "platform/prefs.h"
#include "platform/prefs_lock.h"
#include "profile/Replica.h"

namespace bowlful::app {

namespace {

std::string named(const std::string& path) { return "bowlful: the preferences \"" + path + "\" "; }

// Something other than a file where the save belongs goes aside, and the game starts on a
// fresh save. False, with `error`, when it cannot be moved.
bool setAsideIfNotAFile(const std::string& path, OpenedSave& opened, std::ostream& err, std::string& error) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    const std::string target = platform::freeSiblingName(path, "corrupt");
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        error = std::string("the saved game is not a file and could not be moved aside: ") + std::strerror(errno);
        return false;
    }
    opened.setAside = true;
    err << named(path) << "were not a file; moved aside to \"" << target << "\" and started afresh\n";
    return true;
}

}  // namespace

OpenedSave openSave(const std::string& path, std::ostream& err, NotAFile notAFile) {
    OpenedSave opened;
    std::string error;
    if (notAFile == NotAFile::SetAside && !setAsideIfNotAFile(path, opened, err, error)) {
        err << named(path) << "cannot be used: " << error << "\n";
        opened.why = error;
        return opened;
    }
    opened.store = platform::PrefStore::open(path, error);
    if (!opened.store) {
        err << named(path) << "cannot be used: " << error << "\n";
        opened.why = error;
        opened.inUse = error.find(platform::kInUseByAnotherGame) != std::string::npos;
        return opened;
    }
    // What the game writes from here on keeps the save's merged progress in step.
    bowlful::keepReplica(*opened.store);
    const platform::PrefStore& store = *opened.store;
    if (!store.movedAsidePath().empty()) {
        opened.setAside = true;
        err << named(path) << "were damaged; moved aside to \"" << store.movedAsidePath() << "\" and started afresh\n";
    }
    // A disk without room at start: the game plays on what the save holds and saves later.
    if (!store.lastError().empty())
        err << named(path) << "cannot be written now (" << store.lastError()
            << "); the game plays on and saves them once a write gets through\n";
    // Said once the first scene is up (the store said it as it opened, before anyone listened).
    if (opened.setAside)
        opened.notice = kSaveSetAsideNotice;
    else if (!store.lastError().empty())
        opened.notice = platform::kUnsavedNotice;
    return opened;
}

int reportUnsaved(platform::PrefStore& store) {
    if (store.retryUnsaved()) return 0;
    std::cerr << "bowlful: " << store.unsavedCount() << " changes to the progress could not be saved to \""
              << store.path() << "\": " << store.lastError() << "\n";
    return kExitUnsaved;
}

}  // namespace bowlful::app
