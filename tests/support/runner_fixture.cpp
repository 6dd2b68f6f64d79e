/*
 * Plays script text on a runner and turns what it prints into values a test can compare. The
 * fixture's `run` empties `out` and `err` before each script and expects exit code 0; `dump`,
 * `open`, `textAt` and `locate` all go through it, so each of them drops what earlier scripts
 * printed. `exec` adds to the streams instead, and `playScript` has streams and a runner of its
 * own.
 */
#include "runner_fixture.h"

#include "scenes/BoardScene.h"

namespace bowlful::testing {

ScriptResult playScript(platform::Harness& h, const std::string& script, const std::string& entryScene) {
    std::ostringstream out, err;
    app::Runner runner(h, out, err);
    if (!entryScene.empty()) runner.setEntryScene(entryScene);
    std::istringstream in(script);
    ScriptResult r;
    r.code = runner.run(in, "script");
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string lastDumpIn(const std::string& out) {
    std::string last;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() == '{') last = line;
    return last;
}

RunnerFixture::RunnerFixture(std::unique_ptr<platform::PrefStore> store) : h(std::move(store)) {
    registerGameScenes(h.engine());
}

std::string RunnerFixture::run(const std::string& script) {
    out.str("");
    err.str("");
    EXPECT_EQ(exec(script), 0) << err.str();
    return out.str();
}

int RunnerFixture::exec(const std::string& script) {
    std::istringstream in(script);
    return runner.run(in, "test");
}

std::string RunnerFixture::dump() {
    const std::string printed = run("dump\n");
    return printed.substr(0, printed.find('\n'));
}

Board& RunnerFixture::board() { return *activeBoard(h.scene()); }

void RunnerFixture::open(const std::string& scene, int level, int coins) {
    run("set levelCurrent int " + std::to_string(level) + "\nset level int " + std::to_string(level) +
        "\nset Coins int " + std::to_string(coins) + "\nload " + scene + "\nsettle\n");
}

std::optional<std::string> RunnerFixture::textAt(const std::string& path) {
    const std::string all = run("texts\n");
    const std::string key = path + ": \"";
    const size_t at = all.find(key);
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + key.size();
    // The text ends at the first quote that a line break follows, so a quote inside the text does
    // not cut it short.
    std::string text = all.substr(from, all.find("\"\n", from) - from);
    for (size_t nl; (nl = text.find("\\n")) != std::string::npos;) text.replace(nl, 2, "\n");
    return text;
}

RunnerFixture::Place RunnerFixture::locate(const std::string& path) {
    // The answer begins with the path; skipping it and the two characters after it leaves the
    // stream at the x value.
    std::istringstream line(run("locate " + path + "\n").substr(path.size() + 2));
    Place p;
    line >> p.x >> p.y;
    std::string rest;
    std::getline(line, rest);
    p.shown = rest.find("(hidden)") == std::string::npos;
    return p;
}

}  // namespace bowlful::testing
