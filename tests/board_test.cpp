// Dealing, moving, completing and advancing on the large boards.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <functional>
#include <optional>

#include "board/BoardSpeech.h"
#include "board/ChildSlots.h"
#include "board_fixture.h"
#include "menus/PanelShop.h"
#include "platform/ads.h"
#include "platform/languages.h"
#include "profile/LevelRouting.h"
#include "scenes/Skins.h"
#include "scenes/ButtonWords.h"
#include "scenes/Ui.h"

namespace bowlful::testing {
namespace {

using platform::PlayerPrefs;

// Groups the play tests and adds nothing to the fixture. A test calls open() before it uses
// board(), since board() dereferences the scene's active board. Loading a scene replaces that
// board, so a Board& taken earlier must not be used afterwards; call board() again or take the
// reference open() returns.
class BoardPlay : public BoardFixture {};

TEST_F(BoardPlay, SameLevelDealsTheSameBoardWhateverWasDrawnBefore) {
    open("Level10", 105);
    const Bowls first = tags();
    // Sprite names are gathered in list order, bowl by bowl, so the later comparison needs the
    // same looks in the same order, not just the same colours.
    std::vector<std::string> sprites;
    for (auto& list : board().ballLists())
        for (auto* ball : list) sprites.push_back(ball->get<platform::Image>()->sprite->name);

    platform::Random::initState(999);
    for (int i = 0; i < 17; ++i) platform::Random::range(0, 100);
    // Captured after the 17 draws and right before the load, so the check after the first frame
    // sees any draw the load itself left behind. Taken earlier, it would differ because of the
    // test's own draws.
    const auto before = platform::Random::state();
    h.load("Level10");
    h.frame();
    EXPECT_EQ(platform::Random::state(), before) << "dealing must leave the generator as it was";
    h.settle();
    EXPECT_EQ(tags(), first);
    std::vector<std::string> again;
    for (auto& list : board().ballLists())
        for (auto* ball : list) again.push_back(ball->get<platform::Image>()->sprite->name);
    EXPECT_EQ(again, sprites);
}

// A deal draws from its level's own stream and leaves the shared generator where it was, in
// every frame it deals: else whatever draws next (the lucky draw) would come out the same after
// every deal of a level.
TEST_F(BoardPlay, DealingLeavesTheSharedGeneratorAsItFoundIt) {
    struct Case {
        int level;
        const char* how;
    };
    for (const Case c : {Case{105, "dealt at once"}, Case{1559, "dealt again"}, Case{40779, "checked over several frames"}}) {
        SCOPED_TRACE(std::to_string(c.level) + ", " + c.how);
        DealBook::forget();  // dealt anew, not found in this run's notes
        PlayerPrefs::SetInt("levelCurrent", c.level);
        PlayerPrefs::SetInt("level", c.level);
        platform::Random::initState(999);
        platform::Random::range(0, 100);
        const auto before = platform::Random::state();
        h.load(sceneForLevel(c.level));
        int frames = 0;
        do {
            h.frame();
            ++frames;
            ASSERT_EQ(platform::Random::state(), before) << "after frame " << frames;
        } while (board().dealing());
    }
}

// The deal's check runs one slice a frame, the board's first frame included: the board starts
// and first updates in the same frame, and only one of them may run the slice.
TEST_F(BoardPlay, ADealCheckedOverSeveralFramesExaminesOneSliceInEach) {
    const int level = 40779;  // its check examines about 64,000 positions
    PlayerPrefs::SetInt("levelCurrent", level);
    PlayerPrefs::SetInt("level", level);
    h.load(sceneForLevel(level));
    for (long frame = 1; frame <= 3; ++frame) {
        h.frame();
        ASSERT_TRUE(board().dealing()) << "frame " << frame;
        EXPECT_EQ(board().dealPositionsExamined(), frame * kFairDealStatesPerFrame) << "after frame " << frame;
    }
}

// The filled bowls are numbers 1 to Rmax. Bowl 0 and the bowls above Rmax must start empty, which
// is why other tests use Rmax + 1 as a free bowl.
TEST_F(BoardPlay, DealGivesFourBallsOfEachColourInTheFilledBowlsOnly) {
    for (const char* scene : {"Level7", "Level10", "Level14"}) {
        Board& b = open(scene, 300);
        std::map<std::string, int> perColour;
        for (int k = 0; k < b.nBow; ++k) {
            const auto& list = b.ballLists()[static_cast<size_t>(k)];
            EXPECT_EQ(list.size(), k >= 1 && k <= b.Rmax ? 4u : 0u) << scene << " bowl " << k;
            for (auto* ball : list) {
                ++perColour[ball->tag];
                // The sprite is the sheet's element for the ball's colour.
                EXPECT_EQ(ball->get<platform::Image>()->sprite->name, "A_" + ball->tag);
            }
        }
        // Every filled bowl stands as a neat stack of touching balls.
        for (int k = 1; k <= b.Rmax; ++k) {
            // The order of a bowl's list is not relied on for height, so the heights are sorted
            // before neighbours are compared. Touching balls have centres one diameter, 2 *
            // kBallRadius, apart.
            std::vector<float> ys;
            for (auto* ball : b.ballLists()[static_cast<size_t>(k)]) ys.push_back(ball->position().y);
            std::sort(ys.begin(), ys.end());
            for (size_t i = 1; i < ys.size(); ++i)
                EXPECT_NEAR(ys[i] - ys[i - 1], 2 * kBallRadius, 1.5f) << scene << " bowl " << k;
        }
        // Rmax different tags with four balls each account for all 4 * Rmax balls in the filled
        // bowls, so no colour is short or has a spare.
        EXPECT_EQ(static_cast<int>(perColour.size()), b.Rmax) << scene;
        for (auto& [tag, n] : perColour) EXPECT_EQ(n, 4) << scene << " colour " << tag;
        EXPECT_EQ(logCount("Count = " + std::to_string(b.nBow)), 1) << scene;
    }
}

TEST_F(BoardPlay, LiftPutBackAndDropsFollowTheColourAndRoomRules) {
    // A deal where another bowl's top ball has the colour of bowl 1's top ball.
    int source = -1;
    for (int level = 101; level < 131 && source < 0; ++level) {
        open("Level10", level);
        const Bowls dealt = tags();
        for (int k = 2; k <= board().Rmax && source < 0; ++k)
            if (dealt[static_cast<size_t>(k)].back() == dealt[1].back()) source = k;
    }
    ASSERT_GT(source, 0);
    Board& b = board();
    const int empty = b.Rmax + 1;  // first empty bowl

    // Lift and put back: nothing counted or recorded.
    tap(1);
    EXPECT_TRUE(b.snapshot().lifted.has_value());
    EXPECT_EQ(b.snapshot().nTable, 1);
    tap(1);
    h.settle();
    EXPECT_FALSE(b.snapshot().lifted.has_value());
    EXPECT_EQ(b.snapshot().moves, 0);

    // Onto an empty bowl: accepted whatever the colour, recorded, no "Bowl" line.
    const std::string moved = tags()[1].back();
    move(1, empty);
    EXPECT_EQ(b.snapshot().moves, 1);
    ASSERT_EQ(b.snapshot().numUndo, 0);
    EXPECT_EQ(b.state().history[0].move.to, empty);
    EXPECT_EQ(b.state().history[0].move.from, 1);
    EXPECT_EQ(tags()[static_cast<size_t>(empty)], std::vector<std::string>{moved});
    EXPECT_EQ(logCount("Bowl" + std::to_string(empty)), 0);
    EXPECT_EQ(b.ui.Scrollview->find("Bowl" + std::to_string(empty)), b.ballLists()[static_cast<size_t>(empty)][0]->parent());

    // Onto a full bowl: refused, counted, and the tapped bowl's top ball rises instead.
    tap(empty);
    tap(2);
    EXPECT_EQ(b.snapshot().moves, 2);
    EXPECT_EQ(b.snapshot().numUndo, 0);
    EXPECT_TRUE(b.snapshot().lifted.has_value());
    EXPECT_EQ(b.snapshot().nTable, 2);
    tap(2);
    h.settle();

    // Onto its own colour with room: accepted, and the log names the bowl.
    move(source, empty);
    EXPECT_EQ(tags()[static_cast<size_t>(empty)], (std::vector<std::string>{moved, moved}));
    EXPECT_EQ(logCount("Bowl" + std::to_string(empty)), 1);
    EXPECT_EQ(b.snapshot().numUndo, 1);
}

TEST_F(BoardPlay, ATapWithTwoFingersDoesNothing) {
    Board& b = open("Level10", 101);
    // Cleared after the board is open, so sounds recorded while loading do not count against the
    // tap.
    platform::Hooks::clearRecorded();
    tap(1, 2);
    EXPECT_FALSE(b.snapshot().lifted.has_value());
    EXPECT_EQ(platform::Hooks::count(platform::HookKind::Sound), 0);
    tap(1, 0);
    EXPECT_FALSE(b.snapshot().lifted.has_value());
}

TEST_F(BoardPlay, AReleasedBallLandsInItsNewBowlWithinHalfASecond) {
    Board& b = open("Level14", 300);
    const int empty = b.Rmax + 1;
    // posMax gives the index of the top ball within the list. Keeping the pointer lets the test
    // follow this same ball through the move and its undo.
    platform::GameObject* ball = b.ballLists()[1][static_cast<size_t>(b.posMax(b.ballLists()[1]))];  // bowl 1's top
    tap(1);
    tap(empty);
    // A fixed 30 frames rather than settle(), which waits for the board to come to rest and would
    // not show that a landing took too long.
    h.frames(30);  // half a second of game time
    EXPECT_TRUE(h.scene().physics().atRest());
    const platform::Vec3 bottom = slot(empty).position();
    EXPECT_NEAR(ball->position().x, bottom.x, 1.0f);
    // A ball resting on the floor has its centre one radius above it, hence slot height plus
    // kBowlFloorY plus kBallRadius.
    EXPECT_NEAR(ball->position().y, bottom.y + kBowlFloorY + kBallRadius, 1.5f) << "on the floor";

    // Taken back, it drops onto the three balls it came from and stands fourth, single-file.
    press("Canvas/BottomBar/Undo");
    h.frames(30);
    EXPECT_TRUE(h.scene().physics().atRest());
    std::vector<float> ys;
    for (auto* b1 : b.ballLists()[1]) {
        EXPECT_NEAR(b1->position().x, slot(1).position().x, 1.0f);
        ys.push_back(b1->position().y);
    }
    ASSERT_EQ(ys.size(), 4u);
    std::sort(ys.begin(), ys.end());
    // From the lowest to the highest of four stacked balls there are three diameters, which is 6 *
    // kBallRadius.
    EXPECT_NEAR(ys[3], ys[0] + 6 * kBallRadius, 2.0f);
    // Exact equality is right here: both values are read from the same ball if it is the highest
    // one.
    EXPECT_EQ(ys[3], ball->position().y);
}

TEST_F(BoardPlay, SolvingALevelCompletesItOncePaysAndAdvances) {
    Board& b = open("Level10", 105, 105);
    platform::Hooks::clearRecorded();
    const int moves = solveByTaps();
    ASSERT_TRUE(b.snapshot().completed);
    // The fewest moves fall in the board's first tier, which pays its first reward.
    const RewardTiers& tiers = findProfile("Level10")->tiers;
    ASSERT_LE(moves, tiers.a);
    EXPECT_EQ(b.snapshot().reward, tiers.coins[0]);
    // Each sorted bowl celebrated exactly once.
    EXPECT_EQ(platform::Hooks::count(platform::HookKind::Particles), b.Rmax);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 106);
    EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", 0), 106);
    EXPECT_TRUE(b.ui.Panellevelcompleted->activeSelf());
    EXPECT_EQ(b.ui.PanelCoins->text, std::to_string(static_cast<int>(b.snapshot().reward)));

