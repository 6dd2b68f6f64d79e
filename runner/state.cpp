/*
 * Gathers the running game into one JSON object, which a dump prints whole and expect searches by
 * field path. Helpers each build one part from the engine, the preference store, the statistics,
 * the daily record or the board's snapshot, and stateOf puts the parts together. Where a value is
 * absent, many fields hold null instead of vanishing, so a script can still ask for them. Building
 * the object is more than a read: the stored settings are put into effect on the way, and the log
 * is collected after that.
 */
#include "runner/state.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "board/BallSymbols.h"
#include "board/Board.h"
#include "board/FirstMoveHand.h"
#include "menus/Settings.h"
#include "platform/calendar.h"
#include "platform/focus.h"
#include "platform/languages.h"
#include "platform/motion.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "profile/Daily.h"
#include "profile/Sync.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/Milestones.h"
#include "profile/Statistics.h"
#include "profile/StoredValues.h"
#include "scenes/BoardScene.h"

namespace bowlful::runner {

using platform::GameObject;

// The JSON kind follows the stored type: an int gives a whole number, a float a real one, and what
// remains is read as a string, so a further type in the store would need its own branch here. A
// missing key gives null, which a script can tell from a stored 0 or an empty text.
Json prefValue(const std::string& key) {
    const auto v = platform::PlayerPrefs::store().value(key);
    if (!v) return jnull();
    if (const int* i = std::get_if<int>(&*v)) return jnum(*i);
    if (const float* f = std::get_if<float>(&*v)) return jreal(*f);
    return jstr(std::get<std::string>(*v));
}

namespace {

// A canvas point to a tenth of a pixel: [x, y].
Json point(float x, float y) {
    Json a = jarr();
    // 12.34 becomes 12.3, so tiny float differences seldom reach the output.
    for (float v : {x, y}) a.add(jreal(std::round(v * 10) / 10));
    return a;
}

Json moveJson(rules::Move m) {
    Json a = jarr();
    a.add(jnum(m.from));
    a.add(jnum(m.to));
    return a;
}

// The board's part of the dump, from its snapshot.
Json boardState(Board& b) {
    // One snapshot serves nearly every field, so they describe the same moment; the hand and the
    // label are read from the live objects instead.
    const Board::Snapshot s = b.snapshot();
    Json j = jobj();
    j.set("controller", jstr(s.controller));
    j.set("level", jnum(s.level));
    j.set("levelCurrent", jnum(s.levelCurrent));
    // Parallel arrays with one entry for each bowl. Index 2 is the same bowl in all of them, and
    // inside it the balls keep one order, so bowls.2.0, ballSprites.2.0 and ballDrawn.2.0 speak of
    // the same ball.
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
        // Indexed by the same k, so the snapshot must hold at least as many slots as bowls. An
        // absent slot still adds a null to both arrays, or the later bowls would move down an
        // index.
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
    // Tells only that a ball is lifted, not which one.
    j.set("upBall", jbool(s.lifted.has_value()));
    j.set("nTable", jnum(s.nTable));
    j.set("numUndo", jnum(s.numUndo));
    j.set("Nundo", jnum(s.undoBudget));
    // The key differs from the field's name: this is the snapshot's moves, written as a real
    // number.
    j.set("scorLevel", jreal(s.moves));
    j.set("reward", jreal(s.reward));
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
    // Found by its fixed path, so moving or renaming that object turns the field into null without
    // an error.
    const GameObject* hand = b.gameObject().scene().findPath("Canvas/FirstMoveHand");
    const auto* teacher = hand ? hand->get<FirstMoveHand>() : nullptr;
    // A negative value means it points nowhere; 0 is a real target and is written as 0.
    j.set("hand", teacher && teacher->pointingAt() >= 0 ? jnum(teacher->pointingAt()) : jnull());
    j.set("panelShown", jbool(s.panelShown));
    j.set("panelOpacity", jreal(s.panelOpacity));
    j.set("panelTakesPresses", jbool(s.panelTakesPresses));
    j.set("giftButtonShown", jbool(s.giftButtonShown));
    j.set("txtPru", s.percentText ? jstr(*s.percentText) : jnull());
    j.set("PanelCoins", s.rewardText ? jstr(*s.rewardText) : jnull());
    // What the board has worked out so far (the `hint` command works it out at once).
    j.set("dealing", jbool(s.dealing));
    // A par of 0 or below counts as not known.
    j.set("par", s.par > 0 ? jnum(s.par) : jnull());
    j.set("hint", s.hint ? moveJson(*s.hint) : jnull());
    j.set("hintShown", s.hintShown ? moveJson(*s.hintShown) : jnull());
    j.set("deadEnd", jbool(s.deadEnd));
    j.set("extraBowlWouldSave", jbool(s.extraBowlWouldSave));
    j.set("parText", s.parText ? jstr(*s.parText) : jnull());
    j.set("deadEndText", s.deadEndText ? jstr(*s.deadEndText) : jnull());
    j.set("practice", jbool(s.practice));
    // A replay the board turned down is told here too, as text that begins with "refused: "; the
    // open command looks for that same beginning.
    j.set("replay", s.replay.empty() ? jnull() : jstr(s.replay));
    j.set("label", b.levelLabel() ? jstr(b.levelLabel()->text) : jnull());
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
    // Filled only by a win since the program started, so a store with many levels won still shows
    // null until the next win.
    if (const auto w = Game::lastWinOfRun()) {
        win = jobj();
        win.set("level", jnum(w->level));
        win.set("moves", jnum(w->moves));
        win.set("newBest", jbool(w->newBest));
        win.set("inPar", jbool(w->inPar));
        win.set("giftCoins", jnum(w->giftCoins));
        // Looked up in the statistics when the state is built, while the fields above come from
        // the win's own record.
        const std::optional<int> best = Statistics::bestMoves(w->level);
        win.set("best", best ? jnum(*best) : jnull());
    }
    j.set("lastWin", std::move(win));
    return j;
}

// The daily puzzle as the calendar shows it today, and the day on the board.
Json dailyState(platform::Scene* scene) {
    // Read once and used throughout, so a state built around midnight cannot mix two days.
    const platform::Date today = platform::Today::date();
    const daily::Record r = daily::stored();
    Json j = jobj();
    j.set("today", jstr(platform::dateText(today)));
    const Board* b = scene ? activeBoard(*scene) : nullptr;
    // Empty both for a scene without a board and for a board that has no daily date.
    const auto playing = b ? b->dailyDate() : std::nullopt;
    j.set("playing", playing ? jstr(platform::dateText(*playing)) : jnull());
    static constexpr const char* kStates[] = {"not won", "won", "won in par"};
    // The state's numeric value is the index, so the names must stay in the order of the states,
    // and a new state needs a new name or this reads past the array.
    j.set("todayState", jstr(kStates[static_cast<int>(daily::stateOf(r, today))]));
    // Worked out from the record and today's date, while best and won are copied from the record
    // as they stand.
    j.set("streak", jnum(daily::currentStreak(r, today)));
    j.set("best", jnum(r.best));
    j.set("won", jnum(r.won));
    j.set("days", jstr(daily::daysText(r.days)));
    // What the card's Share last handed out in this run.
    const auto shared = Game::Instance ? Game::Instance->lastShared : std::nullopt;
    j.set("shared", shared ? jstr(*shared) : jnull());
    // How everyone did on the day on the board (else today's), as the server last answered;
    // null without an answer (no sync server, offline, not asked).
    const std::string day = platform::dateText(playing.value_or(today));
    const sync::Client* client = sync::hostClient();
    const sync::Everyone* e = client ? client->everyoneOn(day) : nullptr;
    if (!e) {
        j.set("everyone", jnull());
        return j;
    }
    Json everyone = jobj();
    everyone.set("date", jstr(day));
    everyone.set("players", jnum(e->players));
    everyone.set("ranked", jnum(e->ranked));
    // Negative stands for no value here and in beat below, so a true 0 is written as 0 and not as
    // null.
    everyone.set("inPar", e->inParShare >= 0 ? jnum(e->inParShare) : jnull());
    everyone.set("place", e->beat >= 0 ? jnum(e->beat) : jnull());
    everyone.set("moves", e->played ? jnum(e->moves) : jnull());
    j.set("everyone", std::move(everyone));
    return j;
}

// Every fixed key the game keeps (null when not stored), and each bought item's key that is.
Json prefsState() {
    Json prefs = jobj();
    for (const char* key : keys::kFixedKeys) prefs.set(key, prefValue(key));
    for (const char* key : keys::kStatisticsKeys) prefs.set(key, prefValue(key));
    for (const char* prefix : {keys::kItemIsPurchased, keys::kBowlIsPurchased, keys::kThemeIsPurchased})
        for (int i = 0; i < 32; ++i) {
            // Indexes 0 to 31 are tried under each of the three prefixes; an item numbered 32 or
            // higher would need a larger bound to show. Keys not stored are left out, yet expect
            // still reads them as null.
            const std::string key = keys::indexed(prefix, i);
            Json v = prefValue(key);
            if (v.kind != Json::Kind::Null) prefs.set(key, std::move(v));
        }
    return prefs;
}

// The settings as the panel shows them, the stored choices put in effect first.
Json settingsState() {
    // A script's "set" writes to the store without going through the settings panel, so the
    // choices are applied before they are reported. As a result, a dump or an expect can change
    // how the running game behaves.
    Settings::applyStored();
    Json settings = jobj();
    settings.set("sound", jbool(storedSwitchOn(keys::kIsSound)));
    settings.set("vibration", jbool(storedSwitchOn(keys::kIsVibrate)));
    settings.set("symbols", jbool(BallSymbols::on()));
    settings.set("reducedMotion", jbool(platform::ReducedMotion::on()));
    settings.set("reducedMotionFollowsSystem", jbool(!platform::ReducedMotion::choice()));
    settings.set("language", jstr(platform::chosenLanguage()));  // "" follows the system
    // The language in effect, which has a name even when the choice above is "".
    settings.set("languageName", jstr(platform::currentLanguage().name));
    return settings;
}

// A position past the end gives an empty array, which matters because expect passes the runner's
// mark without the correction dump makes. With 3 lines, position 1 gives the last two and position
// 5 gives none.
Json logSince(size_t from) {
    const auto& lines = platform::Log::lines();
    Json log = jarr();
    for (size_t i = std::min(from, lines.size()); i < lines.size(); ++i) log.add(jstr(lines[i]));
    return log;
}

// Positions count as they do for the log, but each entry is an object with the kind written by
// name.
Json hooksSince(size_t from) {
    const auto& hooks = platform::Hooks::recorded();
    Json hooked = jarr();
    for (size_t i = std::min(from, hooks.size()); i < hooks.size(); ++i) {
        Json h = jobj();
        h.set("kind", jstr(platform::hookName(hooks[i].kind)));
        h.set("detail", jstr(hooks[i].detail));
        hooked.add(std::move(h));
    }
    return hooked;
}

}  // namespace

// Everything `dump` shows; the log and hooks from the given positions on.
Json stateOf(platform::Engine& engine, size_t logFrom, size_t hookFrom) {
    Json j = jobj();
    j.set("scene", engine.scene() ? jstr(engine.activeSceneName()) : jnull());
    j.set("frame", jnum(engine.frameCount()));
    j.set("language", jstr(platform::currentLanguage().code));
    j.set("prefs", prefsState());
    j.set("stats", statisticsState());
    j.set("settings", settingsState());
    // Read after the parts above, so a line logged while they are built belongs to this dump and
    // is not skipped when the marks move to the end.
    j.set("log", logSince(logFrom));
    j.set("hooks", hooksSince(hookFrom));
    // The balance held in memory, null before the game object exists; the stored one is under
    // prefs, and the two can be compared.
    j.set("coins", Game::Instance ? jnum(Game::Instance->Coins) : jnull());
    j.set("unsaved", jnum(static_cast<long long>(platform::PlayerPrefs::store().unsavedCount())));
    // The keys' focus: the object a press of Enter presses, by its path.
    platform::GameObject* focus = engine.scene() ? platform::focused(*engine.scene()) : nullptr;
    j.set("focus", focus ? jstr(focus->path()) : jnull());
    j.set("daily", dailyState(engine.scene()));
    // The board's fields are moved to the top level, so a script writes "expect level 5" with no
    // prefix, and a new board field must not reuse a name set above. Without a board they are
    // missing altogether, and an expect on one fails instead of reading null. The loop keeps the
    // temporary object alive because it names its member directly.
    if (engine.scene())
        if (Board* b = activeBoard(*engine.scene()))
            for (auto& [k, v] : boardState(*b).fields) j.set(k, std::move(v));
    return j;
}

}  // namespace bowlful::runner
