// Rewarded boosts, the two switches and the skins, on the boards.

#include "board/ChildSlots.h"
#include "board_fixture.h"
#include "platform/ads.h"
#include "platform/resources.h"
#include "profile/LevelRouting.h"

namespace bowlful::testing {
namespace {

using platform::Hooks;
using platform::PlayerPrefs;

class Boosts : public BoardFixture {
protected:
    // Loads a rewarded ad, presses the button, and lets the ad play to its end.
    void watchFor(const std::string& buttonPath) {
        board().rewardedAd->reportLoaded();
        h.frame();
        press(buttonPath);
        h.frames(3);
    }
};

TEST_F(Boosts, ExtraBowlRearrangesTheGridWhereTheBoardSaysSoOnlyOnce) {
    struct Case {
        const char* scene;
        int columns;
        float spacingX;  // < 0: unchanged
    };
    for (const Case& c : {Case{"Level10", 6, 57}, Case{"Level11", -1, -1}, Case{"Level5", 3, 90}}) {
        Board& b = open(c.scene, c.scene == std::string("Level5") ? 3 : 140, 140);
        auto* grid = b.ui.Scrollview->get<platform::GridLayout>();
        const int columns = grid->columnCount();
        const platform::Vec2 spacing = grid->spacing();
        watchFor("Canvas/BottomBar/AddBowl");
        EXPECT_TRUE(slot(0).activeSelf()) << c.scene;
        EXPECT_TRUE(b.snapshot().extraBowlOpen);
        EXPECT_EQ(grid->columnCount(), c.columns < 0 ? columns : c.columns) << c.scene;
        EXPECT_EQ(grid->spacing().x, c.spacingX < 0 ? spacing.x : c.spacingX) << c.scene;
        EXPECT_EQ(grid->spacing().y, spacing.y) << c.scene;
        if (c.scene == std::string("Level5")) {
            EXPECT_EQ(grid->paddingTop(), -100);
        }

        // Badge hidden for good, and the button asks for nothing more: the coin bonus asked
        // for while no video was ready stays the pending reward.
        press("Canvas/BottomBar/AddCoins");
        b.rewardedAd->reportLoaded();
        h.frame();
        EXPECT_FALSE(b.ui.addBowl->gameObject().child(slots::kAddBowlBadge)->activeSelf());
        press("Canvas/BottomBar/AddBowl");
        EXPECT_TRUE(b.snapshot().isAdWatchedCoins);
        EXPECT_FALSE(b.snapshot().isAdWatched);
        EXPECT_FALSE(b.rewardedAd->showing());

        // The extra bowl plays like any other, and its moves are taken back.
        h.settle();
        move(1, 0);
        EXPECT_EQ(b.snapshot().balls[0].size(), 1u) << c.scene;
        press("Canvas/BottomBar/Undo");
        h.settle();
        EXPECT_TRUE(b.snapshot().balls[0].empty());
        EXPECT_EQ(b.snapshot().balls[1].size(), 4u);
    }
}

TEST_F(Boosts, UndoRefillLetsEarlierMovesBeTakenBack) {
    Board& b = open("Level10", 101);
    const int e = b.Rmax + 1, f = b.Rmax + 2;
    move(1, e);
    for (int i = 0; i < 5; ++i) move(i % 2 ? f : e, i % 2 ? e : f);  // back and forth between empty bowls
    ASSERT_EQ(b.snapshot().numUndo, 5);
    for (int i = 0; i < 5; ++i) press("Canvas/BottomBar/Undo");
    h.settle();
    ASSERT_EQ(b.snapshot().undoBudget, 0);
    watchFor("Canvas/BottomBar/Undo");
    EXPECT_EQ(b.snapshot().undoBudget, 5);
    EXPECT_EQ(b.ui.btnUndo->gameObject().child(slots::kUndoCount)->get<platform::Text>()->text, "5");
    EXPECT_FALSE(b.ui.btnUndo->gameObject().child(slots::kUndoAdMark)->activeSelf());
    press("Canvas/BottomBar/Undo");  // the first move, recorded before the budget ran out
    h.settle();
    EXPECT_EQ(b.snapshot().numUndo, -1);
    EXPECT_TRUE(b.snapshot().balls[static_cast<size_t>(e)].empty());
    EXPECT_EQ(b.snapshot().balls[1].size(), 4u);
}

// The player reads the undos left on the button's count and "UNDO" under it: found here by
// their names, not by the place the board writes to.
TEST_F(Boosts, TheUndoCountShowsTheUndosLeftAndTheCaptionStaysUndo) {
    open("Level10", 101);
    platform::GameObject& undo = *h.find("Canvas/BottomBar/Undo");
    const auto* count = undo.find("Count")->get<platform::Text>();
    const auto* caption = undo.find("Caption")->get<platform::Text>();
    EXPECT_EQ(undo.child(slots::kUndoCount), undo.find("Count"));
    EXPECT_EQ(count->text, "5");
    EXPECT_EQ(caption->text, "UNDO");
    move(1, board().Rmax + 1);
    press("Canvas/BottomBar/Undo");
    h.settle();
    EXPECT_EQ(count->text, "4");
    EXPECT_EQ(caption->text, "UNDO");
}

TEST_F(Boosts, CoinBonusPaysTwoHundredThenRestsTenSeconds) {
    PlayerPrefs::SetInt("Coins", 50);
    Board& b = open("Level10", 101);
    watchFor("Canvas/BottomBar/AddCoins");
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 250);
    EXPECT_EQ(b.ui.CoinsText->text, "250");
    EXPECT_FALSE(b.ui.addCoins->interactable);
    EXPECT_FALSE(b.ui.addCoins->gameObject().child(slots::kAddCoinsBadge)->activeSelf());
    EXPECT_FALSE(b.ui.addCoins->gameObject().child(slots::kAddCoinsShine)->activeSelf());