    // Further taps leave the won board as it is, and never complete it again.
    tap(1);
    tap(1);
    EXPECT_EQ(platform::Hooks::count(platform::HookKind::AnimPlay), 1);
    EXPECT_EQ(b.snapshot().reward, tiers.coins[0]);

    const int coins = Game::Instance->Coins;
    const int reward = static_cast<int>(b.snapshot().reward);
    press("Canvas/PanelLevelCompleted/Card/NextButton");
    h.frame();
    EXPECT_EQ(h.engine().activeSceneName(), sceneForLevel(106));
    EXPECT_EQ(Game::Instance->Coins, coins + reward);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), coins + reward);
    EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", 0), 106);
}

TEST_F(BoardPlay, RewardTiersCountDropAttemptsAtTheirBounds) {
    // Level10 pays 35 up to 40 moves, 25 up to 50, then 20.
    for (auto [before, reward] : std::vector<std::pair<float, float>>{{0, 35}, {39, 35}, {40, 25}, {49, 25}, {50, 20}}) {
        Board& b = open("Level10", 101);
        finishWithCounterAt(before);
        ASSERT_TRUE(b.snapshot().completed);
        // The reward is a field of its own; the counter keeps the attempts that earned it.
        EXPECT_EQ(b.snapshot().reward, reward) << before + 1 << " moves";
        EXPECT_EQ(b.snapshot().moves, before + 1);
    }
}

