#pragma once
// A game killed at each write of one action in turn, on a fresh save each time: the kill tests'
// rule is that the reopened save holds the whole action or none of it.
//
// For n = 1, 2, ... a forked child opens the save at `path` (made anew) and runs `play(store, n)`,
// which sets the game up, arms platform::storage_faults::killAtWrite(n) where the action begins and
// returns the child's exit code (0: the action got through). After each run `check(store,
// gotThrough)` reads the save it left. The loop ends with the first run that gets through; it
// returns how many runs were killed before it (a test expects at least one).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/prefs.h"
#include "platform/storage_faults.h"

namespace bowlful::testing {

inline int killAtEachWrite(const std::string& path,
                           const std::function<int(std::unique_ptr<platform::PrefStore>, int n)>& play,
                           const std::function<void(platform::PrefStore&, bool gotThrough)>& check,
                           int mostWrites = 50) {  // an action of the game writes far fewer
    platform::storage_faults::install();
    int kills = 0;
    for (int n = 1; n <= mostWrites; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return kills;
        }
        if (child == 0) {
            std::string error;
            auto store = platform::PrefStore::open(path, error);
            if (!store) ::_exit(2);
            const int code = play(std::move(store), n);
            platform::storage_faults::killAtWrite(0);
            ::_exit(code);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) {
            ADD_FAILURE() << "waitpid failed";
            return kills;
        }
        std::string error;
        auto store = platform::PrefStore::open(path, error);
        if (!store) {
            ADD_FAILURE() << error;
            return kills;
        }
        const bool through = WIFEXITED(status);
        check(*store, through);
        if (through) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the child could not play its action";
            return kills;
        }
        EXPECT_TRUE(WIFSIGNALED(status));
        ++kills;
    }
    ADD_FAILURE() << "the action never got through";
    return kills;
}

}  // namespace bowlful::testing
