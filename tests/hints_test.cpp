// The hint, the lost-position notice and par, played on real boards.

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "board/Rules.h"
#include "board/Solver.h"
#include "board/Tuning.h"
#include "board_fixture.h"
#include "profile/LevelRouting.h"

namespace bowlful::testing {
namespace {

using platform::PlayerPrefs;

class Hints : public BoardFixture {
protected:
    // Presses the hint and lets the board think until it shows one; returns it.
    std::optional<rules::Move> pressHint() {
        press("Canvas/BottomBar/Hint");
        for (int i = 0; i < 600 && !board().shownHint(); ++i) h.frame();
        return board().shownHint();
    }
    bool shown(const std::string& path) {
        platform::GameObject* o = h.find(path);
        return o && o->activeInHierarchy();
    }
};

TEST_F(Hints, FollowingTheHintWinsLevelFourteenInExactlyParMoves) {
    PlayerPrefs::SetInt("Coins", 10000);
    Board& b = open("Level14", 263);
    int moves = 0;
    while (!b.snapshot().completed && moves < 200) {
        const auto hint = pressHint();
        ASSERT_TRUE(hint) << "no hint after " << moves << " moves";
        EXPECT_TRUE(shown("Canvas/HintFrom") && shown("Canvas/HintTo"));
        EXPECT_FALSE(b.analysis().deadEnd());
        move(hint->from, hint->to);
        EXPECT_FALSE(shown("Canvas/HintFrom")) << "the markers go with the player's tap";
        ++moves;
    }
    ASSERT_TRUE(b.snapshot().completed);
    ASSERT_GT(b.analysis().par(), 0);
    EXPECT_EQ(moves, b.analysis().par());
    EXPECT_EQ(b.ParText->text, "Moves " + std::to_string(moves) + " \u00b7 Best " + std::to_string(moves));
    EXPECT_EQ(b.snapshot().moves, moves <= 50 ? 35 : 25) << "a hint is not a move";
    EXPECT_EQ(Game::Instance->Coins, 10000 - tuning::kHintPrice * moves);
}

TEST_F(Hints, HintsCostCoinsFromLevelSixAndNeedEnoughOfThem) {
    struct Case {
        int level;
        int coins;
        bool shows;
        int after;
    };
    for (const Case& c : {Case{3, 0, true, 0}, Case{5, 0, true, 0}, Case{6, 30, true, 5}, Case{101, 25, true, 0},
                          Case{101, 24, false, 24}}) {
        SCOPED_TRACE(c.level);
        PlayerPrefs::SetInt("Coins", c.coins);
        open(sceneForLevel(c.level), c.level);
        Game::Instance->Coins = c.coins;
        platform::Hooks::clearRecorded();
        EXPECT_EQ(pressHint().has_value(), c.shows);
        if (c.shows) press("Canvas/BottomBar/Hint");  // a second press while it shows is free
        EXPECT_EQ(Game::Instance->Coins, c.after);
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), c.after);
        EXPECT_EQ(platform::Hooks::count(platform::HookKind::AnimTrigger), c.shows ? 0 : 1) << "the coin counter's NoCoins";
    }
}

TEST_F(Hints, ALostPositionSaysSoAndAnUndoThatSavesItTakesTheNoticeAway) {
    Board& b = open("Level7", 7);
    // A short way into a lost position, found with the rules.
    std::vector<rules::Move> path;
    {
        struct Node {
            rules::Position p;
            std::vector<rules::Move> path;
        };
        std::deque<Node> queue{{b.position(), {}}};
        while (!queue.empty() && path.empty()) {
            Node n = queue.front();
            queue.pop_front();
            if (n.path.size() >= 6) continue;
            for (const rules::Move& m : rules::legalMoves(n.p)) {
                Node next{rules::apply(n.p, m), n.path};
                next.path.push_back(m);
                if (solve(next.p).outcome == SolveOutcome::Unsolvable) {
                    path = next.path;
                    break;
                }
                queue.push_back(next);
            }
        }
    }
    ASSERT_FALSE(path.empty());
    for (size_t i = 0; i < path.size(); ++i) {
        move(path[i].from, path[i].to);
        h.frames(120);
        EXPECT_EQ(shown("Canvas/DeadEnd"), i + 1 == path.size()) << "after move " << i + 1;
    }
    EXPECT_TRUE(b.analysis().deadEnd());
    EXPECT_TRUE(b.analysis().extraBowlWouldSave());
    EXPECT_NE(b.DeadEndText->text.find("extra bowl would still save it"), std::string::npos) << b.DeadEndText->text;
    EXPECT_FALSE(pressHint()) << "no hint on a lost position";

    press("Canvas/BottomBar/Undo");
    h.settle();
    h.frames(120);
    EXPECT_FALSE(shown("Canvas/DeadEnd"));
    EXPECT_FALSE(b.analysis().deadEnd());
}

}  // namespace
}  // namespace bowlful::testing
