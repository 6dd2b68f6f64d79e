// The four small boards a new player meets first, and the road from a first launch.

#include <map>

#include "board/EarlyBoards.h"
#include "board_fixture.h"
#include "profile/LevelRouting.h"

namespace bowlful::testing {
namespace {

using platform::PlayerPrefs;

// Each test here sets the saved levels, opens a scene and reads where the engine or the board
// ended up; the harness and the board helpers come from BoardFixture.
class EarlyBoards : public BoardFixture {
protected:
    // Opens `scene` with the saved levels and returns the scene the game ends up on.
    std::string landOn(const std::string& scene, int levelCurrent, int level) {
        // Both values are stored before the load, because the opened scene chooses by them whether
        // to stay or send the player on.
        PlayerPrefs::SetInt("levelCurrent", levelCurrent);
        PlayerPrefs::SetInt("level", level);
        h.load(scene);
        // A load requested while a frame runs takes effect only at that frame's end, so the name
        // is read after frames have passed.
        h.frames(2);
        return h.engine().activeSceneName();
    }
};

// Nothing is saved first, so this covers the defaults: level 1, on its own board.
TEST_F(EarlyBoards, FirstLaunchStaysOnLevelOne) {
    h.load(kEntryScene);
    h.frames(2);
    EXPECT_EQ(h.engine().activeSceneName(), "Level1");
    EXPECT_EQ(board().snapshot().levelCurrent, 1);
    EXPECT_EQ(board().levelLabel()->text, "LEVEL 1");
}

TEST_F(EarlyBoards, LevelOneSendsAReturningPlayerToTheBoardOfTheSavedLevel) {
    // Board numbers do not simply rise with the level: 13 lands on Level8, but 16 goes back to
    // Level7. Each key serves as both the current and the highest level.
    const std::map<int, std::string> expected = {{5, "Level6"},   {8, "Level6"},   {9, "Level7"},
                                                 {13, "Level8"},  {16, "Level7"},  {48, "Level8"},
                                                 {100, "Level9"}, {101, "Level10"}, {104, "Level9"},
                                                 {251, "Level14"}, {256, "Level13"}, {2, "Level2"}};
    for (auto& [saved, scene] : expected) {
        EXPECT_EQ(landOn("Level1", saved, saved), scene) << saved;
        EXPECT_EQ(PlayerPrefs::GetInt("levelCurrent", 0), saved) << "the saved level is left alone";
        EXPECT_EQ(board().snapshot().levelCurrent, saved);
    }
}

TEST_F(EarlyBoards, TheOtherEarlyBoardsSendABeginnerBack) {
    struct Case {
        const char* scene;
        int levelCurrent, level;
        const char* lands;
    };
    // The highest level matters as well as the current one: Level5 with current 1 stays at highest
    // 3 but goes to Level1 at highest 4.
    for (const Case& c : {Case{"Level2", 1, 1, "Level1"}, Case{"Level2", 1, 2, "Level2"}, Case{"Level2", 2, 2, "Level2"},
                          Case{"Level5", 1, 3, "Level5"}, Case{"Level5", 2, 4, "Level2"}, Case{"Level5", 1, 4, "Level1"},
                          Case{"Level5", 3, 4, "Level5"}, Case{"Level6", 1, 5, "Level6"}, Case{"Level6", 1, 4, "Level1"},
                          Case{"Level6", 2, 4, "Level2"}, Case{"Level6", 5, 5, "Level6"}})
        EXPECT_EQ(landOn(c.scene, c.levelCurrent, c.level), c.lands)
            << c.scene << " saved " << c.levelCurrent << " highest " << c.level;
}

TEST_F(EarlyBoards, LevelTwoDealsFourThreeAndOne) {
    for (int levelNumber : {2, 7, 33}) {
        Board& b = open("Level2", levelNumber, 2);
        // The cast is unchecked, so the scene opened must be one whose board is a vessel2.
        auto& v = static_cast<vessel2&>(b);
        EXPECT_EQ(v.Ball1.size(), 4u);
        EXPECT_EQ(v.Ball2.size(), 3u);
        EXPECT_EQ(v.Ball3.size(), 1u);
        EXPECT_TRUE(v.BallAd.empty());
        std::map<std::string, int> perColour;
        for (auto& list : b.ballLists())
            for (auto* ball : list) ++perColour[ball->tag];
        // The eight balls (4 + 3 + 1) split into two colours of four, whichever level number is
        // played.
        EXPECT_EQ(perColour, (std::map<std::string, int>{{"0", 4}, {"1", 4}})) << levelNumber;
    }
}

TEST_F(EarlyBoards, AfterTheExtraBowlOnLevelOneBallsStandAtTheirSlotsNewPlaces) {
    Board& b = open("Level1", 1);
    auto& v = static_cast<vessel1&>(b);
    std::vector<float> before;
    // Children 0 to 2 hold bowls 1 to 3. The extra bowl joins as child 3, so these indices still
    // match afterwards.
    for (int k = 0; k < 3; ++k) before.push_back(b.ui.Scrollview->child(k)->position().x);
    b.rewardedAd->reportLoaded();
    h.frame();
    press("Canvas/BottomBar/AddBowl");
    h.frames(3);
    EXPECT_TRUE(slot(0).activeSelf());
    EXPECT_EQ(b.ui.Scrollview->get<platform::GridLayout>()->columnCount(), 4);
    EXPECT_EQ(b.ui.Scrollview->child(3)->name(), "Bowl0");
    // Positions are compared only after motion ends; a ball left at its slot's old x would then
    // fail.
    h.settle();
    EXPECT_FALSE(v.isChangeBow);
    for (int k = 0; k < 3; ++k) {
        const float x = b.ui.Scrollview->child(k)->position().x;
        EXPECT_NE(x, before[static_cast<size_t>(k)]) << "slot " << k << " moved";
        for (auto* ball : v.listOf(k + 1)) EXPECT_NEAR(ball->position().x, x, 0.5f) << "bowl " << k + 1;
    }
    // Balls still stand in their bowls, and the board plays on.
    EXPECT_EQ(v.Ball1.size(), 4u);
    move(1, 3);
    EXPECT_EQ(v.Ball3.size(), 1u);
}

TEST_F(EarlyBoards, LevelOnePaysItsOwnTiers) {
    // The finishing move adds one to the counter, so the pairs test the tier edges: 7 moves pay
    // 30, 8 and 10 pay 20, 11 pay 10.
    for (auto [before, reward] : std::vector<std::pair<float, float>>{{6, 30}, {7, 20}, {9, 20}, {10, 10}}) {
        Board& b = open("Level1", 1);
        finishWithCounterAt(before);
        ASSERT_TRUE(b.snapshot().completed);
        // The reward is a field of its own; the counter keeps the attempts that earned it.
        EXPECT_EQ(b.snapshot().reward, reward) << before + 1 << " moves";
        EXPECT_EQ(b.snapshot().moves, before + 1);
    }
}

// From a first launch, every level from 1 to 9 is played and won on the board it belongs to.
TEST_F(EarlyBoards, AFirstLaunchPlaysThroughLevelsOneToNine) {
    h.load(kEntryScene);
    h.frames(2);
    for (int level = 1; level <= 9; ++level) {
        h.settle();
        // Asserted rather than expected, since each level starts from the state the previous win
        // left.
        ASSERT_EQ(h.engine().activeSceneName(), sceneForLevel(level)) << "level " << level;
        ASSERT_EQ(board().snapshot().levelCurrent, level);
        solveByTaps();
        ASSERT_TRUE(board().snapshot().completed) << "level " << level;
        press("Canvas/PanelLevelCompleted/Card/NextButton");
        h.frames(2);
    }
    // Winning level 9 opens the next, so the stored level is one past the last played.
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 10);
    EXPECT_EQ(h.engine().activeSceneName(), sceneForLevel(10));
    // This means 90 coins or more: nine wins at 10 or more each on average.
    EXPECT_GT(PlayerPrefs::GetInt("Coins", 0), 9 * 10 - 1);
}

}  // namespace
}  // namespace bowlful::testing
