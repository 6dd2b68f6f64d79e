#pragma once
// Root writes into any folder, so a test of a folder the player cannot write would prove
// nothing as root (CI runs as root): there the test runs again, alone, in a child process as the
// unprivileged user "nobody" (setpriv), and passes or fails as that run does.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// True when the test has been run by the child (the caller returns at once); false when this
// process is not root and runs the test itself.
inline bool ranAsPlayer() {
    if (::geteuid() != 0) return false;
    if (std::getenv("BOWLFUL_TEST_AS_PLAYER")) {  // setpriv left us root: never start another
        ADD_FAILURE() << "the run as a player is still root";
        return true;
    }
    if (std::system("command -v setpriv >/dev/null") != 0) {
        ADD_FAILURE() << "running as root without setpriv (util-linux) to run this test as a player";
        return true;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "BOWLFUL_TEST_AS_PLAYER=1 setpriv --reuid=65534 --regid=65534 --clear-groups '" + exe +
                                "' --gtest_filter='" + filter + "' 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start " << command;
        return true;
    }
    std::array<char, 4096> chunk{};
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << out;
    // Exactly this test ran there and passed: not skipped, not filtered away.
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << command << "\n" << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << command << "\n" << out;
    return true;
}
