// The game keys (Esc, Ctrl+Z, Backspace, R, H) played through the runner's `key` command,
// which presses the same buttons the window's keys press.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/effects.h"
#include "app/keys.h"
#include "app/runner.h"
#include "board/Board.h"
#include "board/Solver.h"
#include "platform/harness.h"
#include "scenes/BoardScene.h"

namespace {

using namespace bowlful;

struct Keys : ::testing::Test {
    platform::Harness h;
    void SetUp() override { registerGameScenes(h.engine()); }

    // The runner's output; a failing line fails the test.
    std::string run(const std::string& script) {
        std::ostringstream out, err;
        app::Runner runner(h, out, err);
        runner.setEntryScene(kEntryScene);
        std::istringstream in(script);
        EXPECT_EQ(runner.run(in, "script"), 0) << err.str();
        return out.str();
    }
    bool shown(const std::string& path) {
        platform::GameObject* o = h.find(path);
        return o && o->activeInHierarchy();
    }
    Board& board() { return *activeBoard(h.scene()); }
    // The first move of a way to sort the board, pressed on its bowls.
    void makeAMove() {
        const SolveResult solution = solve(board().position());
        ASSERT_FALSE(solution.moves.empty());
        for (int bowl : {solution.moves.front().from, solution.moves.front().to})
            ASSERT_TRUE(h.press(*board().Scrollview->find("Bowl" + std::to_string(bowl))));
        h.settle();
    }
};

TEST_F(Keys, EscapeClosesThePanelOnTopAndNothingElse) {
    struct Case {
        const char* opener;
        const char* panel;
    };
    for (const Case& c : {Case{"Canvas/TopBar/Shop", "Canvas/PanelShop"}, Case{"Canvas/TopBar/Levels", "Canvas/PanelLevels"},
                          Case{"Canvas/TopBar/Balls", "Canvas/PanelBalls"},
                          Case{"Canvas/TopBar/Settings", "Canvas/PanelSettings"}}) {
        SCOPED_TRACE(c.panel);
        run(std::string("load Level10\nclick ") + c.opener + "\nframes 2\n");
        ASSERT_TRUE(shown(c.panel));
        EXPECT_EQ(run("key escape\n"), "");
        EXPECT_FALSE(shown(c.panel));
        EXPECT_EQ(run("key Esc\n"), "key Esc: ignored, no panel is open\n");
    }
    // A draw's card over the shop: Esc shows the drawn skin while the card still spins, then
    // claims it (the card's only way out), then closes the shop.
    run("set Coins int 1000\nload Level10\nclick Canvas/TopBar/Shop\nframes 2\nclick Canvas/PanelShop/Card/Panel1/ShopBall/Draw\nframes 2\n");
    const std::string drawPanel = "Canvas/PanelShop/Card/Panel1/ShopBall/DrawPanel";
    ASSERT_TRUE(shown(drawPanel));
    run("key escape\n");
    EXPECT_TRUE(shown(drawPanel)) << "the spin skipped to its end, the skin not yet claimed";
    run("key escape\n");
    EXPECT_FALSE(shown(drawPanel));
    EXPECT_TRUE(shown("Canvas/PanelShop"));
    run("key escape\n");
    EXPECT_FALSE(shown("Canvas/PanelShop"));
    // The completion card stays until the player chooses.
    run("load Level1\nplay-solution\nwait 3\n");
    ASSERT_TRUE(shown("Canvas/PanelLevelCompleted"));
    EXPECT_NE(run("key escape\n").find("ignored"), std::string::npos);
    EXPECT_TRUE(shown("Canvas/PanelLevelCompleted"));
}

TEST_F(Keys, UndoKeysTakeAMoveBackOnlyWhileTheBoardIsOnTop) {
    for (const char* key : {"ctrl+z", "BackSpace"}) {
        SCOPED_TRACE(key);
        run("load Level10\nsettle\n");
        makeAMove();
        ASSERT_EQ(board().state().history.size(), 1u);
        EXPECT_EQ(run(std::string("key ") + key + "\n"), "");
        EXPECT_EQ(board().state().history.size(), 0u);
        makeAMove();
        EXPECT_EQ(run(std::string("click Canvas/TopBar/Shop\nframes 1\nkey ") + key + "\n"),
                  std::string("key ") + key + ": ignored, a panel is open\n");
        EXPECT_EQ(board().state().history.size(), 1u) << "the shop covers the board";
    }
}

TEST_F(Keys, RRetriesTheLevelFromTheBoardOrTheCompletionCard) {
    run("set levelCurrent int 40\nset level int 40\nload Level10\nsettle\n");
    makeAMove();
    run("key r\nkey r\nframes 2\n");
    EXPECT_TRUE(board().state().history.empty()) << "the level was dealt again";
    EXPECT_EQ(board().snapshot().levelCurrent, 40);

    run("play-solution\nwait 3\n");
    ASSERT_TRUE(board().snapshot().completed);
    run("key R\nframes 2\n");
    EXPECT_FALSE(board().snapshot().completed);
    EXPECT_EQ(board().snapshot().levelCurrent, 41) << "completing stored the next level; the card's retry plays it";
}

// R throws moves away, so once the player has moved it asks first; a second R while the
// question shows restarts. With no move on the board, and by the RETRY button, it restarts at once.
TEST_F(Keys, RAfterAMoveAsksOnceAndASecondRWhileTheQuestionShowsRestarts) {
    const std::string asks = "key r: asks first: Press R again to restart\n";
    const std::string soon = std::to_string(app::Effects::kNoticeSeconds * 0.8);
    const std::string late = std::to_string(app::Effects::kNoticeSeconds * 1.2);
    run("set levelCurrent int 40\nset level int 40\nload Level10\nsettle\n");
    auto restarted = [&] { return board().state().history.empty(); };

    // A ball lifted, no move made: nothing to lose, R deals again at once (the lift is gone).
    EXPECT_EQ(run("tap Bowl1\nexpect upBall true\nkey r\nframes 2\n"), "");
    EXPECT_FALSE(board().snapshot().lifted);

    makeAMove();
    run("dump\n");  // takes the hooks so far
    EXPECT_EQ(run("key r\n"), asks);
    const std::string hooks = run("frames 2\ndump\n");
    EXPECT_NE(hooks.find("{\"kind\":\"notice\",\"detail\":\"Press R again to restart\"}"), std::string::npos) << hooks;
    EXPECT_FALSE(restarted()) << "the first R only asks";
    EXPECT_EQ(run("wait " + soon + "\nkey r\nframes 2\n"), "");
    EXPECT_TRUE(restarted()) << "the second R while the question shows restarts";

    // The question goes with its notice: an R after it asks again.
    makeAMove();
    EXPECT_EQ(run("key r\nwait " + late + "\nkey r\nframes 2\n"), asks + asks);
    EXPECT_FALSE(restarted());
    EXPECT_EQ(run("key R\nframes 2\n"), "");
    EXPECT_TRUE(restarted());

    // The RETRY button asks nothing, even while the key's question shows; and the board it
    // deals asks anew: an R soon after is a first one.
    makeAMove();
    EXPECT_EQ(run("key r\nclick Canvas/BottomBar/Restart\nframes 2\n"), asks);
    EXPECT_TRUE(restarted());
    makeAMove();
    EXPECT_EQ(run("key r\nframes 2\n"), asks);
    EXPECT_FALSE(restarted());
}

TEST_F(Keys, HintAndUnknownKeys) {
    // Level 1's hints are free: H marks the bowl to lift from, as the hint button does.
    run("load Level1\nsettle\nframes 30\n");
    ASSERT_FALSE(shown("Canvas/HintFrom"));
    EXPECT_EQ(run("key h\nframes 30\n"), "");
    EXPECT_TRUE(shown("Canvas/HintFrom"));
    EXPECT_NE(run("click Canvas/TopBar/Shop\nframes 1\nkey h\n").find("ignored, a panel is open"), std::string::npos);
    std::ostringstream out, err;
    app::Runner runner(h, out, err);
    std::istringstream in("key F12\n");
    EXPECT_NE(runner.run(in, "script"), 0);
    EXPECT_NE(err.str().find("no game key \"F12\""), std::string::npos) << err.str();
}

}  // namespace
