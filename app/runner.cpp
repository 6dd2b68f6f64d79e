#include "app/runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <iostream>
#include <optional>
#include <ostream>
#include <string_view>

#include "app/json.h"
#include "app/key_commands.h"
#include "app/render.h"
#include "app/text_fit.h"
#include "app/window.h"
#include "board/Board.h"
#include "board/FirstMoveHand.h"
#include "core/Daily.h"
#include "core/Solver.h"
#include "board/BallSymbols.h"
#include "menus/Settings.h"
#include "platform/languages.h"
#include "platform/focus.h"
#include "platform/calendar.h"
#include "platform/motion.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/storage_faults.h"
#include "platform/widgets.h"
#include "profile/Daily.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"
#include "profile/Milestones.h"
#include "profile/Statistics.h"
#include "scenes/BoardScene.h"

namespace bowlful::app {

using platform::GameObject;

namespace {

// Wrong number of words: the runner adds the command's usage to the message.
struct UsageError : RunnerError {
    using RunnerError::RunnerError;
};

// A canvas point to a tenth of a pixel: [x, y].
Json point(float x, float y) {
    Json a = jarr();
    for (float v : {x, y}) a.add(jreal(std::round(v * 10) / 10));
    return a;
}

Json prefValue(const std::string& key) {
    const auto v = platform::PlayerPrefs::store().value(key);
    if (!v) return jnull();
    if (const int* i = std::get_if<int>(&*v)) return jnum(*i);
    if (const float* f = std::get_if<float>(&*v)) return jreal(*f);
    return jstr(std::get<std::string>(*v));
}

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
        words.push_back(std::move(w));
    }
    return words;
}

std::string joinWords(const std::vector<std::string>& args, size_t from) {
    std::string s;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from) s += ' ';
        s += args[i];
    }
    return s;
}

std::string quoted(const std::string& s) { return toText(jstr(s)); }

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why a press did nothing, for the output line.
std::string ignoredBecause(const GameObject& o) {
    const auto* b = o.get<platform::Button>();
    if (!b) return "it has no button";
    if (!o.activeInHierarchy()) return "it is inactive";
    if (!b->interactable) return "it is not interactable";
    if (platform::drawnOpacity(o) < 1) return "it is not shown yet";
    return "it did not take the press";
}

// ---------------------------------------------------------------------------------------
// The board as the player sees it

Board& boardOf(platform::Scene& scene) {
    Board* b = activeBoard(scene);
    if (!b) throw RunnerError("scene " + quoted(scene.name()) + " has no board");
    return *b;
}

GameObject& slotOf(Board& b, int bowl) {
    GameObject* slot = b.Scrollview ? b.Scrollview->find("Bowl" + std::to_string(bowl)) : nullptr;
    if (!slot) throw RunnerError("the board has no slot \"Bowl" + std::to_string(bowl) + "\"");
    return *slot;
}

std::string tagsText(const std::vector<std::string>& tags) {
    Json a = jarr();
    for (const auto& t : tags) a.add(jstr(t));
    return toText(a);
}

Json moveJson(rules::Move m) {
    Json a = jarr();
    a.add(jnum(m.from));
    a.add(jnum(m.to));
    return a;
}

std::string moveText(rules::Move m) { return std::to_string(m.from) + ">" + std::to_string(m.to); }