TEST_F(BoardPlay, GiftMeterLabelAndSavedProgressAtAndOverAFullMeter) {
    struct Case {
        float saved;
        const char* label;
        float stored;
        bool gift;
    };
    for (const Case& c : {Case{0.5f, "85%", 0.85f, false}, Case{0.8f, "100%", 0.0f, true}}) {
        PlayerPrefs::SetFloat("score", c.saved);
        Board& b = open("Level10", 106, 106);
        EXPECT_FLOAT_EQ(b.snapshot().savedProgress, c.saved);
        finishWithCounterAt(0);  // a reward of 35
        ASSERT_EQ(b.snapshot().reward, 35);
        EXPECT_EQ(b.ui.txtPru->text, c.label);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("score", -1), c.stored);
        EXPECT_EQ(b.ui.buttonGift->gameObject().activeSelf(), c.gift);
        h.runFor(1.0f);
        EXPECT_GT(b.ui.Gift->fillAmount, c.saved + 0.35f - 0.02f) << "the meter fills up to this level's progress";
    }
}

TEST_F(BoardPlay, NextLevelShowsTheInterstitialAfterEveryFifthLevel) {
    for (auto [level, shown] : std::vector<std::pair<int, bool>>{{110, true}, {111, false}}) {
        Board& b = open("Level10", level);
        b.interstitial->reportLoaded();
        h.frame();
        // Copied out of the board because the ad is still examined after the scene change, when
        // b.interstitial can no longer be read.
        auto ad = b.interstitial;
        // Called directly, without a win, so the ad depends on the level number alone: 110 is a
        // multiple of five and shows it, 111 does not.
        b.NextLevel();
        EXPECT_EQ(ad->shown(), shown) << level;
        h.frame();
        // The ad must be ended by the scene change in both cases, including the one where it was
        // loaded but not shown.
        EXPECT_TRUE(ad->destroyed()) << "the interstitial ends with its scene";
        EXPECT_EQ(h.engine().activeSceneName(), sceneForLevel(level + 1));
    }
}

// After a win the restart button plays the next level on the same board, and the reward the
// panel showed is paid when that board starts, once.
TEST_F(BoardPlay, RestartReplaysTheLevelOrAfterCompletionTheNextAndPaysTheRewardOnce) {
    Board& b = open("Level7", 7, 7);
    const Bowls dealt = tags();
    move(1, b.Rmax + 1);
    press("Canvas/BottomBar/Restart");
    h.frame();
    h.settle();
    EXPECT_EQ(tags(), dealt);
    EXPECT_EQ(board().snapshot().moves, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 0);

    solveByTaps();
    ASSERT_TRUE(board().snapshot().completed);
    const int shown = std::stoi(board().ui.PanelCoins->text);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 0) << "nothing paid before the panel is left";
    press("Canvas/PanelLevelCompleted/Card/RestartButton");
    h.frame();
    h.settle();
    EXPECT_EQ(h.engine().activeSceneName(), "Level7");
    EXPECT_EQ(board().snapshot().levelCurrent, 8);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), shown);
    EXPECT_EQ(Game::Instance->Coins, shown);
    press("Canvas/BottomBar/Restart");
    h.frame();
    h.settle();
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), shown);
}

