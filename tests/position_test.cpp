// The board's position as a value: put into a position from its text form, it reads back the
// same, its balls lie as the text says, bad text is refused, and the rules that depend on the
// position (which bowls must be sorted, par) are checked from chosen positions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"

namespace bowlful::testing {
namespace {

struct Case {
    const char* scene;
    int levelCurrent;  // one the scene's entry check keeps on this board
    int level;
    const char* position;
};

// Each board scene with the colours of its level: a mixed position, and one with the extra
// bowl open and a ball lifted.
const std::vector<Case> kRoundTrips = {
    {"Level1", 1, 1, "- / 0 1 0 1 / 1 0 1 0 / -"},
    {"Level1", 1, 1, "+1 / 0 1 0 1^ / 1 0 0 / -"},
    {"Level2", 2, 2, "- / 0 0 1 1 / 1 1 / 0 0"},
    {"Level2", 2, 2, "+- / 1 / 0 0 0 0^ / 1 1 1"},
    {"Level5", 3, 3, "- / 0 1 2 0 / 1 2 0 1 / 2 0 1 2 / - / -"},
    {"Level5", 3, 3, "+2 2 / 0 0 0 0 / 1 1 1 1^ / 2 / - / 2"},
    {"Level6", 5, 5, "- / 0 1 2 3 / 3 2 1 0 / 0 1 2 3 / 3 2 1 0 / - / -"},
    {"Level6", 5, 5, "+3 / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3^ / - / -"},
    {"Level7", 30, 30, "- / 0 1 2 3 / 4 0 1 2 / 3 4 0 1 / 2 3 4 0 / 1 2 3 4 / - / -"},
    {"Level7", 30, 30, "+4^ / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 / - / -"},
    {"Level8", 30, 30, "- / 5 4 3 2 / 1 0 5 4 / 3 2 1 0 / 5 4 3 2 / 1 0 5 4 / 3 2 1 0 / - / -"},
    {"Level9", 30, 30, "- / 0 1 2 3 / 4 5 6 0 / 1 2 3 4 / 5 6 0 1 / 2 3 4 5 / 6 0 1 2 / 3 4 5 6^ / - / -"},
    {"Level10", 30, 30, "- / 0 1 2 3 / 4 5 6 7 / 0 1 2 3 / 4 5 6 7 / 0 1 2 3 / 4 5 6 7 / 0 1 2 3 / 4 5 6 7 / - / -"},
    {"Level10", 30, 30,
     "+7 / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / - / 7 7^ / 7"},
    {"Level11", 30, 30,
     "- / 0 1 2 3 / 4 5 6 7 / 8 0 1 2 / 3 4 5 6 / 7 8 0 1 / 2 3 4 5 / 6 7 8 0 / 1 2 3 4 / 5 6 7 8 / - / -"},
    {"Level12", 30, 30,
     "- / 0 1 2 3 / 4 5 6 7 / 8 9 0 1 / 2 3 4 5 / 6 7 8 9 / 0 1 2 3 / 4 5 6 7 / 8 9 0 1 / 2 3 4 5 / 6 7 8 9^ / - / -"},
    {"Level13", 30, 30,
     "- / 0 1 2 3 / 4 5 6 7 / 8 9 10 0 / 1 2 3 4 / 5 6 7 8 / 9 10 0 1 / 2 3 4 5 / 6 7 8 9 / 10 0 1 2 / 3 4 5 6 / "
     "7 8 9 10 / - / -"},
    {"Level14", 30, 30,
     "- / 0 1 2 3 / 4 5 6 7 / 8 9 10 11 / 0 1 2 3 / 4 5 6 7 / 8 9 10 11 / 0 1 2 3 / 4 5 6 7 / 8 9 10 11 / "
     "0 1 2 3 / 4 5 6 7 / 8 9 10 11 / - / -"},
    {"Level14", 30, 30,
     "+11 11 / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / 8 8 8 8 / "
     "9 9 9 9 / 10 10 10 10 / 11^ / - / 11"},
};

class PositionTest : public BoardFixture {
protected:
    Board& openCase(const Case& c) {
        Board& b = open(c.scene, c.levelCurrent, c.level);
        b.dealNow();
        return b;
    }
    // The position as the balls lie once they have come to rest, read from their heights.
    std::string onScreen() {
        const Board& b = board();
        return describePosition(b.positionByHeight(), b.snapshot().lifted);
    }
};

TEST_F(PositionTest, ReadsBackAsLoadedOnEveryBoardAndTheBallsLieSo) {
    for (const Case& c : kRoundTrips) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.position);
        Board& b = openCase(c);
        ASSERT_EQ(b.profile().scene, c.scene) << "the entry check sent the board on";
        // A move first, so that loading has a history to clear.
        const rules::Move first = solution().front();
        move(first.from, first.to);
        ASSERT_EQ(b.snapshot().numUndo, 0);

