// Statistics, the best of each won level and milestones: played on real boards, read back on
// the level menu, the statistics screen and the card, and kept through a restart, an export
// and import, and a kill in the middle of a win.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/DealBook.h"
#include "core/Deal.h"
#include "core/Rules.h"
#include "core/Solver.h"
#include "platform/harness.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/save_file.h"
#include "platform/storage_faults.h"
#include "profile/Game.h"
#include "profile/LevelRouting.h"
#include "profile/Milestones.h"
#include "profile/SaveKeys.h"
#include "platform/calendar.h"
#include "profile/Statistics.h"
#include "scenes/BoardScene.h"
#include "scenes/StatisticsScreen.h"
#include "kill_loop.h"
#include "temp_dir.h"

namespace bowlful::testing {
namespace {

using platform::GameObject;
using platform::PlayerPrefs;

constexpr const char* kCard = "Canvas/PanelLevelCompleted/Card/";
constexpr const char* kRows = "Canvas/PanelStatistics/Card/Rows/";

// Two moves that leave the board at most one move away from where it was (a ball to an empty
// bowl and on to another, or there and back): a win after them takes more moves than par.
std::pair<rules::Move, rules::Move> wastedPair(const rules::Position& p) {
    for (const rules::Move& first : rules::legalMoves(p)) {
        const rules::Position q = rules::apply(p, first);
        for (const rules::Move& second : rules::legalMoves(q)) {
            const rules::Position r = rules::apply(q, second);
            if (r == p) return {first, second};
            for (const rules::Move& one : rules::legalMoves(p))
                if (rules::apply(p, one) == r) return {first, second};
        }
    }
    ADD_FAILURE() << "no pair of moves that wastes one";
    return {};
}

int shortest(const rules::Position& p) {
    const SolveResult r = solve(p);
    EXPECT_EQ(r.outcome, SolveOutcome::Solved);
    return static_cast<int>(r.moves.size());
}

// A player on one harness: opens levels, taps bowls, wins.
class Player {
public:
    explicit Player(platform::Harness& h) : h_(h) {
        registerGameScenes(h_.engine());
        DealBook::forget();  // each player is a fresh run of the game
    }

    // Opens `level` with `highest` unlocked and lets it come to rest.
    Board& open(int level, int highest) {
        PlayerPrefs::SetInt("levelCurrent", level);
        PlayerPrefs::SetInt("level", highest);
        h_.load(sceneForLevel(level));
        h_.frame();
        h_.settle();
        return board();
    }
    Board& board() { return *activeBoard(h_.scene()); }

    void move(rules::Move m) {
        Board& b = board();
        h_.press(*b.ui.Scrollview->child(m.from == 0 ? b.nBow - 1 : m.from - 1));
        h_.press(*b.ui.Scrollview->child(m.to == 0 ? b.nBow - 1 : m.to - 1));
        h_.settle();
    }

    // Plays the open level to one move short of its win, wasting `wasted` pairs of moves on
    // the way; returns the last move and counts the moves made (the last one included).
    rules::Move playAllButLast(int wasted, int& moves) {
        moves = 0;
        for (int i = 0; i < wasted; ++i) {
            const auto [a, b] = wastedPair(board().position());
            move(a);
            move(b);
            moves += 2;
        }
        const SolveResult r = solve(board().position());
        EXPECT_EQ(r.outcome, SolveOutcome::Solved);
        for (size_t i = 0; i + 1 < r.moves.size(); ++i) move(r.moves[i]);
        moves += static_cast<int>(r.moves.size());
        return r.moves.back();
    }

    // Wins `level` (with `highest` unlocked) wasting `wasted` pairs of moves; returns the moves.
    int win(int level, int highest, int wasted) {
        open(level, highest);
        int moves = 0;
        move(playAllButLast(wasted, moves));
        EXPECT_TRUE(board().snapshot().completed);
        return moves;
    }