TEST_F(BoardPlay, UndoTakesMovesBackNewestFirstWithinItsBudget) {
    Board& b = open("Level10", 101);
    const Bowls dealt = tags();
    const int e1 = b.Rmax + 1, e2 = b.Rmax + 2;
    move(1, e1);
    move(2, e2);
    // numUndo is the last index, so the number of recorded moves is one more.
    const int recorded = b.snapshot().numUndo + 1;
    ASSERT_EQ(recorded, 2);

    auto& undo = button("Canvas/BottomBar/Undo");
    for (int i = 0; i < recorded; ++i) {
        h.press(undo);
        h.settle();
    }
    EXPECT_EQ(tags(), dealt) << "every move taken back, newest first";
    EXPECT_EQ(b.snapshot().numUndo, -1);
    // Each undo that takes a move back costs one from a budget of 5, so two undos leave 3.
    EXPECT_EQ(b.snapshot().undoBudget, 5 - recorded);

    // Nothing recorded with budget left: nothing changes.
    const float counter = b.snapshot().moves;
    h.press(undo);
    // An undo with no record must cost nothing, neither from the budget nor on the move counter.
    EXPECT_EQ(b.snapshot().undoBudget, 5 - recorded);
    EXPECT_EQ(b.snapshot().moves, counter);

    // Spend the rest of the budget; the ad mark shows at zero and the next press asks for the ad.
    while (b.snapshot().undoBudget > 0) {
        // Each pass spends one undo, so the loop runs three times from a budget of 3. The move is
        // needed because an undo without a record would not lower the budget and the loop would
        // not end.
        move(1, e1);
        h.press(undo);
        h.settle();
    }
    EXPECT_EQ(undo.child(slots::kUndoCount)->get<platform::Text>()->text, "0");
    EXPECT_TRUE(undo.child(slots::kUndoAdMark)->activeSelf());
    // Leaves a record to take back, so that the unchanged board below is due to the empty budget
    // and not to an empty history.
    move(1, e1);
    const Bowls before = tags();
    h.press(undo);
    h.settle();
    EXPECT_EQ(tags(), before);
    const Board::Snapshot asked = b.snapshot();
    EXPECT_TRUE(asked.isAdWatchedUndo);
    // The flags say which reward a finished ad grants. Just the undo flag may be set, or the ad
    // could pay for something the player did not ask for.
    EXPECT_FALSE(asked.isAdWatched || asked.isAdWatchedCoins || asked.isAdWatchedGift);
}

TEST_F(BoardPlay, UndoWhileABallIsLiftedPutsItBackFirst) {
    Board& b = open("Level10", 101);
    move(1, b.Rmax + 1);
    tap(b.Rmax + 1);  // lift the ball just moved
    ASSERT_TRUE(b.snapshot().lifted.has_value());
    press("Canvas/BottomBar/Undo");
    h.settle();
    EXPECT_FALSE(b.snapshot().lifted.has_value());
    // The recorded move is undone as well, not just the lift: the ball first goes down in the bowl
    // it rose from, then returns to bowl 1, which is back to four.
    EXPECT_TRUE(b.snapshot().balls[static_cast<size_t>(b.Rmax + 1)].empty());
    EXPECT_EQ(b.snapshot().balls[1].size(), 4u);
    // A lifted ball missed by the undo could end up in two lists or in none; the sum over the
    // lists would then differ from the 4 * Rmax balls dealt.
    int owners = 0;
    for (auto& list : b.ballLists()) owners += static_cast<int>(list.size());
    EXPECT_EQ(owners, 4 * b.Rmax) << "every ball in exactly one list";
}