// The board's part of the dump, from its snapshot.
Json boardState(Board& b) {
    const Board::Snapshot s = b.snapshot();
    Json j = jobj();
    j.set("controller", jstr(s.controller));
    j.set("level", jnum(s.level));
    j.set("levelCurrent", jnum(s.levelCurrent));
    Json bowls = jarr(), balls = jarr(), symbols = jarr(), sprites = jarr(), bodies = jarr(), drawn = jarr(),
         offsets = jarr();
    for (size_t k = 0; k < s.balls.size(); ++k) {
        Json tags = jarr(), faces = jarr(), marks = jarr(), at = jarr(), seen = jarr();
        for (const Board::Snapshot::Ball& ball : s.balls[k]) {
            tags.add(jstr(ball.tag));
            faces.add(jstr(ball.sprite));
            marks.add(jnum(ball.symbol));
            at.add(point(ball.at.x, ball.at.y));
            seen.add(point(ball.drawn.x, ball.drawn.y));
        }
        bowls.add(std::move(tags));
        balls.add(std::move(faces));
        symbols.add(std::move(marks));
        bodies.add(std::move(at));
        drawn.add(std::move(seen));
        const auto& slot = s.slots[k];
        sprites.add(slot ? jstr(slot->sprite) : jnull());
        offsets.add(slot ? point(slot->offset.x, slot->offset.y) : jnull());
    }
    j.set("bowls", std::move(bowls));
    j.set("position", jstr(s.position));
    j.set("ballSprites", std::move(balls));
    j.set("ballSymbols", std::move(symbols));
    j.set("bowlSprites", std::move(sprites));
    j.set("ballBodies", std::move(bodies));
    j.set("ballDrawn", std::move(drawn));
    j.set("bowlOffsets", std::move(offsets));
    j.set("upBall", jbool(s.lifted.has_value()));
    j.set("nTable", jnum(s.nTable));
    j.set("numUndo", jnum(s.numUndo));
    j.set("Nundo", jnum(s.undoBudget));
    j.set("scorLevel", jreal(s.moves));
    j.set("isCompleted", jbool(s.completed));
    j.set("isAdBow", jbool(s.extraBowlOpen));
    j.set("isAdWatched", jbool(s.isAdWatched));
    j.set("isAdWatchedUndo", jbool(s.isAdWatchedUndo));
    j.set("isAdWatchedCoins", jbool(s.isAdWatchedCoins));
    j.set("isAdWatchedGift", jbool(s.isAdWatchedGift));
    j.set("rewardedLoaded", jbool(s.rewardedLoaded));
    j.set("rewardedShowing", jbool(s.rewardedShowing));
    j.set("interstitialLoaded", jbool(s.interstitialLoaded));
    j.set("interstitialShown", jbool(s.interstitialShown));
    j.set("bannerLoaded", jbool(s.bannerLoaded));
    const GameObject* hand = b.gameObject().scene().findPath("Canvas/FirstMoveHand");
    const auto* teacher = hand ? hand->get<FirstMoveHand>() : nullptr;
    j.set("hand", teacher && teacher->pointingAt() >= 0 ? jnum(teacher->pointingAt()) : jnull());
    j.set("panelShown", jbool(s.panelShown));
    j.set("panelOpacity", jreal(s.panelOpacity));
    j.set("giftButtonShown", jbool(s.giftButtonShown));
    j.set("txtPru", s.percentText ? jstr(*s.percentText) : jnull());
    j.set("PanelCoins", s.rewardText ? jstr(*s.rewardText) : jnull());
    // What the board has worked out so far (the `hint` command works it out at once).
    j.set("dealing", jbool(s.dealing));
    j.set("par", s.par > 0 ? jnum(s.par) : jnull());
    j.set("hint", s.hint ? moveJson(*s.hint) : jnull());
    j.set("hintShown", s.hintShown ? moveJson(*s.hintShown) : jnull());
    j.set("deadEnd", jbool(s.deadEnd));
    j.set("extraBowlWouldSave", jbool(s.extraBowlWouldSave));
    j.set("parText", s.parText ? jstr(*s.parText) : jnull());
    j.set("deadEndText", s.deadEndText ? jstr(*s.deadEndText) : jnull());
    return j;
}

// The statistics as their screen reads them, and what the last win of this run recorded.
Json statisticsState() {
    const StatisticsSummary s = Statistics::read();
    Json j = jobj();
    j.set("levelsWon", jnum(s.levelsWon));
    j.set("dailyWon", jnum(s.dailyWon));
    j.set("perfectWins", jnum(s.perfectWins));
    j.set("fewestMovesPercent", jnum(s.fewestMovesPercent()));
    j.set("dailyStreak", jnum(s.dailyStreak));
    j.set("dailyBestStreak", jnum(s.dailyBestStreak));
    j.set("totalMoves", jnum(s.totalMoves));
    j.set("hintsUsed", jnum(s.hintsUsed));
    j.set("milestoneBackgrounds", jnum(Milestones::unlocked()));
    Json win = jnull();
    if (const auto& w = Statistics::lastWin()) {
        win = jobj();
        win.set("level", jnum(w->level));
        win.set("moves", jnum(w->moves));
        win.set("newBest", jbool(w->newBest));
        win.set("inPar", jbool(w->inPar));
        win.set("giftCoins", jnum(w->giftCoins));
        const std::optional<int> best = Statistics::bestMoves(w->level);
        win.set("best", best ? jnum(*best) : jnull());
    }
    j.set("lastWin", std::move(win));
    return j;
}

// The daily puzzle as the calendar shows it today, and the day on the board.
Json dailyState(platform::Scene* scene) {
    const platform::Date today = platform::Today::date();
    const daily::Record r = daily::stored();
    Json j = jobj();
    j.set("today", jstr(platform::dateText(today)));
    const Board* b = scene ? activeBoard(*scene) : nullptr;
    const auto playing = b ? b->dailyDate() : std::nullopt;
    j.set("playing", playing ? jstr(platform::dateText(*playing)) : jnull());
    static constexpr const char* kStates[] = {"not won", "won", "won in par"};
    j.set("todayState", jstr(kStates[static_cast<int>(daily::stateOf(r, today))]));
    j.set("streak", jnum(daily::currentStreak(r, today)));
    j.set("best", jnum(r.best));
    j.set("won", jnum(r.won));
    j.set("days", jstr(daily::daysText(r.days)));
    return j;
}