    bool shown(const std::string& path) {
        GameObject* o = h_.find(path);
        return o && o->activeInHierarchy();
    }
    std::string textOf(const std::string& path) {
        GameObject* o = h_.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->get<platform::Text>()->text : "<missing>";
    }
    // Whether the boxes of two shown objects overlap on screen.
    bool overlap(const std::string& a, const std::string& b) {
        const GameObject *p = h_.find(a), *q = h_.find(b);
        EXPECT_TRUE(p && q) << a << " " << b;
        if (!p || !q) return false;
        const platform::Vec3 pa = p->position(), qa = q->position();
        return std::abs(pa.x - qa.x) * 2 < p->size.x + q->size.x && std::abs(pa.y - qa.y) * 2 < p->size.y + q->size.y;
    }
    void press(const std::string& path) {
        GameObject* o = h_.find(path);
        ASSERT_NE(o, nullptr) << path;
        h_.press(*o);
        h_.frame();
    }

private:
    platform::Harness& h_;
};

class Stats : public ::testing::Test {
protected:
    platform::Harness h;
    Player player{h};
};

// --- bests and par -------------------------------------------------------------------------

TEST_F(Stats, AWinKeepsTheLevelsFewestMovesAndAReplayThatBeatsThemSaysNewBest) {
    constexpr int kLevel = 9;
    const int par = shortest(player.open(kLevel, kLevel).position());
    struct Win {
        int highest;     // kLevel: the first win; above it, a replay
        int wasted;      // pairs of moves thrown away before the shortest way
        bool newBest;    // the card says so
        bool inParNow;   // this win
    };
    const Win wins[] = {
        {kLevel, 1, false, false},     // the first win sets the best; nothing to beat yet
        {kLevel + 1, 2, false, false}, // more moves: the best stays
        {kLevel + 1, 0, true, true},   // par beats it
        {kLevel + 1, 0, false, true},  // par again only equals it
        {kLevel + 1, 1, false, false}, // the star stays once earned
    };
    int best = 0, total = 0, inPar = 0;
    for (const Win& w : wins) {
        SCOPED_TRACE("wasting " + std::to_string(w.wasted) + " pairs, " + std::to_string(w.highest) + " unlocked");
        const int moves = player.win(kLevel, w.highest, w.wasted);
        EXPECT_EQ(moves == par, w.inParNow);
        best = best == 0 || moves < best ? moves : best;
        total += moves;
        inPar += w.inParNow;
        EXPECT_EQ(player.textOf(std::string(kCard) + "Par"),
                  "Moves " + std::to_string(moves) + " \u00b7 Fewest " + std::to_string(par));
        EXPECT_EQ(PlayerPrefs::GetInt("best9", -1), best);
        EXPECT_EQ(Statistics::wonInPar(kLevel), inPar > 0);
        EXPECT_EQ(player.shown(std::string(kCard) + "NewBest"), w.newBest);
        if (w.newBest) {
            EXPECT_EQ(player.textOf(std::string(kCard) + "NewBest"), "New best");
        }
    }
    const StatisticsSummary s = Statistics::read();
    EXPECT_EQ(s.levelsWon, 5);
    EXPECT_EQ(s.perfectWins, 2);
    EXPECT_EQ(s.totalMoves, total);
    EXPECT_EQ(s.fewestMovesPercent(), 40);
    EXPECT_EQ(PlayerPrefs::store().value("best10"), std::nullopt) << "a level not won has no best";
}

// A quick player on a large board wins before the board has found par by itself.
TEST_F(Stats, AWinBeforeTheBoardHasFoundParIsStillJudgedByPar) {
    PlayerPrefs::SetInt("levelCurrent", 263);
    PlayerPrefs::SetInt("level", 263);
    h.load(sceneForLevel(263));
    h.frame();
    Board& b = player.board();
    b.dealNow();
    ASSERT_EQ(b.analysis().par(), 0) << "par is still being worked out";
    const SolveResult r = solve(b.position());
    ASSERT_EQ(r.outcome, SolveOutcome::Solved);
    for (const rules::Move& m : r.moves) {  // tap after tap, not a frame between
        h.press(*b.ui.Scrollview->child(m.from == 0 ? b.nBow - 1 : m.from - 1));
        h.press(*b.ui.Scrollview->child(m.to == 0 ? b.nBow - 1 : m.to - 1));
    }
    ASSERT_TRUE(b.snapshot().completed);
    EXPECT_TRUE(Statistics::wonInPar(263));
    EXPECT_EQ(Statistics::read().perfectWins, 1);
    EXPECT_EQ(Statistics::bestMoves(263), static_cast<int>(r.moves.size()));
}

TEST_F(Stats, APositionTheBoardWasPutIntoCountsTheWinButSetsNoBest) {
    Board& b = player.open(9, 9);
    const SolveResult r = solve(b.position());
    rules::Position oneShort = b.position();
    for (size_t i = 0; i + 1 < r.moves.size(); ++i) oneShort = rules::apply(oneShort, r.moves[i]);
    ASSERT_EQ(b.load(describePosition(oneShort)), "");
    h.settle();
    player.move(r.moves.back());
    ASSERT_TRUE(b.snapshot().completed);
    EXPECT_EQ(Statistics::read().levelsWon, 1);
    EXPECT_EQ(Statistics::read().perfectWins, 0);
    EXPECT_EQ(Statistics::bestMoves(9), std::nullopt);
}

// --- what the player reads ------------------------------------------------------------------

TEST_F(Stats, TheLevelMenuShowsTheStarAndBestMovesOfWonLevelsOnlyAndMarksTheLevelNextToPlay) {
    PlayerPrefs::SetInt("best3", 12);
    PlayerPrefs::SetInt("inPar3", 1);
    PlayerPrefs::SetInt("best4", 9);
    PlayerPrefs::SetInt("best8", 30);  // a locked level with a best: a hand-edited save
    PlayerPrefs::SetInt("inPar8", 1);
    player.open(7, 7);
    player.press("Canvas/TopBar/Levels");
    struct Item {
        int level;
        bool star;
        std::optional<std::string> best;
        bool nextToPlay = false;
    };
    for (const Item& i : {Item{3, true, "Best 12"}, Item{4, false, "Best 9"}, Item{5, false, std::nullopt},
                          Item{7, false, std::nullopt, true}, Item{8, false, std::nullopt}}) {
        SCOPED_TRACE("level " + std::to_string(i.level));
        const std::string item = "Canvas/PanelLevels/Card/Items/LevelItem" + std::to_string(i.level) + "/";
        EXPECT_EQ(player.shown(item + "InPar"), i.star);
        EXPECT_EQ(player.shown(item + "Marker"), i.nextToPlay);
        EXPECT_EQ(player.shown(item + "Best"), i.best.has_value());
        if (i.best) {
            EXPECT_EQ(player.textOf(item + "Best"), *i.best);
        }
        if (i.star) {
            EXPECT_FALSE(player.overlap(item + "InPar", item + "Tick")) << "the star crowds the tick";
            EXPECT_FALSE(player.overlap(item + "InPar", item + "Best")) << "the star covers the moves";
        }
    }
    // The level next to play wears no star: that is a win's.
    const std::string next = "Canvas/PanelLevels/Card/Items/LevelItem7/";
    EXPECT_NE(h.find(next + "Marker")->get<platform::Image>()->sprite, h.find(next + "InPar")->get<platform::Image>()->sprite);
}

TEST_F(Stats, TheScreenOpensFromTheLevelMenuWithTheStoredFiguresAndZeroForWhatIsMissing) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stored;
        std::vector<std::pair<const char*, const char*>> shown;
    };
    const Case cases[] = {
        {"a fresh save",
         {},
         {{"LevelsWon", "0"}, {"DailyWon", "0"}, {"PerfectWins", "0"}, {"FewestMoves", "0%"}, {"Streak", "0"},
          {"BestStreak", "0"}, {"TotalMoves", "0"}, {"HintsUsed", "0"}, {"Backgrounds", "0 of 4"}}},
        {"a played save",
         {{"levelsWon", 23}, {"perfectWins", 9}, {"totalMoves", 411}, {"hintsUsed", 4}, {"dailyWon", 9},
          {"dailyStreak", 3}, {"dailyBestStreak", 6}, {"milestoneBackgrounds", 1}},
         {{"LevelsWon", "23"}, {"DailyWon", "9"}, {"PerfectWins", "9"}, {"FewestMoves", "39%"}, {"Streak", "3"},
          {"BestStreak", "6"}, {"TotalMoves", "411"}, {"HintsUsed", "4"}, {"Backgrounds", "1 of 4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : c.stored) PlayerPrefs::SetInt(key, value);
        // A streak of the last three days, today's the last.
        if (!c.stored.empty()) {
            const int today = platform::dayNumber(platform::Today::date());
            std::string days;
            for (int d = today - 2; d <= today; ++d) days += platform::dateText(platform::dateOfDay(d)) + " ";
            PlayerPrefs::SetString("dailyDays", days);
            PlayerPrefs::SetString("dailyLastWon", platform::dateText(platform::Today::date()));
        }
        player.open(7, 7);
        player.press("Canvas/TopBar/Levels");
        player.press("Canvas/PanelLevels/Card/Statistics");
        ASSERT_TRUE(player.shown("Canvas/PanelStatistics"));
        for (const auto& [row, value] : c.shown) EXPECT_EQ(player.textOf(kRows + std::string(row) + "/Value"), value) << row;
        player.press("Canvas/PanelStatistics/Card/Close");
        EXPECT_FALSE(player.shown("Canvas/PanelStatistics"));
        EXPECT_TRUE(player.shown("Canvas/PanelLevels")) << "closing goes back to the menu";
    }
}

TEST_F(Stats, TheSettingsPanelOpensTheScreenInItsPlace) {
    player.open(7, 7);
    player.press("Canvas/TopBar/Settings");
    ASSERT_TRUE(player.shown("Canvas/PanelSettings"));
    player.press("Canvas/PanelSettings/Card/StatisticsRow");
    EXPECT_TRUE(player.shown("Canvas/PanelStatistics"));
    EXPECT_FALSE(player.shown("Canvas/PanelSettings")) << "the screen lies under the panel";
}

TEST_F(Stats, AScreenAskedOfASceneWithoutOneIsRefusedWithALogLine) {
    h.engine().registerScene("Bare", [](platform::Scene& scene) { scene.create("Canvas"); });
    h.load("Bare");
    platform::Log::clear();
    EXPECT_FALSE(openStatistics(h.scene()));
    EXPECT_EQ(platform::Log::lines(), std::vector<std::string>{"Scene \"Bare\" has no statistics screen"});
}

TEST(StatisticsSummary, TheFewestMovesShareIsRoundedAndNeverAboveAll) {
    struct Case {
        int won, perfect, percent;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{3, 1, 33}, Case{3, 2, 67}, Case{8, 1, 13}, Case{7, 7, 100},
                          Case{2, 5, 100}, Case{Statistics::kCountCeiling, Statistics::kCountCeiling, 100}}) {
        StatisticsSummary s;
        s.levelsWon = c.won;
        s.perfectWins = c.perfect;
        EXPECT_EQ(s.fewestMovesPercent(), c.percent) << c.perfect << " of " << c.won;
    }
}

TEST_F(Stats, StoredFiguresOutsideWhatTheGameHoldsReadAsTheNearestWithALogLine) {
    using Read = std::optional<int> (*)();
    const Read levelsWon = [] { return std::optional<int>(Statistics::read().levelsWon); };
    const Read perfectWins = [] { return std::optional<int>(Statistics::read().perfectWins); };
    const Read best5 = [] { return Statistics::bestMoves(5); };
    const Read inPar5 = [] { return std::optional<int>(Statistics::wonInPar(5)); };
    const Read backgrounds = [] { return std::optional<int>(Milestones::unlocked()); };
    struct Case {
        std::vector<std::pair<const char*, platform::PrefStore::Value>> stored;
        Read read;
        std::optional<int> got;
        const char* log;  // "" for none
    };
    const Case cases[] = {
        {{{"levelsWon", -3}}, levelsWon, 0, "Stored \"levelsWon\" -3 is outside what the game can hold; read as 0"},
        {{{"levelsWon", 12}}, levelsWon, 12, ""},
        {{{"levelsWon", 2'000'000'000}}, levelsWon, Statistics::kCountCeiling,
         "Stored \"levelsWon\" 2000000000 is outside what the game can hold; read as 999999999"},
        {{{"levelsWon", 5}, {"perfectWins", 52}}, perfectWins, 5,
         "Stored \"perfectWins\" 52 is outside what the game can hold; read as 5, the levels won"},
        {{{"levelsWon", 5}, {"perfectWins", 5}}, perfectWins, 5, ""},
        {{{"best5", 0}}, best5, 1, "Stored \"best5\" 0 is outside what the game can hold; read as 1"},
        // No best rather than a made-up one.
        {{{"best5", std::string("twelve")}}, best5, std::nullopt,
         "Stored \"best5\" \"twelve\" is outside what the game can hold; read as no best"},
        {{{"inPar5", 5}}, inPar5, 1, "Stored \"inPar5\" 5 is outside what the game can hold; read as 1"},
        {{{"inPar5", -1}}, inPar5, 0, "Stored \"inPar5\" -1 is outside what the game can hold; read as 0"},
        {{{"milestoneBackgrounds", 9}}, backgrounds, 4,
         "Stored \"milestoneBackgrounds\" 9 is outside what the game can hold; read as 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.back().first);
        player.open(7, 7);  // a scene of its own: each line is written once a scene
        platform::Log::clear();
        for (const auto& [key, value] : c.stored) {
            if (const int* i = std::get_if<int>(&value))
                PlayerPrefs::SetInt(key, *i);
            else
                PlayerPrefs::SetString(key, std::get<std::string>(value));
        }
        EXPECT_EQ(c.read(), c.got);
        const std::vector<std::string> expected = *c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{};
        EXPECT_EQ(platform::Log::lines(), expected);
        for (const auto& [key, value] : c.stored) PlayerPrefs::SetInt(key, 1);
    }
    // A win counts on from the healed figure, so the store holds no more wins in par than wins.
    PlayerPrefs::SetInt("levelsWon", 5);
    PlayerPrefs::SetInt("perfectWins", 52);
    player.win(7, 7, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("levelsWon", 0), 6);
    EXPECT_EQ(PlayerPrefs::GetInt("perfectWins", 0), 6);
}

TEST_F(Stats, AHintShownCountsOnceAndARefusedOneNotAtAll) {
    struct Case {
        int level;
        int coins;
        int counted;
    };
    for (const Case& c : {Case{3, 0, 1}, Case{101, 24, 0}, Case{101, 25, 1}}) {
        SCOPED_TRACE(c.level);
        PlayerPrefs::SetInt("hintsUsed", 0);
        PlayerPrefs::SetInt("Coins", c.coins);
        player.open(c.level, c.level);
        Game::Instance->Coins = c.coins;
        for (int press = 0; press < 2; ++press) {  // the second while it shows: free and not counted
            player.press("Canvas/BottomBar/Hint");
            player.board().thinkNow();  // the hint is known at once, and shows if it is paid for
        }
        EXPECT_EQ(Statistics::read().hintsUsed, c.counted);
    }
}

// --- milestones -----------------------------------------------------------------------------

TEST_F(Stats, TheHundredthLevelWonGivesAGiftAndTheNextBoardWearsTheNewBackground) {
    PlayerPrefs::SetInt("Coins", 40);
    player.win(100, 100, 0);
    EXPECT_EQ(Game::Instance->Coins, 40 + Milestones::kGiftCoins) << "the level's reward waits for Next";
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), 40 + Milestones::kGiftCoins);
    EXPECT_EQ(PlayerPrefs::GetString("isTheme", ""), "Milestone1");
    EXPECT_TRUE(player.shown(std::string(kCard) + "Milestone"));
    EXPECT_EQ(player.textOf(std::string(kCard) + "Milestone"), "Milestone!\n+100 coins\nand a new background");
    EXPECT_EQ(player.textOf("Canvas/TopBar/Coins/Value"), std::to_string(40 + Milestones::kGiftCoins));
    Board& next = player.open(101, 101);
    ASSERT_NE(next.ui.backGroung->sprite, nullptr);
    EXPECT_EQ(next.ui.backGroung->sprite->name, "Milestone1");

    // A replay reaches nothing; nor does a level that is no milestone.
    PlayerPrefs::SetInt("Coins", 0);
    player.win(100, 102, 0);
    EXPECT_FALSE(player.shown(std::string(kCard) + "Milestone"));
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), 0);
    EXPECT_EQ(Milestones::unlocked(), 1);
}

// Milestones as the board reports them, on a save in a given state.
TEST(Milestones, TheyUnlockTheSeriesInTurnAndTheShopsChoiceStaysWorn) {
    struct Case {
        const char* name;
        int level;
        bool firstWin;
        int unlockedBefore;
        bool chosenInShop;
        int gift;
        int unlockedAfter;
        const char* worn;
    };
    const Case cases[] = {
        {"the first", 100, true, 0, false, 100, 1, "Milestone1"},
        {"the third", 300, true, 2, false, 100, 3, "Milestone3"},
        {"a replay", 100, false, 0, false, 0, 0, "Back2"},
        {"no milestone", 250, true, 0, false, 0, 0, "Back2"},
        {"level 0 of a bad save", 0, true, 0, false, 0, 0, "Back2"},
        {"a background chosen in the shop", 200, true, 1, true, 100, 2, "Back2"},
        {"the series complete", 500, true, 4, false, 100, 4, "Back2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Harness fresh;  // no wallet: the stored balance takes the gift
        PlayerPrefs::SetInt("Coins", 10);
        PlayerPrefs::SetString("isTheme", "Back2");
        PlayerPrefs::SetInt("milestoneBackgrounds", c.unlockedBefore);
        if (c.chosenInShop) PlayerPrefs::SetInt("themeSelected", 1);
        EXPECT_EQ(Milestones::onLevelWon(c.level, c.firstWin), c.gift);
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), 10 + c.gift);
        EXPECT_EQ(Milestones::unlocked(), c.unlockedAfter);
        EXPECT_EQ(PlayerPrefs::GetString("isTheme", ""), c.worn);
    }
}