TEST_F(BoardPlay, RewardedAdLifecycleAndLogLines) {
    Board& b = open("Level10", 101);
    auto first = b.rewardedAd;
    first->reportFailedToLoad("no fill");
    h.frame();
    // The replacement is already asked for when the failure is logged.
    EXPECT_NE(b.rewardedAd, first);
    EXPECT_EQ(logCount("HandleRewardedAdFailedToLoad event received with message: no fill"), 1);

    b.bannerView->reportLoaded();
    b.bannerView->reportFailedToLoad("offline");
    h.frame();
    EXPECT_EQ(logCount("HandleAdLoaded event received"), 1);
    EXPECT_EQ(logCount("HandleFailedToReceiveAd event received with message: offline"), 1);

    // A request with no ad loaded changes only the pending reward.
    EXPECT_FALSE(b.ui.addBowl->gameObject().child(slots::kAddBowlBadge)->activeSelf());
    const int coins = Game::Instance->Coins;
    press("Canvas/BottomBar/AddCoins");
    EXPECT_TRUE(b.snapshot().isAdWatchedCoins);
    EXPECT_EQ(platform::Hooks::recorded().back().detail, kNoVideoNotice) << "the player is told";
    h.frames(3);
    EXPECT_EQ(Game::Instance->Coins, coins);

    // Once an ad is loaded, a request of another kind is the one granted.
    auto loaded = b.rewardedAd;
    loaded->reportLoaded();
    h.frame();
    EXPECT_EQ(logCount("HandleRewardedAdLoaded event received"), 1);
    EXPECT_TRUE(b.ui.addBowl->gameObject().child(slots::kAddBowlBadge)->activeSelf()) << "ad-ready badge";
    spendUndoBudget();
    press("Canvas/BottomBar/Undo");
    EXPECT_TRUE(b.snapshot().isAdWatchedUndo);
    EXPECT_FALSE(b.snapshot().isAdWatchedCoins) << "a request replaces the pending reward";
    EXPECT_TRUE(loaded->showing());
    h.frames(3);  // the headless network finishes the ad: earned, then closed
    EXPECT_EQ(b.snapshot().undoBudget, 5);
    EXPECT_TRUE(b.snapshot().isAdWatchedUndo) << "granting leaves the pending reward as it is";
    EXPECT_EQ(Game::Instance->Coins, coins);
    EXPECT_NE(b.rewardedAd, loaded) << "closed asks for the next ad";
}

TEST_F(BoardPlay, ARewardReportedAfterClosedStillReachesThePlayer) {
    // Reverses the usual order so that closing is reported before the reward. Code that dropped
    // the pending reward on closing would fail here.
    platform::ads::network().ending = platform::ads::NetworkSettings::Ending::ClosedThenEarned;
    Board& b = open("Level10", 101);
    b.rewardedAd->reportLoaded();
    h.frame();
    const int coins = Game::Instance->Coins;
    press("Canvas/BottomBar/AddCoins");
    h.frames(5);
    EXPECT_EQ(Game::Instance->Coins, coins + 200);
}

TEST_F(BoardPlay, NoRewardAfterTheSceneIsLeft) {
    platform::ads::network().showSeconds = 2;  // the player is still watching...
    Board& b = open("Level10", 101);
    b.rewardedAd->reportLoaded();
    h.frame();
    press("Canvas/BottomBar/AddCoins");
    press("Canvas/BottomBar/Restart");
    h.frame();  // ...when the scene is left
    // Three seconds are longer than the two the ad runs, so its end falls within this wait, after
    // the scene that asked for it has gone.
    h.runFor(3);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 0);
    EXPECT_EQ(Game::Instance->Coins, 0);
}

// --- stored values the game cannot hold ------------------------------------------------

int linesAbout(const std::string& key) {
    int n = 0;
    // The quotes are part of the search text, so a line about "levelCurrent" is not counted for
    // "level". The comparison adds 0 or 1, so a line counts once even if it names the key twice.
    for (const std::string& l : platform::Log::lines()) n += l.find("\"" + key + "\"") != std::string::npos;
    return n;
}

TEST_F(BoardPlay, AGiftMeterOutsideZeroToOneReadsAsTheNearestAndStaysStoredUntilWritten) {
    const float below1 = std::nextafter(1.0f, 0.0f);
    struct Case {
        float stored, read;
    };
    const Case cases[] = {{-std::numeric_limits<float>::infinity(), 0},
                          {-1, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 0},
                          {1.5f, below1},
                          {0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        platform::Log::clear();
        PlayerPrefs::SetFloat("score", c.stored);
        Board& b = open("Level10", 101);
        EXPECT_EQ(b.snapshot().savedProgress, c.read);
        EXPECT_EQ(linesAbout("score"), c.read == c.stored ? 0 : 1);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(PlayerPrefs::GetFloat("score", 0)), std::bit_cast<std::uint32_t>(c.stored))
            << "reading rewrote the store";
        // The meter shows a share the player can see, and winning heals the store.
        solveByTaps();
        const std::string& shown = board().ui.txtPru->text;
        const int percent = std::stoi(shown);
        EXPECT_GE(percent, 0) << shown;
        EXPECT_LE(percent, 100) << shown;
        const float healed = PlayerPrefs::GetFloat("score", -1);
        EXPECT_GE(healed, 0.0f);
        EXPECT_LT(healed, 1.0f);
        EXPECT_EQ(board().ui.buttonGift->gameObject().activeSelf(), c.read == below1) << "a gift only from a meter that was full";
    }
}

TEST_F(BoardPlay, LevelsBelowOneReadAsOneAndWinningHealsTheHighestLevel) {
    PlayerPrefs::SetInt("level", 0);
    PlayerPrefs::SetInt("levelCurrent", -5);
    // Cleared after the values are written and before the load, so the counts below cover the
    // reading alone.
    platform::Log::clear();
    h.load("Level1");
    h.frames(3);
    h.settle();
    EXPECT_EQ(h.engine().activeSceneName(), "Level1");
    EXPECT_EQ(board().snapshot().levelCurrent, 1);
    EXPECT_EQ(board().levelLabel()->text, "LEVEL 1");
    EXPECT_EQ(linesAbout("levelCurrent"), 1);
    EXPECT_EQ(linesAbout("level"), 1);
    // Reading treats -5 as 1 but leaves the store as it was; the value changes when a win writes
    // it.
    EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", 0), -5);

    // Level 5 played while the stored highest level is 0: winning unlocks level 6.
    open("Level6", 5, 0);
    EXPECT_EQ(board().snapshot().level, 1);
    solveByTaps();
    ASSERT_TRUE(board().snapshot().completed);
    // The new highest level comes from the level played, 5 + 1. Counting up from the corrected
    // highest level would give 2.
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 6);
    EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", 0), 6);
}

