/*
 * Plays a script against the harness: each line is split into words, the first word picks a row
 * from a map filled in the constructor, and the rest go to that row's handler once their number is
 * checked and, where the row asks, a scene is open. Trouble is reported by throwing, so the first
 * exception reaches the read loop, which prints it with its position and ends the script. Two
 * marks, counted in entries of the log and of the hook records, divide what a dump has taken from
 * what is still to show. Code that shortens those records must keep the marks in step.
 */
#include "runner/runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <istream>
#include <ostream>

#include "runner/commands.h"
#include "runner/state.h"
#include "platform/runtime.h"
#include "scenes/BoardScene.h"

namespace bowlful::runner {

namespace {

// ---------------------------------------------------------------------------------------
// Script lines

// Words split at blanks. A word may hold double-quoted parts ("two words", "" for nothing,
// with \" \\ \n \t inside); a word that starts with # begins a comment.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n || line[i] == '#') break;
        std::string w;
        // Quoted and bare stretches join into one word until a blank outside quotes, so a"b c"d
        // gives the single word ab cd. A # met here is ordinary text, since it opens a comment
        // only where a word would start.
        while (i < n && !blank(line[i])) {
            if (line[i] != '"') {
                w += line[i++];
                continue;
            }
            ++i;
            for (;;) {
                if (i >= n) throw RunnerError("a quoted word has no closing quote");
                const char c = line[i++];
                if (c == '"') break;
                if (c != '\\') {
                    w += c;
                    continue;
                }
                if (i >= n) throw RunnerError("a quoted word has no closing quote");
                switch (const char e = line[i++]) {
                    case '"': w += '"'; break;
                    case '\\': w += '\\'; break;
                    case 'n': w += '\n'; break;
                    case 't': w += '\t'; break;
                    default: throw RunnerError(std::string("unknown escape \\") + e + " in a quoted word");
                }
            }
        }
        // Pushed even when empty, so "" reaches the handler as an argument; set-language relies on
        // that to follow the system again.
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace

// Single blanks go between the words, so longer runs of blanks in a script survive only inside
// quotes. When from is past the last word the result is empty: "set key text" with no value stores
// an empty string.
std::string joinWords(const std::vector<std::string>& args, size_t from) {
    std::string s;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from) s += ' ';
        s += args[i];
    }
    return s;
}

std::string quoted(const std::string& s) { return toText(jstr(s)); }

platform::Date dateArg(const std::string& command, const std::string& word) {
    std::string error;
    const auto d = platform::parseDate(word, error);
    if (!d) throw RunnerError(command + ": " + error + ", not " + quoted(word));
    return *d;
}

Board& boardOf(platform::Scene& scene) {
    Board* b = activeBoard(scene);
    if (!b) throw RunnerError("scene " + quoted(scene.name()) + " has no board");
    return *b;
}

// Slots are found by name, so bowl 3 is "Bowl3" under the scroll view. A board without a scroll
// view and a number without a slot end in the same error.
platform::GameObject& slotOf(Board& b, int bowl) {
    platform::GameObject* slot = b.ui.Scrollview ? b.ui.Scrollview->find("Bowl" + std::to_string(bowl)) : nullptr;
    if (!slot) throw RunnerError("the board has no slot \"Bowl" + std::to_string(bowl) + "\"");
    return *slot;
}

// ---------------------------------------------------------------------------------------
// Runner

Runner::~Runner() = default;

Runner::Runner(platform::Harness& harness, std::ostream& out) : Runner(harness, out, std::cerr) {}

Runner::Runner(platform::Harness& harness, std::ostream& out, std::ostream& err)
    : harness_(harness), out_(out), err_(err) {
    setAdFill(platform::ads::network().fill);
    addScriptCommands(*this);
    addBoardCommands(*this);
    addInputCommands(*this);
    addKeyCommands(*this);
    addSaveCommands(*this);
    addAdsCommands(*this);
    addDailyCommands(*this);
    addLinkCommands(*this);
    addScreenCommands(*this);
    addLanguageCommands(*this);
    addSyncCommands(*this);
}

platform::Harness& Runner::harness() { return harness_; }
std::ostream& Runner::out() { return out_; }

void Runner::addCommand(CommandRow row) {
    // A usage may be written whole or as the arguments alone: for "get", "<key>" becomes "get
    // <key>", and an empty one becomes just "get".
    if (row.usage.rfind(row.name, 0) != 0) row.usage = row.usage.empty() ? row.name : row.name + " " + row.usage;
    std::string name = row.name;
    // Assignment replaces a row already held under that name, so the last registration wins.
    commands_[std::move(name)] = std::move(row);
}

void Runner::addCommands(std::span<const Row> rows) {
    // Each wrapper copies the plain function pointer but keeps the runner's address, so it may
    // outlive the table and must not outlive this runner.
    for (const Row& r : rows)
        addCommand({r.name, r.usage, r.minWords, r.maxWords, r.needsScene, [this, run = r.run](const Args& a) { run(*this, a); }});
}

void Runner::setAdFill(platform::ads::NetworkSettings::Fill fill) {
    using Fill = platform::ads::NetworkSettings::Fill;
    auto& n = platform::ads::network();
    n.fill = fill;
    // Manual: a shown ad stays on screen until the script says how it ended.
    n.presentsAds = fill == Fill::Manual;
    platform::ads::setPresenter({[](platform::ads::AdKind, int) {}, nullptr});
}

