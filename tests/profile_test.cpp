// Level routing, the coin wallet, and which early levels can be won without the extra bowl.

#include <gtest/gtest.h>

#include "board_fixture.h"
#include "profile/LevelRouting.h"

namespace bowlful::testing {
namespace {

// Most cases sit on both sides of a band's border: 130 plays on Level10 and 131 on Level11. A
// multiple of eight drops to a smaller board, so 101 gives Level10 but 104 gives Level9. Zero
// counts as such a multiple and gets Level13, while -8 does not and gets Level14 like -3.
TEST(LevelRouting, BandsAndEveryEighthLevelOnTheSmallerBoard) {
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "Level1"},    {2, "Level2"},    {3, "Level5"},    {4, "Level5"},    {5, "Level6"},
        {6, "Level6"},    {7, "Level7"},    {8, "Level6"},    {12, "Level7"},   {13, "Level8"},
        {16, "Level7"},   {40, "Level7"},   {41, "Level9"},   {96, "Level8"},   {100, "Level9"},
        {101, "Level10"}, {104, "Level9"},  {130, "Level10"}, {131, "Level11"}, {136, "Level10"},
        {160, "Level10"}, {161, "Level12"}, {168, "Level11"}, {200, "Level11"}, {201, "Level13"},
        {248, "Level12"}, {250, "Level13"}, {251, "Level14"}, {256, "Level13"}, {1000, "Level13"},
        {1001, "Level14"}, {0, "Level13"},  {-8, "Level14"},  {-3, "Level14"}};
    for (auto [n, scene] : cases) EXPECT_EQ(sceneForLevel(n), scene) << "level " << n;
    EXPECT_TRUE(isMultipleof5(0));
    EXPECT_FALSE(isMultipleof5(-8));
    EXPECT_TRUE(Board::isMultipleof2(0));
    EXPECT_FALSE(Board::isMultipleof2(-5));
    EXPECT_TRUE(Board::isMultipleof2(10));
}

class Wallet : public BoardFixture {};

TEST_F(Wallet, ArithmeticAndEveryChangeStored) {
    // The balance has to be in the store before the board opens, because the wallet reads it once
    // on waking.
    platform::PlayerPrefs::SetInt("Coins", 50);
    open("Level7", 7);
    Game& g = *Game::Instance;
    EXPECT_EQ(g.Coins, 50) << "filled from the store when the first wallet wakes";
    // SetCoins adds to the balance instead of replacing it: 50 and 200 make 250.
    g.SetCoins(200);
    EXPECT_EQ(g.Coins, 250);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Coins", 0), 250);
    g.UseCoins(250);
    EXPECT_EQ(g.Coins, 0);
    // The fallback of -1 tells a stored zero from a missing key.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Coins", -1), 0);
    g.SetCoins(10);
    EXPECT_TRUE(g.HasEnoughCoins(10));
    EXPECT_FALSE(g.HasEnoughCoins(11));
}

TEST_F(Wallet, ARewardPaidBeforeAnyShopStartsAddsToTheStoredBalance) {
    platform::PlayerPrefs::SetInt("Coins", 1000);
    Board& b = open("Level7", 7);
    finishWithCounterAt(0);
    ASSERT_TRUE(b.snapshot().completed);
    b.NextLevel();
    // The reward is 35 on top of the stored 1000. A wallet that started from zero would have
    // written 35 here.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Coins", 0), 1035);
}

// Every level played on the small boards (1 to 6, and 8) can be won without the extra bowl.
TEST_F(Wallet, EarlyLevelsAreWinnableWithoutTheExtraBowl) {
    for (int level : {1, 2, 3, 4, 5, 6, 8}) {
        // The scene comes from the routing, as level 3 is played on Level5 and not on a scene of
        // its own number.
        open(sceneForLevel(level), level, level);
        EXPECT_EQ(board().snapshot().levelCurrent, level);
        EXPECT_EQ(solve(board().position()).outcome, SolveOutcome::Solved) << "level " << level;
    }
}

}  // namespace
}  // namespace bowlful::testing
