#pragma once
// The game as a script plays it, in this process: a harness on a fresh host, the runner's
// output and error streams, and the runner over them. Every test that drives the runner uses
// this fixture, or, for a game of its own (another save, two games to compare), playScript.
// What the player sees is read back with `texts`, `locate` and `dump`.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "board/Board.h"
#include "platform/harness.h"
#include "platform/prefs.h"

namespace bowlful::testing {

// What one script printed, and how it ended (0: every line ran).
struct ScriptResult {
    int code = 0;
    std::string out, err;
};

// Plays `script` on `h` with a runner of its own; `entryScene`, when given, opens before the
// first line that needs a scene, as the game opens on start. The game's scenes must be
// registered on `h` already.
ScriptResult playScript(platform::Harness& h, const std::string& script, const std::string& entryScene = "");

// The last dump (a line of JSON) in a runner's output; "" when it holds none.
std::string lastDumpIn(const std::string& out);

class RunnerFixture : public ::testing::Test {
protected:
    platform::Harness h;
    std::ostringstream out, err;
    app::Runner runner{h, out, err};

    // A game over `store` (in memory when null), with the game's scenes registered.
    explicit RunnerFixture(std::unique_ptr<platform::PrefStore> store = nullptr);

    // Runs script lines and returns what they printed; a line that fails fails the test.
    std::string run(const std::string& script);
    // Runs script lines and returns the runner's exit code; what they print is added to
    // `out` and `err`, for a test about failing lines.
    int exec(const std::string& script);
    // The state as the `dump` command prints it now (one line of JSON).
    std::string dump();
    // The last dump printed so far.
    std::string lastDump() const { return lastDumpIn(out.str()); }

    Board& board();
    // Opens a board scene on `level` with `coins` in the wallet, at rest.
    void open(const std::string& scene, int level, int coins = 0);
    // The text shown on the object at `path`, if it is on screen.
    std::optional<std::string> textAt(const std::string& path);
    struct Place {
        float x = 0, y = 0;
        bool shown = false;
    };
    // Where the object at `path` is drawn, and whether it shows.
    Place locate(const std::string& path);
};

}  // namespace bowlful::testing