int Runner::toInt(const std::string& word, const std::string& what, int min, int max) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // from_chars stops at the first character it cannot use, so "12x" is caught by comparing end
    // with the word's end; an empty word and a number too big for int are caught by the error
    // code.
    if (ec != std::errc() || end != word.data() + word.size() || v < min || v > max)
        throw RunnerError(what + " must be a whole number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", not " + quoted(word));
    return v;
}

float Runner::toFloat(const std::string& word, const std::string& what, float min, float max) {
    float v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // from_chars also accepts "inf" and "nan", and nan would slip through both range comparisons
    // because each is false for it; isfinite keeps it out.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v) || v < min || v > max) {
        auto show = [](float f) { return toText(jreal(f)); };
        throw RunnerError(what + " must be a number from " + show(min) + " to " + show(max) + ", not " +
                          quoted(word));
    }
    return v;
}

// Throws UsageError because execute adds the usage text for that type. Handlers call this again
// when the number depends on a word: the sync row allows one or two, yet "sync join" needs two and
// "sync now" one.
void Runner::expectArgs(const std::vector<std::string>& args, size_t min, size_t max) {
    if (args.size() >= min && args.size() <= max) return;
    throw UsageError(args.size() < min ? "too few words" : "too many words");
}

platform::Scene& Runner::scene() {
    ensureScene();
    platform::Scene* s = harness_.engine().scene();
    if (!s) throw RunnerError("no scene is loaded (load <Scene> first)");
    return *s;
}

void Runner::ensureScene() {
    if (!harness_.engine().scene() && !entryScene_.empty()) open(entryScene_);
}

void Runner::open(const std::string& name, platform::SceneArgs args) {
    platform::Engine& engine = harness_.engine();
    // Checked before the load, so a mistyped name leaves the current scene as it was.
    if (!engine.hasScene(name)) {
        std::string known;
        for (const auto& s : engine.sceneNames()) known += (known.empty() ? "" : ", ") + s;
        throw RunnerError("unknown scene " + quoted(name) + " (scenes: " + known + ")");
    }
    harness_.load(name, std::move(args));
    // Frames until the scene has started; an entry check that sends the player on to another
    // board is followed the way the game follows it.
    for (int i = 0; i < 8; ++i) {
        // Read before the frame, which may carry out the load. With one load waiting, the first
        // frame switches and the second, begun with none waiting, ends the loop; a switching frame
        // that asks for another board keeps it going. Eight is the bound, so boards that send the
        // player back and forth cannot hang the script.
        const bool switching = !engine.pendingLoad().empty();
        harness_.frame();
        if (!switching) break;
    }
    // A script's next line finds the deal on the board, however long its check.
    if (Board* b = activeBoard(harness_.scene())) b->dealNow();
}

Json Runner::state() {
    Json j = stateOf(harness_.engine(), logMark_, hookMark_);
    j.set("sync", syncState(*this));
    return j;
}

std::string Runner::dump() {
    if (logMark_ > platform::Log::lines().size()) logMark_ = 0;  // the log was cleared under us
    if (hookMark_ > platform::Hooks::recorded().size()) hookMark_ = 0;
    // The text is made before the marks move; the other way round, the dump would show no log
    // lines and no hooks.
    const std::string text = toText(state());
    logMark_ = platform::Log::lines().size();
    hookMark_ = platform::Hooks::recorded().size();
    return text;
}

// What a dump has taken is never shown again, and between dumps only the newest are kept.
void Runner::drain() {
    using platform::Hooks;
    using platform::Log;
    // Drop what the last dump showed, and beyond that all but the newest kBacklog entries.
    const auto dropped = [](size_t shown, size_t held) { return std::max(shown, held > kBacklog ? held - kBacklog : 0); };
    // With 2500 lines held and 300 shown, 1500 go and 1000 stay for the next dump; with 1200 held
    // and 700 shown, 700 go and 500 stay.
    Log::dropOldest(dropped(logMark_, Log::lines().size()));
    Hooks::dropOldest(dropped(hookMark_, Hooks::recorded().size()));
    // Everything before the marks is gone, so the first unshown entry now has index 0.
    logMark_ = hookMark_ = 0;
}

int Runner::run(std::istream& script, const std::string& sourceName) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        try {
            const auto words = splitWords(line);
            // Blank and comment lines give no words, and execute reads words[0] without a check of
            // its own.
            if (!words.empty()) execute(words);
            drain();
        } catch (const std::exception& e) {
            // Flushed first so that, when both streams go to one place, the error comes after the
            // output of the lines before it.
            out_.flush();
            err_ << sourceName << ":" << number << ": " << e.what() << "\n";
            err_.flush();
            return 1;
        }
    }
    out_.flush();
    return 0;
}

void Runner::execute(const std::vector<std::string>& words) {
    auto it = commands_.find(words[0]);
    if (it == commands_.end()) throw RunnerError("unknown command " + quoted(words[0]) + " (help lists them)");
    const CommandRow& entry = it->second;
    const std::vector<std::string> args(words.begin() + 1, words.end());
    try {
        // The count is checked before the scene is opened, so a line with the wrong number of
        // words loads nothing.
        expectArgs(args, entry.minWords, entry.maxWords);
        if (entry.needsScene) ensureScene();
        entry.run(args);
    } catch (const UsageError& e) {
        throw RunnerError(words[0] + ": " + e.what() + "; usage: " + entry.usage);
    } catch (const std::invalid_argument& e) {
        // Scene content that fails its checks while a scene is built.
        throw RunnerError(words[0] + ": " + e.what());
    }
}

}  // namespace bowlful::runner
