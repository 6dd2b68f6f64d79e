#pragma once
// The automation runner: the game headless, driven by a script of commands, one per line.
// Tests, replays, bug reports and benchmarks play the game through it the way a player does:
// taps on bowl slots, button clicks, frames of game time, ad events, and a JSON dump of what
// the player and the store would see. The commands are listed in the README (a test holds the
// table to the commands registered); each lives in a table of its topic (commands_*.cpp).
// Nothing of the window here: a front end adds only what it draws (app/runner.h).

#include <functional>
#include <iosfwd>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "platform/ads.h"
#include "platform/harness.h"

namespace bowlful::sync {
class Client;
}

namespace bowlful::runner {

// A script line the runner cannot carry out; the message says why.
struct RunnerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a text sits in its box as a front end draws it, measured with its real font: what
// `texts fit` prints. The runner has no font of its own; a front end that draws gives it one.
struct TextFit {
    int width = 0, height = 0;  // of the letters, in pixels
    int pixelSize = 0;          // the size it is drawn at
    int lines = 1;
    bool fits = true;  // false only when even the smallest size overflows the box
};
struct TextFitter {
    std::function<bool()> ready;  // opens the font at the first `texts fit`; false: none to measure with
    std::function<TextFit(std::string_view text, int pixelSize, int boxWidth, int boxHeight)> fit;
};

class Runner {
public:
    // Errors go to `err` (standard error unless a test gives its own stream).
    Runner(platform::Harness& harness, std::ostream& out);
    Runner(platform::Harness& harness, std::ostream& out, std::ostream& err);
    virtual ~Runner();

    // args are the command's words after its name; a handler throws RunnerError for bad input.
    using Args = std::vector<std::string>;
    using Command = std::function<void(const Args& args)>;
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
    // The same row as a topic's table writes it: a plain function of the runner and the words.
    struct Row {
        const char* name;
        const char* usage;
        std::size_t minWords, maxWords;
        bool needsScene;
        void (*run)(Runner& runner, const Args& args);
    };
    void addCommands(std::span<const Row> rows);
    // Every command by name, as `help` lists them.
    const std::map<std::string, CommandRow>& commands() const { return commands_; }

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
    // The same state without taking the log and hooks from the next dump (`expect`).
    Json state();

    // Log lines and hook records kept for the next dump; older ones are let go, so a long
    // script that never dumps runs in flat memory.
    static constexpr std::size_t kBacklog = 1000;

    // The active scene, opening the entry scene first when nothing is loaded yet.
    platform::Scene& scene();
    // Opens a scene and runs frames until it has started (following a board's entry check).
    void open(const std::string& scene, platform::SceneArgs args = {});

    // The front end's font, for `texts fit`; without one `texts fit` fails the line.
    void setTextFitter(TextFitter fitter) { textFitter_ = std::move(fitter); }
    const TextFitter& textFitter() const { return textFitter_; }

    // The sync client the `sync` commands use (the front end's, over its network); none: they
    // fail the line.
    void setSyncClient(sync::Client* client) { sync_ = client; }
    sync::Client* syncClient() const { return sync_; }

    // Helpers for command handlers: a whole decimal number or a finite number, else a
    // RunnerError naming `what` and the word.
    static int toInt(const std::string& word, const std::string& what, int min, int max);
    static float toFloat(const std::string& word, const std::string& what, float min, float max);
    // Throws a RunnerError that carries the command's usage when args.size() is outside min..max.
    static void expectArgs(const std::vector<std::string>& args, size_t min, size_t max);

private:
    void execute(const std::vector<std::string>& words);
    void ensureScene();
    void drain();

    platform::Harness& harness_;
    sync::Client* sync_ = nullptr;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::string, CommandRow> commands_;
    std::string entryScene_;
    size_t logMark_ = 0;
    size_t hookMark_ = 0;
    TextFitter textFitter_;
};

}  // namespace bowlful::runner