// Everything `dump` shows; the log and hooks from the given positions on.
Json stateOf(platform::Engine& engine, size_t logFrom, size_t hookFrom) {
    Json j = jobj();
    j.set("scene", engine.scene() ? jstr(engine.activeSceneName()) : jnull());
    j.set("frame", jnum(engine.frameCount()));
    j.set("language", jstr(platform::currentLanguage().code));
    Json prefs = jobj();
    for (const char* key : keys::kFixedKeys) prefs.set(key, prefValue(key));
    for (const char* key : keys::kStatisticsKeys) prefs.set(key, prefValue(key));
    for (const char* prefix : {keys::kItemIsPurchased, keys::kBowlIsPurchased, keys::kThemeIsPurchased})
        for (int i = 0; i < 32; ++i) {
            const std::string key = keys::indexed(prefix, i);
            Json v = prefValue(key);
            if (v.kind != Json::Kind::Null) prefs.set(key, std::move(v));
        }
    j.set("prefs", std::move(prefs));
    j.set("stats", statisticsState());
    {
        // The settings as the panel shows them, the stored choices put in effect first.
        Settings::applyStored();
        Json settings = jobj();
        settings.set("sound", jbool(storedSwitchOn(keys::kIsSound)));
        settings.set("vibration", jbool(storedSwitchOn(keys::kIsVibrate)));
        settings.set("symbols", jbool(BallSymbols::on()));
        settings.set("reducedMotion", jbool(platform::ReducedMotion::on()));
        settings.set("reducedMotionFollowsSystem", jbool(!platform::ReducedMotion::choice()));
        settings.set("language", jstr(platform::chosenLanguage()));  // "" follows the system
        settings.set("languageName", jstr(platform::currentLanguage().name));
        j.set("settings", std::move(settings));
    }
    const auto& lines = platform::Log::lines();
    Json log = jarr();
    for (size_t i = std::min(logFrom, lines.size()); i < lines.size(); ++i) log.add(jstr(lines[i]));
    j.set("log", std::move(log));
    const auto& hooks = platform::Hooks::recorded();
    Json hooked = jarr();
    for (size_t i = std::min(hookFrom, hooks.size()); i < hooks.size(); ++i) {
        Json h = jobj();
        h.set("kind", jstr(platform::hookName(hooks[i].kind)));
        h.set("detail", jstr(hooks[i].detail));
        hooked.add(std::move(h));
    }
    j.set("hooks", std::move(hooked));
    j.set("coins", Game::Instance ? jnum(Game::Instance->Coins) : jnull());
    j.set("unsaved", jnum(static_cast<long long>(platform::PlayerPrefs::store().unsavedCount())));
    // The keys' focus: the object a press of Enter presses, by its path.
    platform::GameObject* focus = engine.scene() ? platform::focused(*engine.scene()) : nullptr;
    j.set("focus", focus ? jstr(focus->path()) : jnull());
    j.set("daily", dailyState(engine.scene()));
    if (engine.scene())
        if (Board* b = activeBoard(*engine.scene()))
            for (auto& [k, v] : boardState(*b).fields) j.set(k, std::move(v));
    return j;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Runner

Runner::~Runner() = default;

Runner::Runner(platform::Harness& harness, std::ostream& out) : Runner(harness, out, std::cerr) {}

Runner::Runner(platform::Harness& harness, std::ostream& out, std::ostream& err)
    : harness_(harness), out_(out), err_(err) {
    setAdFill(platform::ads::network().fill);
    registerBuiltins();
    // The window's keys and pictures are commands of every front end: the page and the node
    // runner take the same scripts as the desktop.
    registerKeyCommands(*this);
    registerRenderCommands(*this);
}

platform::Harness& Runner::harness() { return harness_; }
std::ostream& Runner::out() { return out_; }

void Runner::addCommand(CommandRow row) {
    if (row.usage.rfind(row.name, 0) != 0) row.usage = row.usage.empty() ? row.name : row.name + " " + row.usage;
    std::string name = row.name;
    commands_[std::move(name)] = std::move(row);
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
    if (ec != std::errc() || end != word.data() + word.size() || v < min || v > max)
        throw RunnerError(what + " must be a whole number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", not " + quoted(word));
    return v;
}

float Runner::toFloat(const std::string& word, const std::string& what, float min, float max) {
    float v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v) || v < min || v > max) {
        auto show = [](float f) { return toText(jreal(f)); };
        throw RunnerError(what + " must be a number from " + show(min) + " to " + show(max) + ", not " +
                          quoted(word));
    }
    return v;
}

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