TEST_F(BoardPlay, NegativeOrMistypedCoinsReadAsNoneAndThePaidRewardReplacesThem) {
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "negative");
        // The fixture's helpers work on h, so this test calls the methods of fresh directly
        // instead of open() and press().
        platform::Harness fresh;  // a wallet of its own: it reads the store when it wakes
        registerGameScenes(fresh.engine());
        if (text)
            PlayerPrefs::SetString("Coins", "lots");
        else
            PlayerPrefs::SetInt("Coins", -50);
        PlayerPrefs::SetInt("levelCurrent", 101);
        PlayerPrefs::SetInt("level", 101);
        fresh.load("Level10");
        fresh.frame();
        EXPECT_EQ(Game::Instance->Coins, 0);
        EXPECT_EQ(linesAbout("Coins"), 1);
        fresh.press(*fresh.find("Canvas/TopBar/Shop"));
        fresh.frames(2);
        EXPECT_EQ(fresh.find("Canvas/PanelShop")->get<PanelShop>()->txtcoins->text, "0");
        EXPECT_EQ(linesAbout("Coins"), 1) << "one line, however often it is read";
        Game::Instance->SetCoins(35);
        // The write leaves a plain whole number behind, so neither the -50 nor the text survives
        // it.
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), 35);
    }
}

}  // namespace
}  // namespace bowlful::testing

namespace bowlful::testing {
namespace {

// Faults a board could hide from every other test: each is one case here.
class BoardRules : public BoardFixture {};

TEST_F(BoardRules, AFullBowlRefusesEvenItsOwnColour) {
    // A deal with a bowl whose top ball matches another bowl's top: all filled bowls hold four.
    int from = -1, onto = -1;
    for (int level = 101; level < 131 && onto < 0; ++level) {
        open("Level10", level);
        const Bowls dealt = tags();
        // Tries ordered pairs of different filled bowls and keeps the first whose top colours
        // match. With equal colours, lack of room is the one reason left for a refusal.
        for (int a = 1; a <= board().Rmax && onto < 0; ++a)
            for (int b = 1; b <= board().Rmax && onto < 0; ++b)
                if (a != b && dealt[static_cast<size_t>(a)].back() == dealt[static_cast<size_t>(b)].back()) from = a, onto = b;
    }
    ASSERT_GT(onto, 0);
    const Bowls before = tags();
    tap(from);
    tap(onto);
    h.settle();
    EXPECT_EQ(board().snapshot().numUndo, -1) << "nothing recorded";
    EXPECT_EQ(board().snapshot().balls[static_cast<size_t>(onto)].size(), 4u);
    // After the refusal the top ball of onto has risen in place of the first one. A lifted ball
    // still belongs to its bowl's list, so both the size and the tags read as before.
    EXPECT_EQ(tags(), before);
}

TEST_F(BoardRules, ReplayingAnOldLevelNeverLowersTheHighest) {
    struct Case {
        int played, highest, highestAfter;
    };
    // Played at the highest level, 105 raises it to 106. Played below it, 105 of 120 and 7 of 300
    // leave it alone, while levelCurrent moves to the level after the one played in each case.
    for (const Case& c : {Case{105, 105, 106}, Case{105, 120, 120}, Case{7, 300, 300}}) {
        open(sceneForLevel(c.played), c.played, c.highest);
        solveByTaps();
        ASSERT_TRUE(board().snapshot().completed);
        EXPECT_EQ(PlayerPrefs::GetInt("level", 0), c.highestAfter) << c.played << " of " << c.highest;
        EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", 0), c.played + 1);
    }
}

TEST_F(BoardRules, EachUndoCountsAsAMove) {
    Board& b = open("Level10", 101);
    move(1, b.Rmax + 1);
    move(2, b.Rmax + 2);
    press("Canvas/BottomBar/Undo");
    h.settle();
    // Two moves and one undo make 3. The counter goes up even though the board goes back, so
    // undoing cannot be used to reach a better reward tier.
    EXPECT_EQ(b.snapshot().moves, 3);
    press("Canvas/BottomBar/Undo");
    h.settle();
    EXPECT_EQ(b.snapshot().moves, 4);
}

TEST_F(BoardRules, AMeterFilledExactlyOffersTheGift) {
    // 0.75 saved and a reward of 25 (41 moves on Level10) fill the meter to exactly 100%.
    PlayerPrefs::SetFloat("score", 0.75f);
    Board& b = open("Level10", 106, 106);
    finishWithCounterAt(40);
    ASSERT_EQ(b.snapshot().reward, 25);
    EXPECT_EQ(b.ui.txtPru->text, "100%");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("score", -1), 0.0f);
    EXPECT_TRUE(b.ui.buttonGift->gameObject().activeSelf());
}

TEST_F(BoardRules, CompletionRequestsAnInterstitialOnlyWhenNoneIsLoaded) {
    for (bool loaded : {false, true}) {
        Board& b = open("Level10", 110);
        if (loaded) b.interstitial->reportLoaded();
        h.frame();
        // Kept to compare ad objects by identity: a different object after the win means a new
        // request was made, the same one means the loaded ad was kept.
        auto before = b.interstitial;
        finishWithCounterAt(0);
        ASSERT_TRUE(b.snapshot().completed);
        EXPECT_EQ(b.interstitial != before, !loaded) << (loaded ? "loaded: kept" : "none loaded: asked again");
    }
}

// English again once the test is done, whatever language it left the game in.
struct BackToEnglish {
    // Runs in the destructor so that English also comes back when a failed assertion leaves the
    // test early. The language is set globally and would otherwise carry over into later tests.
    ~BackToEnglish() { platform::useLanguage("en"); }
};

// The board read out for a screen reader, as the page's live region says it.
class BoardSpeech : public BoardFixture {
protected:
    // The snapshot of the previous said() call, empty until the first. Each call replaces it, so
    // calling said() and ignoring the result marks the present board as already told.
    std::optional<Board::Snapshot> last;

