#pragma once
// The automation runner: the game headless, driven by a script of commands, one per line.
// Tests, replays, bug reports and benchmarks play the game through it the way a player does:
// taps on bowl slots, button clicks, frames of game time, ad events, and a JSON dump of what
// the player and the store would see. The commands are listed in the README.

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/harness.h"

namespace bowlful::app {

class Fonts;

// A script line the runner cannot carry out; the message says why.
struct RunnerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Runner {
public:
    // Errors go to `err` (standard error unless a test gives its own stream).
    Runner(platform::Harness& harness, std::ostream& out);
    Runner(platform::Harness& harness, std::ostream& out, std::ostream& err);
    ~Runner();

    // args are the command's words after its name; a handler throws RunnerError for bad input.
    using Command = std::function<void(const std::vector<std::string>& args)>;
    static constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);
    // One row of the command table every front end shares (the window's, the page's, the
    // node runner's): the runner checks the number of words against it before the handler
    // runs, and a command that needs a scene opens the entry scene first when nothing is
    // loaded yet.
    struct CommandRow {
        std::string name;
        std::string usage;  // as help shows it: "tap <BowlK|grid index> [touches]"
        std::size_t minWords = 0, maxWords = kAnyCount;
        bool needsScene = true;
        Command run;
    };
    void addCommand(CommandRow row);

    // Runs every line; stops at the first failing line with "<source>:<line>: <message>" on
    // the error stream and returns non-zero; 0 when all lines ran.
    int run(std::istream& script, const std::string& sourceName);

    platform::Harness& harness();
    std::ostream& out();

    // The scene the game opens with, loaded before the first command that needs a scene when
    // the script has not loaded one itself (so "set" lines can prepare the store first).
    // Empty: no such scene, and those commands fail until a "load".
    void setEntryScene(std::string scene) { entryScene_ = std::move(scene); }

    // How the simulated network answers. Manual: nothing happens unless the script reports it,
    // and a shown ad stays on screen until the script reports how it ended. Otherwise the
    // network fills (or fails) loads and plays shows out on its own.
    void setAdFill(platform::ads::NetworkSettings::Fill fill);

    // What `dump` prints: the state as one line of JSON. Takes the log lines and hooks since
    // the previous dump (at most the last kBacklog of each).
    std::string dump();

    // Log lines and hook records kept for the next dump; older ones are let go, so a long
    // script that never dumps runs in flat memory.
    static constexpr std::size_t kBacklog = 1000;

    // Helpers for command handlers: a whole decimal number or a finite number, else a
    // RunnerError naming `what` and the word.
    static int toInt(const std::string& word, const std::string& what, int min, int max);
    static float toFloat(const std::string& word, const std::string& what, float min, float max);
    // Throws a RunnerError that carries the command's usage when args.size() is outside min..max.
    static void expectArgs(const std::vector<std::string>& args, size_t min, size_t max);

private:
    void registerBuiltins();
    void execute(const std::vector<std::string>& words);
    void ensureScene();
    void drain();
    void open(const std::string& scene, platform::SceneArgs args = {});
    platform::Scene& scene();

    platform::Harness& harness_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::string, CommandRow> commands_;
    std::string entryScene_;
    size_t logMark_ = 0;
    size_t hookMark_ = 0;
    std::unique_ptr<Fonts> fonts_;  // opened by the first `texts fit`
};

}  // namespace bowlful::app
