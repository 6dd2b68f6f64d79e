// Prints the headless runner's memory while it plays level after level, the way a long replay
// or soak script does: each level solved by taps and left by the next-level button, no dump in
// between. The heap in use should stay flat, and so should the resident size: a scene change
// hands what the old scene's searches freed back to the system.
//
//   ./build/bench/runner_memory_bench [levels, default 1000] [first level, default 101]

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "platform/harness.h"
#include "platform/runtime.h"
#include "scenes/BoardScene.h"

namespace {

// Bytes the allocator has handed out and not had back, in MiB: what the game holds, apart from
// what the allocator keeps for later after a peak.
double heapInUseMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Resident set size in MiB, from the kernel's own account.
double residentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int levels = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int first = argc > 2 ? std::atoi(argv[2]) : 101;
    platform::Harness harness;
    bowlful::registerGameScenes(harness.engine());
    std::ostringstream out, err;
    bowlful::app::Runner runner(harness, out, err);
    runner.setEntryScene(bowlful::kEntryScene);

    std::istringstream start("set levelCurrent int " + std::to_string(first) + "\nset level int " +
                             std::to_string(first) + "\nload Level10\n");
    if (runner.run(start, "start") != 0) {
        std::fprintf(stderr, "%s", err.str().c_str());
        return 1;
    }
    std::printf("levels  RSS MiB  heap in use MiB  log lines  hook records\n");
    const int step = levels >= 10 ? levels / 10 : 1;
    for (int done = 0; done < levels;) {
        std::istringstream level("play-solution\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n");
        if (runner.run(level, "level " + std::to_string(first + done)) != 0) {
            std::fprintf(stderr, "%s", err.str().c_str());
            return 1;
        }
        out.str({});  // the runner's own output is the caller's to keep, not the runner's
        ++done;
        if (done % step == 0 || done == 1)
            std::printf("%6d  %7.1f  %15.2f  %9zu  %12zu\n", done, residentMiB(), heapInUseMiB(), platform::Log::lines().size(),
                        platform::Hooks::recorded().size());
        std::fflush(stdout);
    }
    return 0;
}