    // What the board says about its change since the last call (the whole board at first).
    std::string said() {
        Board::Snapshot now = board().snapshot();
        const BallWords words{ballColourNames(now.ballSheet), ballSymbolNames()};
        std::string out = sayChange(last ? &*last : nullptr, now, words);
        // Moved only after sayChange has read now; doing it earlier would compare the board with
        // itself or with an emptied snapshot.
        last = std::move(now);
        return out;
    }

    std::vector<std::string> pressable() {
        std::vector<std::string> words;
        for (const platform::GameObject* o : ui::pressableButtons(h.scene())) words.push_back(ui::buttonWords(*o));
        return words;
    }
};

TEST_F(BoardSpeech, EachTapSaysTheBowlsItTouchedAndWhatItDid) {
    open("Level1");
    EXPECT_EQ(said(), "Level 1. Bowl 1: red, red, red, blue. Bowl 2: red, blue, blue, blue. Bowl 3: empty.");
    EXPECT_EQ(said(), "") << "nothing changed, nothing said";
    // (what the player does, what the board then says)
    const std::vector<std::pair<std::function<void()>, std::string>> steps = {
        {[&] { tap(2); }, "Bowl 2: red, blue, blue, blue. Blue lifted from bowl 2."},
        {[&] { tap(2); }, "Blue put back on bowl 2."},
        {[&] { tap(1); }, "Bowl 1: red, red, red, blue. Blue lifted from bowl 1."},
        {[&] { tap(2); }, "Bowl 2: red, blue, blue, blue. Blue put back on bowl 1. Blue lifted from bowl 2."},
        {[&] { tap(3); h.settle(); }, "Bowl 2: red, blue, blue. Bowl 3: blue. Blue moved from bowl 2 to bowl 3."},
        {[&] { press("Canvas/BottomBar/Undo"); h.settle(); }, "Bowl 2: red, blue, blue, blue. Bowl 3: empty."},
    };
    // The steps build on each other and must run in this order. In the fourth, bowl 1's blue ball
    // is offered to the full bowl 2, so one tap reports two things: that ball going back and bowl
    // 2's own rising. In the fifth, the empty bowl 3 accepts it.
    for (const auto& [act, words] : steps) {
        act();
        EXPECT_EQ(said(), words);
    }
}

TEST_F(BoardSpeech, SymbolsAreNamedWhileTheSwitchIsOnAndTheCardReadsItsResult) {
    // Set before the scene opens, so the first reading already includes the symbols.
    PlayerPrefs::SetInt("IsSymbols", 1);
    open("Level1");
    h.frame();
    EXPECT_EQ(said(), "Level 1. Bowl 1: red circle, red circle, red circle, blue square. Bowl 2: red circle, blue square, "
                      "blue square, blue square. Bowl 3: empty.");
    said();
    solveByTaps();
    // Read as the page reads it, a frame at a time, until the card has come in.
    std::vector<std::string> heard;
    // 180 frames are three seconds of game time, enough for the card to appear.
    for (int frame = 0; frame < 180; ++frame) {
        h.frame();
        // said() is called once per frame and its result kept, since a second call would find
        // nothing new and return an empty text.
        if (std::string words = said(); !words.empty()) heard.push_back(words);
    }
    ASSERT_TRUE(board().snapshot().panelShown);
    ASSERT_FALSE(heard.empty());
    // One text in total also means the sorted bowls are not read out between the last drop and the
    // card.
    EXPECT_EQ(heard.size(), 1u) << "the card, once: " << heard.back();
    // rfind with position 0 can match just at the start of the text, so this tests for a prefix.
    EXPECT_EQ(heard.back().rfind("Level 1 complete! ", 0), 0u) << heard.back();
    EXPECT_NE(heard.back().find(" coins. Gift meter "), std::string::npos) << heard.back();
}

TEST_F(BoardSpeech, EverySheetNamesItsColoursApart) {
    for (const std::string& sheet : ballSheetNames()) {
        const std::vector<std::string>& names = ballColourNames(sheet);
        // The set drops repeated names, so it is smaller than the list as soon as two colours
        // share one.
        EXPECT_EQ(static_cast<int>(names.size()), kSheetColours) << sheet;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << sheet << ": a name twice";
    }
    // Apart in every language too: two colours of one sheet never share a word.
    const BackToEnglish back;
    for (const platform::Language& language : platform::languages()) {
        platform::useLanguage(language.code);
        for (const std::string& sheet : ballSheetNames()) {
            // Names that differ in English can become the same word once translated, so the
            // translated words are collected in a fresh set for each sheet and language.
            std::set<std::string> said;
            for (const std::string& name : ballColourNames(sheet)) said.insert(platform::tr(name));
            EXPECT_EQ(static_cast<int>(said.size()), kSheetColours) << language.code << " " << sheet << ": a name twice";
        }
    }
}

// A board made up ball by ball: bowl 0 the extra bowl, each ball a colour's number on `sheet`.
Board::Snapshot madeBoard(const std::vector<std::vector<std::string>>& bowls, std::optional<int> lifted,
                          const std::string& sheet = "A") {
    Board::Snapshot s;
    s.level = 5;
    s.ballSheet = sheet;
    s.extraBowlOpen = true;
    s.lifted = lifted;
    for (const auto& tags : bowls) {
        // A bowl is added before its balls, so an empty inner list still makes an empty bowl and
        // the later bowls keep their numbers. Balls are listed from the bottom up: {"0", "1"} has
        // blue on top.
        s.balls.emplace_back();
        for (const std::string& tag : tags) s.balls.back().push_back({tag, "", 0, {}, {}});
    }
    return s;
}

TEST_F(BoardSpeech, EachLanguageSaysWhereABallWentInItsOwnWords) {
    const BackToEnglish back;
    // The extra bowl, bowl 1 and bowl 2; colour 0 is red, 1 blue, and jewel 2 emerald.
    const Board::Snapshot rest = madeBoard({{"1"}, {"0", "1"}, {"0"}}, std::nullopt);
    // Has the same balls as rest and differs in lifted alone. Going from rest to this is therefore
    // a lift, and going back is a put-down, while a pair whose balls differ as well is a move.
    const Board::Snapshot liftedFromExtra = madeBoard({{"1"}, {"0", "1"}, {"0"}}, 0);
    const Board::Snapshot liftedFromOne = madeBoard({{"1"}, {"0", "1"}, {"0"}}, 1);
    const Board::Snapshot intoExtra = madeBoard({{"1", "1"}, {"0"}, {"0"}}, std::nullopt);
    const Board::Snapshot outOfExtra = madeBoard({{}, {"0", "1"}, {"0", "1"}}, std::nullopt);
    const Board::Snapshot jewelRest = madeBoard({{}, {"2"}, {}}, std::nullopt, "C");
    const Board::Snapshot jewelLifted = madeBoard({{}, {"2"}, {}}, 1, "C");
    struct Case {
        const char* language;
        // References to the snapshots above, which must stay alive for as long as the cases are
        // used.
        const Board::Snapshot &before, &now;
        const char* said;
    };
    // In the expected texts the extra bowl comes after the numbered ones, although it is bowl 0. A
    // bowl that did not change is left out, except that a lift also reads the bowl the ball rose
    // from.
    const Case cases[] = {
        {"en", rest, liftedFromExtra, "Extra bowl: blue. Blue lifted from the extra bowl."},
        {"en", liftedFromOne, intoExtra, "Bowl 1: red. Extra bowl: blue, blue. Blue moved from bowl 1 to the extra bowl."},
        {"en", liftedFromExtra, outOfExtra,
         "Bowl 2: red, blue. Extra bowl: empty. Blue moved from the extra bowl to bowl 2."},
        {"de", liftedFromExtra, rest, "Blau zurück in die Extraschale gelegt."},
        {"de", liftedFromOne, intoExtra,
         "Schale 1: Rot. Extraschale: Blau, Blau. Blau aus Schale 1 in die Extraschale gelegt."},
        {"ru", rest, liftedFromOne, "Миска 1: красный, синий. Синий поднимается из миски 1."},
        {"ru", liftedFromExtra, outOfExtra,
         "Миска 2: красный, синий. Дополнительная миска: пустая. Синий переходит из дополнительной миски в миску 2."},
        {"fr", jewelRest, jewelLifted, "Bol 1 : émeraude. Émeraude sort du bol 1."},
    };
    for (const Case& c : cases) {
        platform::useLanguage(c.language);
        // Built from the case's own sheet, because the same number names different colours: sheet
        // C reads 2 as emerald. The language is switched first, so the sentence is put together in
        // the one under test.
        const BallWords words{ballColourNames(c.now.ballSheet), ballSymbolNames()};
        EXPECT_EQ(sayChange(&c.before, c.now, words), c.said) << c.language;
    }
}

TEST_F(BoardSpeech, TheButtonsOfferedAreThoseAPlayerCouldPressNow) {
    open("Level1");
    const std::vector<std::string> onBoard = pressable();
    for (const char* words : {"Bowl 1", "Bowl 3", "Undo", "Add a bowl", "Hint, free", "Retry", "Sound: on", "Symbols: off"})
        EXPECT_NE(std::find(onBoard.begin(), onBoard.end(), words), onBoard.end()) << words;
    solveByTaps();
    h.runFor(2.0f);
    ASSERT_TRUE(board().snapshot().panelShown);
    // The card is on top: its buttons, and nothing of the board under it.
    const std::vector<std::string> card = pressable();
    EXPECT_NE(std::find(card.begin(), card.end(), "Next"), card.end());
    EXPECT_EQ(std::find(card.begin(), card.end(), "Undo"), card.end());
    EXPECT_EQ(std::find(card.begin(), card.end(), "Bowl 1"), card.end());
}

}  // namespace
}  // namespace bowlful::testing