        EXPECT_EQ(b.load(c.position), "");
        const Board::Snapshot s = b.snapshot();
        EXPECT_EQ(s.position, c.position);
        EXPECT_EQ(s.numUndo, -1) << "the history is cleared";
        EXPECT_EQ(s.moves, 0) << "no move is counted yet";
        EXPECT_EQ(s.extraBowlOpen, c.position[0] == '+');
        h.settle();
        EXPECT_EQ(onScreen(), c.position) << "the balls lie as the position says";
        EXPECT_EQ(b.snapshot().position, c.position);
    }
}

TEST_F(PositionTest, TheLiftedBallOfALoadedPositionIsTheOneThatMoves) {
    Board& b = openCase({"Level7", 30, 30, ""});
    ASSERT_EQ(b.load("- / 0 0 0 1^ / 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 0 / -"), "");
    tap(2);  // the lifted 1 lands on the three 1s
    h.settle();
    EXPECT_EQ(b.snapshot().position, "- / 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 0 / -");
    EXPECT_EQ(onScreen(), b.snapshot().position);
    EXPECT_EQ(b.snapshot().numUndo, 0);
    press("Canvas/BottomBar/Undo");
    h.settle();
    EXPECT_EQ(b.snapshot().position, "- / 0 0 0 1 / 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 0 / -")
        << "undo returns the loaded position, with the ball put down";
    EXPECT_EQ(onScreen(), b.snapshot().position);
}

struct Refusal {
    const char* position;
    const char* message;
};

// On "Level10": eleven bowls (0 to 10), colours 0 to 7.
const std::vector<Refusal> kRefusals = {
    {"- / 0 0 0 0", "the position names 2 bowl(s); this board has 11 (bowl 0 to bowl 10), separated by /"},
    {"- / 8 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / 0",
     "bowl 1: colour 8 is out of range; this level's colours are 0 to 7"},
    {"- / 0 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -",
     "bowl 1 holds 5 balls; a bowl holds at most 4"},
    {"- / 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / 1",
     "colour 0 is on 3 ball(s); every colour of this level is on exactly 4"},
    {"- / 0 0 0 0 / 1 1 x 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -",
     "bowl 2: \"x\" is not a colour number, -, + or ^"},
    {"- / 00 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -",
     "bowl 1: \"00\" is not a colour number, -, + or ^"},
    {"- / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 /  / -",
     "bowl 9 is blank; write - for an empty bowl"},
    {"- / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 - / - / -",
     "bowl 8: - marks an empty bowl and stands alone"},
    {"- / 0 0 0 0 / +1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -",
     "bowl 2: + marks the extra bowl open and goes only before bowl 0's balls"},
    {"- / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / ^ / -",
     "bowl 9: ^ lifts a bowl's top ball, and this bowl has none"},
    {"- / 0 0 ^ 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -",
     "bowl 1: ^ goes after the bowl's last ball"},
    {"- / 0 0 0 0^ / 1 1 1 1 / 2 2 2 2^ / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -",
     "only one ball can be lifted; ^ is on bowl 1 and on bowl 3"},
    {"0 / 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -",
     "bowl 0 holds balls, but the extra bowl is closed; open it with a leading + on bowl 0"},
};

TEST_F(PositionTest, BadTextIsRefusedWithWhatIsWrongAndChangesNothing) {
    Board& b = openCase({"Level10", 30, 30, ""});
    const rules::Move first = solution().front();
    move(first.from, first.to);
    tap(first.from);  // a ball in the air too
    const Board::Snapshot before = b.snapshot();
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.position);
        EXPECT_EQ(b.load(r.position), r.message);
        const Board::Snapshot after = b.snapshot();
        EXPECT_EQ(after.position, before.position);
        EXPECT_EQ(after.numUndo, before.numUndo);
        EXPECT_EQ(after.moves, before.moves);
        EXPECT_EQ(after.extraBowlOpen, false);
    }
}

TEST_F(PositionTest, ABoardWithTheExtraBowlOrAWinTakesNoPositionThatDeniesIt) {
    Board& b = openCase({"Level10", 30, 30, ""});
    const std::string sorted =
        "- / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / - / -";
    ASSERT_EQ(b.load("+" + sorted), "");
    EXPECT_EQ(b.load(sorted), "the extra bowl is open on this board; the position must open it too (a leading + on bowl 0)");
    tap(1);
    tap(1);  // the check finds the board sorted
    ASSERT_TRUE(b.snapshot().completed);
    EXPECT_EQ(b.load("+" + sorted), "the level is won; a position can be loaded only while the level is in play");
}

// The large boards from Level10 on: with every other bowl sorted, bowl N is sorted too, so the
// win turns on the bowls before it.
const std::vector<const char*> kLargeBoards = {"Level10", "Level11", "Level12", "Level13", "Level14"};