    h.runFor(9.5f);
    EXPECT_FALSE(b.ui.addCoins->interactable) << "still resting";
    h.runFor(0.6f);
    EXPECT_TRUE(b.ui.addCoins->interactable);
    EXPECT_TRUE(b.ui.addCoins->gameObject().child(slots::kAddCoinsShine)->activeSelf());
    watchFor("Canvas/BottomBar/AddCoins");
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 450);
}

TEST_F(Boosts, GiftRewardPaysTenfoldOnAdvance) {
    PlayerPrefs::SetFloat("score", 0.8f);
    Board& b = open("Level10", 106, 106);
    finishWithCounterAt(0);
    ASSERT_TRUE(b.ui.buttonGift->gameObject().activeInHierarchy());
    watchFor("Canvas/PanelLevelCompleted/Card/buttonGift");
    EXPECT_EQ(b.ui.PanelCoins->text, "350");
    EXPECT_FALSE(b.ui.buttonGift->gameObject().activeSelf());
    press("Canvas/PanelLevelCompleted/Card/NextButton");
    h.frame();
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 350);
}

// Real networks repeat the reward callback and deliver it late; one shown video pays once,
// and nothing once the board is on its way out. Here a shown video stays on screen until the
// case says how it ends, one letter an event: e earned, c closed, f a frame, w long enough for
// a closed held back for its reward to go out, n the next-level button, r the card's retry
// button.
struct LateRewardCase {
    const char* name;
    const char* button;  // the reward asked for
    bool videoReady;     // a video loaded when it is asked for
    const char* events;
    int coins;            // in the wallet once the next board has started
    const char* logLine;  // what the board says of each reward it refused
    int refused;          // how many it refused
};

void PrintTo(const LateRewardCase& c, std::ostream* os) { *os << c.name; }

class LateRewards : public Boosts, public ::testing::WithParamInterface<LateRewardCase> {};

constexpr const char* kCoinsButton = "Canvas/BottomBar/AddCoins";
constexpr const char* kGiftButton = "Canvas/PanelLevelCompleted/Card/buttonGift";
constexpr const char* kNextButton = "Canvas/PanelLevelCompleted/Card/NextButton";

