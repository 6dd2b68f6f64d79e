#pragma once
// A board scene played through the runner's commands, as a script would: what the player sees
// is read back with `texts` and `locate`.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "platform/harness.h"
#include "scenes/BoardScene.h"

namespace bowlful::testing {

class RunnerFixture : public ::testing::Test {
protected:
    platform::Harness h;
    std::ostringstream out, err;
    app::Runner runner{h, out, err};

    RunnerFixture() { registerGameScenes(h.engine()); }

    // Runs script lines and returns what they printed; a line that fails fails the test.
    std::string run(const std::string& script) {
        out.str("");
        err.str("");
        std::istringstream in(script);
        EXPECT_EQ(runner.run(in, "test"), 0) << err.str();
        return out.str();
    }
    void open(const std::string& scene, int level, int coins = 0) {
        run("set levelCurrent int " + std::to_string(level) + "\nset level int " + std::to_string(level) +
            "\nset Coins int " + std::to_string(coins) + "\nload " + scene + "\nsettle\n");
    }
    // The text shown on the object at `path`, if it is on screen.
    std::optional<std::string> textAt(const std::string& path) {
        const std::string all = run("texts\n");
        const std::string key = path + ": \"";
        const size_t at = all.find(key);
        if (at == std::string::npos) return std::nullopt;
        const size_t from = at + key.size();
        std::string text = all.substr(from, all.find("\"\n", from) - from);
        for (size_t nl; (nl = text.find("\\n")) != std::string::npos;) text.replace(nl, 2, "\n");
        return text;
    }
    struct Place {
        float x = 0, y = 0;
        bool shown = false;
    };
    // Where the object at `path` is drawn, and whether it shows.
    Place locate(const std::string& path) {
        std::istringstream line(run("locate " + path + "\n").substr(path.size() + 2));
        Place p;
        line >> p.x >> p.y;
        std::string rest;
        std::getline(line, rest);
        p.shown = rest.find("(hidden)") == std::string::npos;
        return p;
    }
};

}  // namespace bowlful::testing