void Runner::open(const std::string& name) {
    platform::Engine& engine = harness_.engine();
    if (!engine.hasScene(name)) {
        std::string known;
        for (const auto& s : engine.sceneNames()) known += (known.empty() ? "" : ", ") + s;
        throw RunnerError("unknown scene " + quoted(name) + " (scenes: " + known + ")");
    }
    harness_.load(name);
    // Frames until the scene has started; an entry check that sends the player on to another
    // board is followed the way the game follows it.
    for (int i = 0; i < 8; ++i) {
        const bool switching = !engine.pendingLoad().empty();
        harness_.frame();
        if (!switching) break;
    }
    // A script's next line finds the deal on the board, however long its check.
    if (Board* b = activeBoard(harness_.scene())) b->dealNow();
}

std::string Runner::dump() {
    if (logMark_ > platform::Log::lines().size()) logMark_ = 0;  // the log was cleared under us
    if (hookMark_ > platform::Hooks::recorded().size()) hookMark_ = 0;
    const std::string text = toText(stateOf(harness_.engine(), logMark_, hookMark_));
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
    Log::dropOldest(dropped(logMark_, Log::lines().size()));
    Hooks::dropOldest(dropped(hookMark_, Hooks::recorded().size()));
    logMark_ = hookMark_ = 0;
}