TEST_P(LateRewards, OneShownVideoPaysOnceAndNothingAfterTheBoardMovesOn) {
    const LateRewardCase& c = GetParam();
    platform::ads::network().presentsAds = true;
    platform::ads::setPresenter({[](platform::ads::AdKind, int) {}, nullptr});
    const bool gift = c.button == std::string(kGiftButton);
    PlayerPrefs::SetFloat("score", 0.8f);  // the meter fills at this win: the gift is offered
    Board& b = open("Level10", 106, 106);
    if (gift) {
        finishWithCounterAt(0);  // a reward of 35
        ASSERT_TRUE(b.ui.buttonGift->gameObject().activeInHierarchy());
    }
    if (c.videoReady) {
        b.rewardedAd->reportLoaded();
        h.frame();
    }
    press(c.button);
    bool left = false;
    for (const char* e = c.events; *e; ++e) {
        Board& now = board();
        switch (*e) {
            case 'e': now.rewardedAd->reportEarned(); break;
            case 'c': now.rewardedAd->reportClosed(); break;
            case 'f': h.frame(); break;
            case 'w': h.runFor(static_cast<float>(platform::ads::kHoldClosedSeconds) + 0.1f); break;
            case 'n': press(kNextButton), left = true; break;
            case 'r': press("Canvas/PanelLevelCompleted/Card/RestartButton"), left = true; break;
            default: FAIL() << "no event '" << *e << "'";
        }
    }
    if (gift && !left) press(kNextButton);
    h.frames(3);  // what is still queued arrives, the next board starts and pays what is owed
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), c.coins);
    EXPECT_EQ(Game::Instance->Coins, c.coins);
    EXPECT_EQ(PlayerPrefs::GetInt("rewardPending", 0), 0) << "nothing is left owed";
    EXPECT_EQ(logCount(c.logLine), c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, LateRewards,
    ::testing::Values(
        LateRewardCase{"CoinBonusEarnedThreeTimes", kCoinsButton, true, "eeef", 200, kRewardNotOwedLog, 2},
        LateRewardCase{"CoinBonusEarnedInThreeFrames", kCoinsButton, true, "efefef", 200, kRewardNotOwedLog, 2},
        LateRewardCase{"CoinBonusEarnedOnTheNextVideo", kCoinsButton, true, "ecfef", 200, kRewardNotOwedLog, 1},
        LateRewardCase{"SkippedVideoThenEarnedOnTheNext", kCoinsButton, true, "cwef", 0, kRewardNotOwedLog, 1},
        LateRewardCase{"EarnedWithNoVideoShown", kCoinsButton, false, "ef", 0, kRewardNotOwedLog, 1},
        LateRewardCase{"GiftEarnedTwice", kGiftButton, true, "eef", 350, kRewardNotOwedLog, 1},
        LateRewardCase{"GiftEarnedAfterNext", kGiftButton, true, "ne", 35, kRewardAfterLeavingLog, 1},
        LateRewardCase{"GiftEarnedAfterRetry", kGiftButton, true, "re", 35, kRewardAfterLeavingLog, 1},
        LateRewardCase{"NextPressedTwice", kGiftButton, true, "efnn", 350, kRewardPaidLog, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// The level's reward, once paid, is not owed anew by a gift granted after it.
TEST_F(Boosts, AGiftGrantedAfterTheRewardWasPaidOwesNothingNew) {
    PlayerPrefs::SetFloat("score", 0.8f);
    Board& b = open("Level10", 106, 106);
    finishWithCounterAt(0);
    h.settle();
    press(kGiftButton);  // no video ready: the gift is only the pending reward
    ASSERT_TRUE(b.snapshot().isAdWatchedGift);
    press(kNextButton);
    ASSERT_EQ(PlayerPrefs::GetInt("Coins", 0), 35);
    b.AdClose();  // what a reward that reached the board now would grant
    EXPECT_EQ(b.snapshot().reward, 35);  // the reward stays as paid, not tenfold
    EXPECT_EQ(logCount(kRewardPaidLog), 1);
    h.frames(2);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 35);
}

// Once won, the board stays as the card shows it: taps on bowls and undo move nothing, and
// Next pays the reward the card showed.
TEST_F(Boosts, TapsAndUndoAfterTheWinChangeNothingThatIsPaid) {
    for (const char* scene : {"Level10", "Level5"}) {
        SCOPED_TRACE(scene);
        PlayerPrefs::SetInt("Coins", 0);
        if (Game::Instance) Game::Instance->Coins = 0;
        Board& b = open(scene, scene == std::string("Level5") ? 3 : 140, 140);
        // One board is won with its undo budget spent, the other with it whole.
        const bool spent = scene == std::string("Level10");
        if (spent) spendUndoBudget();
        solveByTaps();
        ASSERT_TRUE(b.snapshot().completed);
        h.settle();
        const std::string shown = b.ui.PanelCoins->text;
        const Bowls won = tags();
        platform::Log::clear();
        for (int bowl = 1; bowl <= b.Rmax + 1; ++bowl) {
            tap(bowl);
            tap(bowl % (b.Rmax + 1) + 1);
        }
        press("Canvas/BottomBar/Undo");
        press("Canvas/BottomBar/Undo");  // with the budget spent, not even a video is asked for
        h.settle();
        EXPECT_EQ(b.snapshot().undoBudget, spent ? 0 : tuning::kUndoBudget);
        EXPECT_EQ(tags(), won);
        EXPECT_FALSE(b.snapshot().lifted.has_value());
        EXPECT_EQ(b.ui.PanelCoins->text, shown);
        EXPECT_EQ(logCount(kWonTapLog), 2 * (b.Rmax + 1));
        EXPECT_EQ(logCount(kWonUndoLog), 2);
        EXPECT_FALSE(b.snapshot().isAdWatchedUndo);
        press(kNextButton);
        h.frames(2);
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), std::stoi(shown));
    }
}