TEST(Milestones, OnlyTheFirstDailyStreakOfAWeekIsOne) {
    platform::Harness h;  // no wallet: the stored balance takes the gift
    struct Step {
        int streak;
        int gift;
    };
    PlayerPrefs::SetInt("Coins", 0);
    int coins = 0;
    for (const Step& s : {Step{1, 0}, Step{6, 0}, Step{7, 100}, Step{8, 0}, Step{7, 0}, Step{14, 0}}) {
        SCOPED_TRACE(s.streak);
        EXPECT_EQ(Milestones::onDailyStreak(s.streak), s.gift);
        coins += s.gift;
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), coins);
    }
    EXPECT_EQ(Milestones::unlocked(), 1);
    EXPECT_EQ(PlayerPrefs::GetString("isTheme", ""), "Milestone1");
}

TEST(Milestones, AStoredRewardFlagOtherThanZeroOrOneReadsAsTheNearestWithALogLine) {
    struct Case {
        int stored;
        int gift;
    };
    for (const Case& c : {Case{-1, Milestones::kGiftCoins}, Case{2, 0}}) {
        SCOPED_TRACE(c.stored);
        platform::Harness h;
        PlayerPrefs::SetInt("dailyStreakRewarded", c.stored);
        EXPECT_EQ(Milestones::onDailyStreak(7), c.gift);
        const std::string logged = "Stored \"dailyStreakRewarded\" " + std::to_string(c.stored) +
                                   " is outside what the game can hold; read as " + (c.gift ? "0" : "1");
        EXPECT_NE(std::find(platform::Log::lines().begin(), platform::Log::lines().end(), logged), platform::Log::lines().end())
            << logged;
    }
}