// Every colour sorted in bowls 1 .. colours, the rest empty, then `change` applied to the
// bowls' texts: a position of `bowls` bowls.
std::string sortedBut(int bowls, int colours, const std::vector<std::pair<int, std::string>>& change) {
    std::vector<std::string> text(static_cast<size_t>(bowls), "-");
    for (int c = 0; c < colours; ++c) {
        const std::string t = std::to_string(c);
        text[static_cast<size_t>(c + 1)] = t + " " + t + " " + t + " " + t;
    }
    for (const auto& [bowl, t] : change) text[static_cast<size_t>(bowl)] = t;
    std::string s;
    for (size_t k = 0; k < text.size(); ++k) s += (k ? " / " : "") + text[k];
    return s;
}

TEST_F(PositionTest, TheBowlBeforeTheLastMustBeSortedForAWin) {
    for (const char* scene : kLargeBoards) {
        SCOPED_TRACE(scene);
        Board& b = openCase({scene, 30, 30, ""});
        const int N = b.profile().N;
        const int colours = b.Rmax;
        ASSERT_EQ(colours, N - 2);
        // The last two colours swap a ball between bowls N-1 and N; every other bowl is sorted.
        const std::string c = std::to_string(colours - 1), d = std::to_string(colours - 2);
        ASSERT_EQ(b.load(sortedBut(N + 1, colours - 2,
                                   {{N - 1, d + " " + d + " " + d + " " + c}, {N, c + " " + c + " " + c + " " + d}})),
                  "");
        tap(1);
        tap(1);  // lifted and put back: the completion check runs
        EXPECT_FALSE(b.snapshot().completed) << "bowl " << N - 1 << " is not sorted: " << b.snapshot().position;
    }
}

TEST_F(PositionTest, BallsLeftInTheExtraBowlKeepTheLevelFromBeingWon) {
    for (const char* scene : kLargeBoards) {
        SCOPED_TRACE(scene);
        Board& b = openCase({scene, 30, 30, ""});
        const int N = b.profile().N;
        const std::string c = std::to_string(b.Rmax - 1);
        // One ball of the last colour in the extra bowl, its other three in bowl N.
        ASSERT_EQ(b.load("+" + sortedBut(N + 1, b.Rmax, {{0, c}, {b.Rmax, "-"}, {N, c + " " + c + " " + c}})), "");
        tap(1);
        tap(1);
        EXPECT_FALSE(b.snapshot().completed) << b.snapshot().position;
        move(0, N);  // the ball joins its colour: now the board is sorted
        EXPECT_TRUE(b.snapshot().completed) << b.snapshot().position;
    }
}

TEST_F(PositionTest, ParIsCountedFromTheLoadedPositionNotFromTheOneOnScreen) {
    Board& b = openCase({"Level7", 30, 30, ""});
    // Bowls 1 and 2 each hold the other's colour on top; both are full, so the way takes an
    // empty bowl and three moves: 1 -> 6, 2 -> 1, 6 -> 2.
    ASSERT_EQ(b.load("- / 0 0 0 1 / 1 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / - / -"), "");
    b.thinkNow();
    EXPECT_EQ(b.snapshot().par, 3);
    move(1, 6);
    b.thinkNow();
    EXPECT_EQ(b.snapshot().par, 3) << "two moves are left, but par is the loaded position's";
    move(2, 1);
    b.thinkNow();
    EXPECT_EQ(b.snapshot().par, 3);
    move(6, 2);
    const Board::Snapshot s = b.snapshot();
    EXPECT_TRUE(s.completed);
    EXPECT_EQ(s.parText, "Moves 3 \u00b7 Fewest 3");
}

TEST_F(PositionTest, ARetryDealsTheLevelAgainWithItsOwnPar) {
    // Opened without the frames that would work the deal's par out (a large board's takes a
    // few).
    platform::PlayerPrefs::SetInt("levelCurrent", 30);
    platform::PlayerPrefs::SetInt("level", 30);
    h.load("Level14");
    h.frame();
    Board& first = board();
    first.dealNow();
    ASSERT_EQ(first.snapshot().par, 0);
    const std::string dealt = first.snapshot().position;
    // Loaded before the deal's par is known: the loaded position's par must not pass for it.
    ASSERT_EQ(first.load("- / 0 0 0 1 / 1 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 5 5 5 5 / 6 6 6 6 / 7 7 7 7 / "
                         "8 8 8 8 / 9 9 9 9 / 10 10 10 10 / 11 11 11 11 / - / -"),
              "");
    first.thinkNow();
    ASSERT_EQ(first.snapshot().par, 3);
    first.ReloadLevel();
    h.frames(2);
    Board& again = board();
    again.thinkNow();
    EXPECT_EQ(again.snapshot().position, dealt);
    const SolveResult fewest = solve(again.position());
    ASSERT_TRUE(fewest.shortest);
    EXPECT_EQ(again.snapshot().par, static_cast<int>(fewest.moves.size())) << "the loaded position's par is not the level's";
}

}  // namespace
}  // namespace bowlful::testing