TEST_F(Boosts, SwitchesRememberThemselvesAndSilenceTheBoard) {
    Board& b = open("Level10", 101);
    auto& sound = button("Canvas/TopBar/Sound");
    auto& vibrate = button("Canvas/TopBar/Vibrate");
    h.press(sound);
    EXPECT_EQ(PlayerPrefs::GetInt("IsSound", -1), 0);
    EXPECT_TRUE(sound.child(slots::kSwitchOffMark)->activeSelf());
    h.press(vibrate);
    EXPECT_EQ(PlayerPrefs::GetInt("IsVibrate", -1), 0);

    Hooks::clearRecorded();
    finishWithCounterAt(0);  // taps and sorted bowls, all silent
    EXPECT_TRUE(b.snapshot().completed);
    EXPECT_EQ(Hooks::count(platform::HookKind::Sound), 0);
    EXPECT_EQ(Hooks::count(platform::HookKind::Vibrate), 0);

    // The next scene shows the switches off; pressing again turns them on.
    press("Canvas/BottomBar/Restart");
    h.frames(2);
    EXPECT_TRUE(button("Canvas/TopBar/Sound").child(slots::kSwitchOffMark)->activeSelf());
    h.press(button("Canvas/TopBar/Sound"));
    EXPECT_EQ(PlayerPrefs::GetInt("IsSound", -1), 1);
    EXPECT_FALSE(button("Canvas/TopBar/Sound").child(slots::kSwitchOffMark)->activeSelf());
    Hooks::clearRecorded();
    tap(1);
    EXPECT_EQ(Hooks::count(platform::HookKind::Sound), 1) << "click sound back on";

    // A value the game never writes counts as off.
    PlayerPrefs::SetInt("IsSound", 2);
    Hooks::clearRecorded();
    tap(1);
    EXPECT_EQ(Hooks::count(platform::HookKind::Sound), 0);
}

TEST_F(Boosts, BallSkinChangeReskinsEveryBallInItsColourOnTheNextFrame) {
    for (const char* scene : {"Level10", "Level14"}) {
        Board& b = open(scene, 300);
        move(1, b.Rmax + 1);
        PlayerPrefs::SetString("strBall", "S");
        for (auto& list : b.ballLists())
            for (auto* ball : list) EXPECT_EQ(ball->get<platform::Image>()->sprite->name, "A_" + ball->tag);
        h.frame();
        bool twoDigits = false;
        for (auto& list : b.ballLists())
            for (auto* ball : list) {
                EXPECT_EQ(ball->get<platform::Image>()->sprite->name, "S_" + ball->tag) << scene;
                twoDigits |= ball->tag.size() == 2;
            }
        if (b.profile().colourRule == ColourRule::Prefix) {
            EXPECT_TRUE(twoDigits) << "the prefix rule is exercised by colours 10 and up";
            EXPECT_EQ(b.snapshot().ballSheet, "S");
        }
        PlayerPrefs::SetString("strBall", "A");
    }
}

TEST_F(Boosts, BowlSkinAndBackgroundAtSceneStartWithFallbacksForUnknownNames) {
    PlayerPrefs::SetInt("idBowl", 5);
    PlayerPrefs::SetString("isTheme", "Back4");
    Board& b = open("Level10", 101);
    for (int k = 0; k < b.nBow; ++k)
        EXPECT_EQ(b.ui.Scrollview->child(k)->child(1)->get<platform::Image>()->sprite->name, "bowl5");
    EXPECT_EQ(b.ui.backGroung->sprite->name, "Back4");

    PlayerPrefs::SetInt("idBowl", 99);
    PlayerPrefs::SetString("isTheme", "Nowhere");
    PlayerPrefs::SetString("strBall", "Z");
    Board& again = open("Level10", 101);
    EXPECT_EQ(again.ui.Scrollview->child(0)->child(1)->get<platform::Image>()->sprite->name, "bowl3");
    EXPECT_EQ(again.ui.backGroung->sprite->name, "Back1");
    EXPECT_EQ(again.ballLists()[1][0]->get<platform::Image>()->sprite->name, "A_" + again.ballLists()[1][0]->tag);
    h.frames(3);
    EXPECT_EQ(logCount("Bowl skin 99 is not in the game; the bowls wear bowl3"), 1);
    EXPECT_EQ(logCount("Background \"Nowhere\" is not in the game; showing Back1"), 1);
    EXPECT_EQ(logCount("Ball sheet \"Z\" is missing or too short; the balls wear \"A\""), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("idBowl", 0), 99) << "what the player chose is not rewritten";
}

}  // namespace
}  // namespace bowlful::testing