// --- kept as the save is kept --------------------------------------------------------------

std::unique_ptr<platform::PrefStore> openStore(const std::string& path) {
    std::string error;
    auto store = platform::PrefStore::open(path, error);
    EXPECT_TRUE(store) << error;
    return store;
}

struct Kept {
    int levelsWon, totalMoves, perfectWins;
    std::optional<int> best;
    bool inPar;
    std::string menuBest;  // what the level menu's item says
};

// What a game started on the save at `path` shows of level 9's win.
Kept keptIn(const std::string& path) {
    platform::Harness h(openStore(path));
    Player player(h);
    player.open(10, 10);
    player.press("Canvas/TopBar/Levels");
    const StatisticsSummary s = Statistics::read();
    const std::string item = "Canvas/PanelLevels/Card/Items/LevelItem9/Best";
    return {s.levelsWon, s.totalMoves, s.perfectWins, Statistics::bestMoves(9), Statistics::wonInPar(9),
            player.shown(item) ? player.textOf(item) : ""};
}

TEST(StatsSaved, StatisticsAndBestsSurviveARestartAnExportAndAnImport) {
    TempDir dir("stats");
    const std::string save = dir.file("prefs.sqlite3"), exported = dir.file("exported.sqlite3");
    int moves = 0;
    {
        platform::Harness h(openStore(save));
        Player player(h);
        moves = player.win(9, 9, 0);
    }
    const Kept played{1, moves, 1, moves, true, "Best " + std::to_string(moves)};
    const auto expectKept = [](const Kept& got, const Kept& want) {
        EXPECT_EQ(got.levelsWon, want.levelsWon);
        EXPECT_EQ(got.totalMoves, want.totalMoves);
        EXPECT_EQ(got.perfectWins, want.perfectWins);
        EXPECT_EQ(got.best, want.best);
        EXPECT_EQ(got.inPar, want.inPar);
        EXPECT_EQ(got.menuBest, want.menuBest);
    };
    {
        SCOPED_TRACE("restarted");
        expectKept(keptIn(save), played);
    }
    std::string error;
    ASSERT_TRUE(platform::exportSave(save, exported, checkSavedEntry, platform::ExistingFile::Keep, error)) << error;
    platform::SaveChange done;
    ASSERT_TRUE(platform::resetSave(save, done, error)) << error;
    {
        SCOPED_TRACE("reset");
        expectKept(keptIn(save), {0, 0, 0, std::nullopt, false, ""});
    }
    ASSERT_TRUE(platform::importSave(save, exported, checkSavedEntry, done, error)) << error;
    {
        SCOPED_TRACE("imported");
        expectKept(keptIn(save), played);
    }
}