int Runner::run(std::istream& script, const std::string& sourceName) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        try {
            const auto words = splitWords(line);
            if (!words.empty()) execute(words);
            drain();
        } catch (const std::exception& e) {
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

void Runner::registerBuiltins() {
    using Args = std::vector<std::string>;
    using platform::PlayerPrefs;

    addCommand({"help", "help", 0, 0, false, [this](const Args&) {
        for (const auto& [name, entry] : commands_) out_ << entry.usage << "\n";
    }});

    addCommand({"echo", "echo <text...>", 0, Runner::kAnyCount, false, [this](const Args& a) { out_ << joinWords(a, 0) << "\n"; }});

    addCommand({"load", "load <Scene>", 1, 1, false, [this](const Args& a) {
        open(a[0]);
    }});

    addCommand({"frames", "frames <N>", 1, 1, true, [this](const Args& a) {
        scene();
        harness_.frames(toInt(a[0], "the frame count", 0, 1'000'000));
    }});

    addCommand({"settle", "settle [max frames]", 0, 1, true, [this](const Args& a) {
        const int cap = a.empty() ? 600 : toInt(a[0], "the frame cap", 1, 1'000'000);
        scene();
        const int ran = harness_.settle(cap);
        if (ran >= cap && !scene().physics().atRest())
            out_ << "settle: balls still moving after " << ran << " frames\n";
    }});

    addCommand({"wait", "wait <seconds>", 1, 1, true, [this](const Args& a) {
        scene();
        harness_.runFor(toFloat(a[0], "the game time", 0, 3600));
    }});

    // A bowl's slot as a script names it: "BowlK", or its place in the board's grid.
    const auto bowlSlot = [](Board& b, const std::string& word) -> GameObject& {
        if (!b.Scrollview) throw RunnerError("the board has no grid of bowls");
        GameObject& grid = *b.Scrollview;
        GameObject* slot = nullptr;
        if (allDigits(word)) {
            slot = grid.child(toInt(word, "the grid index", 0, grid.childCount() - 1));
        } else {
            slot = grid.find(word);
            if (!slot)
                throw RunnerError("no bowl slot " + quoted(word) + " in the board grid (Bowl0 to Bowl" +
                                  std::to_string(b.nBow - 1) + ", or a grid index)");
        }
        return *slot;
    };

    addCommand({"tap", "tap <BowlK|grid index> [touches]", 1, 2, true, [this, bowlSlot](const Args& a) {
        GameObject* slot = &bowlSlot(boardOf(scene()), a[0]);
        const int touches = a.size() > 1 ? toInt(a[1], "the number of touches", 0, 10) : 1;
        if (!harness_.press(*slot, touches))
            out_ << "tap " << slot->name() << ": ignored, " << ignoredBecause(*slot) << "\n";
    }});

    // A finger down on one bowl, across to another in a few moves and up there, between two
    // frames: the window's drag, which plays as the two taps (see Board.cpp).
    addCommand({"drag", "drag <BowlK|grid index> <BowlK|grid index>", 2, 2, true, [this, bowlSlot](const Args& a) {
        constexpr int kDragMoves = 4;
        Board& b = boardOf(scene());
        const GameObject& from = bowlSlot(b, a[0]);
        const GameObject& to = bowlSlot(b, a[1]);
        if (&from == &to) throw RunnerError("a drag ends on another bowl; a press and release on one bowl is a tap");
        const platform::Vec3 p = from.position(), q = to.position();
        // The finger goes where the slots are: one hidden or under something is not reached.
        for (const GameObject* slot : {&from, &to}) {
            const platform::Vec3 at = slot->position();
            if (platform::objectAt(scene(), {at.x, at.y}) == slot) continue;
            const std::string why = slot->activeInHierarchy() && platform::drawnOpacity(*slot) >= 1
                                        ? "it lies under another object"
                                        : ignoredBecause(*slot);
            out_ << "drag " << from.name() << " " << to.name() << ": ignored, " << slot->name() << ": " << why << "\n";
            return;
        }
        const std::optional<int> liftedBefore = b.state().lifted;
        harness_.pointerDown({p.x, p.y});
        for (int k = 1; k <= kDragMoves; ++k) {
            const float u = static_cast<float>(k) / kDragMoves;
            harness_.pointerMove({p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u});
        }
        const bool dragging = harness_.pointer().dragging();
        harness_.pointerUp({q.x, q.y});
        if (dragging) return;
        std::string why = "no ball of " + from.name() + " could be lifted";
        if (!platform::hitTest(scene(), {p.x, p.y})) why = ignoredBecause(from);
        if (liftedBefore && slotOf(b, *liftedBefore).name() != from.name())
            why = "the ball lifted from Bowl" + std::to_string(*liftedBefore) + " stays lifted";
        out_ << "drag " << from.name() << " " << to.name() << ": nothing carried, " << why << "\n";
    }});

    // One finger at points of the canvas, as the window feeds it: down, moves (a drag once far
    // enough) and up. What it carries is drawn under it meanwhile (locate, screenshot).
    addCommand({"pointer", "pointer down|move|up <x> <y>", 3, 3, true, [this](const Args& a) {
        const platform::Vec2 at{toFloat(a[1], "x", -1e6f, 1e6f), toFloat(a[2], "y", -1e6f, 1e6f)};
        scene();
        if (a[0] == "down") {
            harness_.pointerDown(at);
        } else if (a[0] == "move") {
            harness_.pointerMove(at);
        } else if (a[0] == "up") {
            if (!harness_.pointerUp(at)) out_ << "pointer up " << a[1] << " " << a[2] << ": nothing tapped or dropped\n";
        } else {
            throw UsageError("the pointer goes down, moves or comes up, not " + quoted(a[0]));
        }
    }});

    addCommand({"click", "click <object path>", 1, 1, true, [this](const Args& a) {
        platform::Scene& s = scene();
        GameObject* o = &s.root();
        std::string walked;
        size_t from = 0;
        const std::string& path = a[0];
        for (;;) {
            const size_t slash = path.find('/', from);
            const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            if (part.empty()) throw RunnerError("object path " + quoted(path) + " has an empty part");
            GameObject* next = o->find(part);
            if (!next)
                throw RunnerError("no object " + quoted(part) + " under " +
                                  (walked.empty() ? std::string("the scene root") : quoted(walked)) + " in scene " +
                                  quoted(s.name()));
            o = next;
            walked += (walked.empty() ? "" : "/") + part;
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        if (!o->get<platform::Button>()) throw RunnerError("object " + quoted(path) + " has no button");
        if (!harness_.press(*o)) out_ << "click " << path << ": ignored, " << ignoredBecause(*o) << "\n";
    }});

    addCommand({"locate", "locate <object path or name>", 1, 1, true, [this](const Args& a) {
        platform::Scene& s = scene();
        GameObject* o = a[0].find('/') != std::string::npos ? s.findPath(a[0]) : s.root().findInTree(a[0]);
        if (!o) throw RunnerError("no object " + quoted(a[0]) + " in scene " + quoted(s.name()));
        // Where it is drawn, in the canvas points press-at takes.
        const platform::Vec3 at = platform::drawnPosition(*o);
        out_ << o->path() << ": " << toText(jreal(std::round(at.x * 10) / 10)) << " " << toText(jreal(std::round(at.y * 10) / 10))
             << (o->activeInHierarchy() ? "" : " (hidden)") << "\n";
    }});

    // The window the game lays itself out for, as if the player resized it: the next frame
    // re-lays the screen (a wide one puts the bars beside the bowls).
    addCommand({"window", "window <WIDTHxHEIGHT>", 1, 1, false, [this](const Args& a) {
        const size_t x = a[0].find('x');
        if (x == std::string::npos)
            throw RunnerError("the window size must be WIDTHxHEIGHT in pixels (like 1920x1080), not " + quoted(a[0]));
        const int w = toInt(a[0].substr(0, x), "the window width", 16, 8192);
        const int h = toInt(a[0].substr(x + 1), "the window height", 16, 8192);
        harness_.engine().setOutputSize({static_cast<float>(w), static_cast<float>(h)});
    }});

    addCommand({"texts", "texts [fit]", 0, 1, true, [this](const Args& a) {
        if (!a.empty() && a[0] != "fit") throw UsageError("texts takes nothing or \"fit\", not " + quoted(a[0]));
        // With "fit", how each text sits in its box as the window draws it on the full canvas:
        // the size of its letters, the box, the font size and the lines (app/text_fit.h).
        const bool fit = !a.empty();
        if (fit && !fonts_) fonts_ = std::make_unique<Fonts>();
        if (fit && !fonts_->at(16)) throw RunnerError("texts fit: no font to measure with");
        // Every text the player can see, with the path of its object, in drawing order.
        const auto visit = [&](auto& self, const GameObject& o) -> void {
            if (!o.activeInHierarchy() || platform::drawnOpacity(o) <= 0) return;
            if (const auto* t = o.get<platform::Text>(); t && !t->text.empty()) {
                out_ << o.path() << ": " << quoted(t->text);
                if (fit) {
                    const int px = std::max(4, static_cast<int>(std::lround(t->fontSize)));
                    const int bw = static_cast<int>(o.size.x), bh = static_cast<int>(o.size.y);
                    const FittedText f = fitText(t->text, px, bw, bh, fonts_->measure());
                    const long lines = std::count(f.lines.begin(), f.lines.end(), '\n') + 1;
                    out_ << " " << f.width << "x" << f.height << " in " << bw << "x" << bh << " at " << f.pixelSize << "px, "
                         << lines << (lines == 1 ? " line" : " lines") << (f.fits ? "" : ", too wide");
                }
                out_ << "\n";
            }
            for (int i = 0; i < o.childCount(); ++i)
                if (const GameObject* c = o.child(i)) self(self, *c);
        };
        visit(visit, scene().root());
    }});

    addCommand({"set-language", "set-language <code>", 1, 1, false, [this](const Args& a) {
        // As the player picks a language in the settings: kept in the store and spoken at once
        // ("" follows the system again).
        const auto& all = platform::languages();
        if (!a[0].empty() && std::none_of(all.begin(), all.end(), [&](const platform::Language& l) { return l.code == a[0]; })) {
            std::string codes;
            for (const platform::Language& l : all) codes += (codes.empty() ? "" : " ") + l.code;
            throw RunnerError("no language " + quoted(a[0]) + "; the game speaks " + codes);
        }
        platform::PlayerPrefs::SetString(platform::kLanguageKey, a[0]);
        platform::useLanguage(a[0]);
        out_ << "language: " << platform::currentLanguage().code << "\n";
    }});

    addCommand({"press-at", "press-at <x> <y> [touches]", 2, 3, true, [this](const Args& a) {
        const float x = toFloat(a[0], "x", -1e6f, 1e6f), y = toFloat(a[1], "y", -1e6f, 1e6f);
        const int touches = a.size() > 2 ? toInt(a[2], "the number of touches", 0, 10) : 1;
        scene();
        if (!harness_.pressAt({x, y}, touches)) out_ << "press-at " << a[0] << " " << a[1] << ": no button there\n";
    }});

    addCommand({"ad", "ad <rewarded|interstitial|banner> <event> [message...]", 0, Runner::kAnyCount, true, [this](const Args& a) {
        if (a.size() < 2) expectArgs(a, 2, 2);
        Board& b = boardOf(scene());
        const std::string& kind = a[0];
        const std::string& event = a[1];
        const bool takesMessage = event == "failed" || event == "failed-to-show";
        if (takesMessage && a.size() < 3) throw RunnerError("ad " + event + " needs a message");
        if (!takesMessage) expectArgs(a, 2, 2);
        const std::string message = joinWords(a, 2);
        auto unknown = [&](const char* events) {
            return RunnerError("the " + kind + " ad has no event " + quoted(event) + " (" + events + ")");
        };
        if (kind == "rewarded") {
            if (!b.rewardedAd) throw RunnerError("the board has no rewarded ad");
            auto& ad = *b.rewardedAd;
            if (event == "loaded") ad.reportLoaded();
            else if (event == "failed") ad.reportFailedToLoad(message);
            else if (event == "opening") ad.reportOpening();
            else if (event == "failed-to-show") ad.reportFailedToShow(message);
            else if (event == "earned") ad.reportEarned();
            else if (event == "closed") ad.reportClosed();
            else throw unknown("loaded, failed, opening, failed-to-show, earned, closed");
        } else if (kind == "interstitial") {
            if (!b.interstitial) throw RunnerError("the board has no interstitial");
            auto& ad = *b.interstitial;
            if (event == "loaded") ad.reportLoaded();
            else if (event == "failed") ad.reportFailedToLoad(message);
            else if (event == "closed") ad.reportClosed();
            else throw unknown("loaded, failed, closed");
        } else if (kind == "banner") {
            if (!b.bannerView) throw RunnerError("the board has no banner");
            auto& ad = *b.bannerView;
            if (event == "loaded") ad.reportLoaded();
            else if (event == "failed") ad.reportFailedToLoad(message);
            else if (event == "opening") ad.reportOpening();
            else if (event == "closed") ad.reportClosed();
            else if (event == "leaving") ad.reportLeavingApplication();
            else throw unknown("loaded, failed, opening, closed, leaving");
        } else {
            throw RunnerError("unknown ad " + quoted(kind) + " (rewarded, interstitial, banner)");
        }
    }});

    addCommand({"set", "set <key> int|float|text <value>", 0, Runner::kAnyCount, false, [](const Args& a) {
        if (a.size() < 2) expectArgs(a, 3, 3);
        const std::string& key = a[0];
        if (key.empty()) throw RunnerError("the key is empty");
        const std::string& type = a[1];
        if (type == "int") {
            expectArgs(a, 3, 3);
            const int v = toInt(a[2], "the value", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            PlayerPrefs::SetInt(key, v);
            // The wallet holds the balance in memory: it reads the new one as it reads the store
            // when it wakes, so a value beyond 0 .. the ceiling is healed there, with a log line.
            if (key == keys::kCoins && Game::Instance) Game::Instance->Coins = storedCoins();
        } else if (type == "float") {
            expectArgs(a, 3, 3);
            PlayerPrefs::SetFloat(key, toFloat(a[2], "the value", -3.4e38f, 3.4e38f));
        } else if (type == "text") {
            PlayerPrefs::SetString(key, joinWords(a, 2));
        } else {
            throw RunnerError("unknown value type " + quoted(type) + " (int, float, text)");
        }
    }});

    addCommand({"disk", "disk full|ok", 1, 1, false, [](const Args& a) {
        if (a[0] != "full" && a[0] != "ok") throw RunnerError("disk takes full or ok, not " + quoted(a[0]));
        if (platform::PlayerPrefs::store().path().empty())
            throw RunnerError("the preferences live in memory; disk needs --prefs FILE");
        platform::storage_faults::failWrites(a[0] == "full");
    }});

    addCommand({"get", "get <key>", 1, 1, false, [this](const Args& a) {
        out_ << toText(prefValue(a[0])) << "\n";
    }});

    addCommand({"dump", "dump", 0, 0, true, [this](const Args&) {
        out_ << dump() << "\n";
    }});

    addCommand({"expect", "expect <field[.field|.index...]> <value...>", 0, Runner::kAnyCount, true, [this](const Args& a) {
        if (a.size() < 2) expectArgs(a, 2, 2);
        // The state as dump would print it, without taking the log from the next dump.
        const Json state = stateOf(harness_.engine(), logMark_, hookMark_);
        const std::string& path = a[0];
        const Json* at = state.at(path);
        // Under prefs, a key the store does not hold reads as null.
        static const Json none;
        if (!at && path.rfind("prefs.", 0) == 0 && path.find('.', 6) == std::string::npos) at = &none;
        if (!at) throw RunnerError("expect: the state has no field " + quoted(path));
        const std::string got = toText(*at);
        const std::string want = joinWords(a, 1);
        const bool same = got == want || (at->kind == Json::Kind::String && at->text == want);
        if (!same) throw RunnerError("expect " + path + ": is " + got + ", not " + want);
    }});

    addCommand({"solve", "solve", 0, 0, true, [this](const Args&) {
        const SolveResult r = solve(boardOf(scene()).position());
        if (r.outcome == SolveOutcome::Unsolvable) {
            out_ << "solution: none, no moves lead to a win\n";
            return;
        }
        if (r.outcome == SolveOutcome::Unknown) {
            out_ << "solution: unknown, the search ran out of budget\n";
            return;
        }
        out_ << "solution (" << r.moves.size() << " moves" << (r.shortest ? ", fewest" : "") << "):";
        for (const rules::Move& m : r.moves) out_ << " " << moveText(m);
        out_ << "\n";
    }});

    addCommand({"hint", "hint", 0, 0, true, [this](const Args&) {
        Board& b = boardOf(scene());
        b.thinkNow();
        if (const auto m = b.analysis().hint())
            out_ << "hint: " << moveText(*m) << "\n";
        else if (b.analysis().deadEnd())
            out_ << "hint: none, no moves lead to a win" << (b.analysis().extraBowlWouldSave() ? " (the extra bowl would)" : "") << "\n";
        else
            out_ << "hint: none\n";
    }});

    addCommand({"position", "position [<bowl 0> / <bowl 1> / ...]", 0, Runner::kAnyCount, true, [this](const Args& a) {
        Board& b = boardOf(scene());
        if (a.empty()) {
            out_ << b.snapshot().position << "\n";
            return;
        }
        const std::string why = b.load(joinWords(a, 0));
        if (!why.empty()) throw RunnerError("position: " + why);
    }});

    addCommand({"play-solution", "play-solution", 0, 0, true, [this](const Args&) {
        Board* b = &boardOf(scene());
        if (b->snapshot().lifted) throw RunnerError("a ball is lifted; tap a bowl to put it down first");
        harness_.settle();
        b = &boardOf(scene());
        rules::Position expected = b->position();
        const SolveResult r = solve(expected);
        if (r.outcome != SolveOutcome::Solved) throw RunnerError("no solution found for this board");
        const int total = static_cast<int>(r.moves.size());
        for (int i = 0; i < total; ++i) {
            const rules::Move m = r.moves[static_cast<size_t>(i)];
            const std::string which = "move " + std::to_string(i + 1) + " of " + std::to_string(total) + " (bowl " +
                                      std::to_string(m.from) + " to bowl " + std::to_string(m.to) + ")";
            for (int bowl : {m.from, m.to})
                if (!harness_.press(slotOf(*b, bowl)))
                    throw RunnerError(which + ": the slot of bowl " + std::to_string(bowl) + " ignored the tap");
            harness_.settle();
            if (activeBoard(scene()) != b) throw RunnerError(which + ": the scene changed");
            expected = rules::apply(expected, m);
            const rules::Position now = b->position();
            if (now.bowls != expected.bowls)
                throw RunnerError(which + " did not land as expected: bowl " + std::to_string(m.to) + " holds " +
                                  tagsText(now.bowls[static_cast<size_t>(m.to)]) + ", bowl " + std::to_string(m.from) +
                                  " holds " + tagsText(now.bowls[static_cast<size_t>(m.from)]));
        }
        out_ << "played " << total << " moves\n";
    }});

    // The puzzle of the day, and the local date the game sees (outside input: checked).
    const auto dateArg = [](const std::string& command, const std::string& word) {
        std::string error;
        const auto d = platform::parseDate(word, error);
        if (!d) throw RunnerError(command + ": " + error + ", not " + quoted(word));
        return *d;
    };
    addCommand({"today", "today [YYYY-MM-DD]", 0, 1, false, [this, dateArg](const Args& a) {
        if (a.empty())
            out_ << "today: " << platform::dateText(platform::Today::date()) << "\n";
        else
            platform::Today::set(dateArg("today", a[0]));
    }});
    addCommand({"daily", "daily [YYYY-MM-DD]", 0, 1, false, [this, dateArg](const Args& a) {
        const platform::Date today = platform::Today::date();
        const platform::Date day = a.empty() ? today : dateArg("daily", a[0]);
        if (!daily::playable(daily::stored(), day, today))
            throw RunnerError("daily: the puzzle of " + platform::dateText(day) + " cannot be played on " +
                              platform::dateText(today) + ": only today's, and yesterday's while it is not won");
        daily::requestPlay(day);
        open(daily::sceneFor(day));
    }});
    // A deal's fingerprint, with no board loaded: the golden deals are pinned with it on every build.
    addCommand({"deal", "deal level <N> | deal daily <YYYY-MM-DD>", 2, 2, false, [this, dateArg](const Args& a) {
        if (a[0] == "level") {
            const int level = toInt(a[1], "the level", 1, std::numeric_limits<int>::max());
            out_ << "deal: level " << level << " " << dealFingerprint(planDeal(level, dealShapeForLevel(level))) << "\n";
        } else if (a[0] == "daily") {
            const platform::Date day = dateArg("deal", a[1]);
            out_ << "deal: daily " << platform::dateText(day) << " "
                 << dealFingerprint(daily::dealOfDay(platform::dayNumber(day))) << "\n";
        } else {
            throw RunnerError("deal: level or daily, not " + quoted(a[0]));
        }
    }});
}

}  // namespace bowlful::app