TEST(StatsSaved, AnImportTakesTheNewKeysOnlyAsWholeNumbers) {
    struct Case {
        const char* key;
        platform::PrefStore::Value value;
        const char* refusal;  // "" when taken
    };
    const Case cases[] = {
        {"levelsWon", 3, ""},
        {"best12", 7, ""},
        {"inPar1000000000", 1, ""},
        {"best12", std::string("seven"), "\"best12\" holds text where the game keeps a whole number"},
        {"perfectWins", 2.5f, "\"perfectWins\" holds a number where the game keeps a whole number"},
        {"inPar3", 1.0f, "\"inPar3\" holds a number where the game keeps a whole number"},
        {"milestoneBackgrounds", std::string("1"),
         "\"milestoneBackgrounds\" holds text where the game keeps a whole number"},
        // Not keys of this game (a level 0, a leading zero, beyond the last level): a newer
        // game's, taken as they are.
        {"best0", std::string("x"), ""},
        {"best012", std::string("x"), ""},
        {"best1000000001", std::string("x"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(checkSavedEntry(c.key, c.value), c.refusal) << c.key;
}

// A game killed at each write of a win in turn: the reopened save holds the win with all its
// statistics, the gift meter's share (and on a milestone its gift and background), or none of it.
TEST(StatsSaved, AKillDuringAWinKeepsTheWinAndItsStatisticsOrNone) {
    TempDir dir("stats-kill");
    const std::string save = dir.file("prefs.sqlite3");
    struct Case {
        int level;
        std::vector<std::string> written;  // the keys the win adds to a save that has none of them
    };
    const Case cases[] = {
        {9, {"levelsWon", "totalMoves", "perfectWins", "best9", "inPar9", "rewardPending", "score"}},
        {100,
         {"levelsWon", "totalMoves", "perfectWins", "best100", "inPar100", "rewardPending", "score", "Coins",
          "milestoneBackgrounds", "isTheme"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const int kills = killAtEachWrite(
            save,
            [&](std::unique_ptr<platform::PrefStore> store, int n) {
                platform::Log::setEcho(false);
                platform::Harness h(std::move(store));
                Player player(h);
                player.open(c.level, c.level);
                int moves = 0;
                const rules::Move last = player.playAllButLast(0, moves);
                platform::storage_faults::killAtWrite(n);
                player.move(last);
                return player.board().snapshot().completed ? 0 : 3;
            },
            [&](platform::PrefStore& store, bool gotThrough) {
                const bool won = store.getInt("level", 0) == c.level + 1;
                for (const std::string& key : c.written) EXPECT_EQ(store.value(key).has_value(), won) << key;
                if (won) {
                    const std::string best = "best" + std::to_string(c.level);
                    EXPECT_EQ(store.getInt(best, 0), store.getInt("totalMoves", -1));
                }
                if (gotThrough) {
                    EXPECT_TRUE(won);
                }
            });
        EXPECT_GE(kills, 2);  // at least the log's frame and its sync
    }
}

}  // namespace
}  // namespace bowlful::testing
