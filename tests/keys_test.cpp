// The game keys (Esc, Ctrl+Z, Backspace, R, H, the focus keys, the digits) and a gamepad's
// buttons, played through the runner's `key` and `pad` commands, which press what the window's
// keys and gamepad press.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/effects.h"
#include "app/keys.h"
#include "app/runner.h"
#include "board/Board.h"
#include "core/Solver.h"
#include "platform/focus.h"
#include "platform/harness.h"
#include "platform/motion.h"
#include "scenes/BoardScene.h"
#include "scenes/ButtonWords.h"
#include "scenes/GameKeys.h"
#include "support/runner_fixture.h"

namespace {

using namespace bowlful;

// The game as it opens on start: a line that needs a scene opens the entry scene first.
struct Keys : bowlful::testing::RunnerFixture {
    Keys() { runner.setEntryScene(kEntryScene); }

    bool shown(const std::string& path) {
        platform::GameObject* o = h.find(path);
        return o && o->activeInHierarchy();
    }
    // The path of what has the keys' focus; "" for nothing.
    std::string focus() {
        platform::GameObject* o = platform::focused(h.scene());
        return o ? o->path() : "";
    }
    static std::string bowlPath(int bowl) { return "Canvas/Scrollview/Bowl" + std::to_string(bowl); }
    // The first move of a way to sort the board, pressed on its bowls.
    void makeAMove() {
        const SolveResult solution = solve(board().position());
        ASSERT_FALSE(solution.moves.empty());
        for (int bowl : {solution.moves.front().from, solution.moves.front().to})
            ASSERT_TRUE(h.press(*board().ui.Scrollview->find("Bowl" + std::to_string(bowl))));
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
    err.str("");
    EXPECT_NE(exec("key F12\n"), 0);
    EXPECT_NE(err.str().find("no game key \"F12\""), std::string::npos) << err.str();
}

// How a test player on the keys reaches a bowl: a digit, Tab until the ring is on it, or the
// d-pad towards it (rows first). Each then presses it; the pad's ways use its buttons only.
enum class Reach { Digit, Tab, Pad };

struct KeysPlay : Keys, ::testing::WithParamInterface<Reach> {
    std::string pad() { return GetParam() == Reach::Pad ? "pad " : "key "; }
    std::string press() { return GetParam() == Reach::Pad ? "pad a\n" : "key enter\n"; }
    void pressBowl(int bowl) {
        const std::string target = bowlPath(bowl);
        if (GetParam() == Reach::Digit) {
            run("key " + std::to_string(bowl % 10) + "\n");
            return;
        }
        for (int guard = 0; focus() != target; ++guard) {
            ASSERT_LT(guard, 100) << "the ring never reached " << target << "; it is on " << focus();
            if (GetParam() == Reach::Tab) {
                run("key tab\n");
                continue;
            }
            platform::GameObject* from = platform::focused(h.scene());
            const platform::Vec3 to = h.find(target)->position();
            const platform::Vec3 at = from ? from->position() : to;
            const float dx = to.x - at.x, dy = to.y - at.y;
            const char* way = !from ? "up" : std::abs(dy) > 100 ? (dy > 0 ? "up" : "down") : (dx > 0 ? "right" : "left");
            run(pad() + way + "\n");
        }
        run(press());
    }
};

TEST_P(KeysPlay, LevelsOneToThreeAreWonOnTheKeysAlone) {
    run("load Level1\nsettle\n");
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(board().snapshot().levelCurrent, level);
        const SolveResult solution = solve(board().position());
        ASSERT_FALSE(solution.moves.empty());
        for (const auto& move : solution.moves) {
            pressBowl(move.from);
            pressBowl(move.to);
            run("settle\n");
        }
        ASSERT_TRUE(board().snapshot().completed);
        // The card's NEXT: the first press finds it in the middle of the card, the second presses.
        run(press());
        EXPECT_EQ(focus(), "Canvas/PanelLevelCompleted/Card/NextButton");
        run(press() + "frames 2\nsettle\n");
    }
    EXPECT_EQ(board().snapshot().levelCurrent, 4);
    EXPECT_EQ(h.prefs().getInt("levelCurrent", 0), 4);
}

INSTANTIATE_TEST_SUITE_P(Players, KeysPlay, ::testing::Values(Reach::Digit, Reach::Tab, Reach::Pad),
                         [](const ::testing::TestParamInfo<Reach>& p) {
                             return std::string(p.param == Reach::Digit ? "Digits" : p.param == Reach::Tab ? "TabAndEnter" : "Gamepad");
                         });

TEST_F(Keys, DigitsPressTheirBowlsAndTheSameDigitAgainPutsTheBallBack) {
    // Level 101's ten bowls, bowl 10 holding what bowl 8 held.
    run("set levelCurrent int 101\nset level int 101\nload Level10\nsettle\n"
        "position \"- / 5 2 7 3 / 3 0 0 4 / 2 2 4 1 / 0 2 0 6 / 4 5 7 3 / 6 1 1 3 / 6 5 7 6 / - / - / 4 5 1 7\"\n");
    struct Case {
        const char* digit;
        int bowl;
    };
    for (const Case& c : {Case{"1", 1}, Case{"7", 7}, Case{"0", 10}}) {
        SCOPED_TRACE(c.digit);
        const std::string before = board().snapshot().position;
        EXPECT_EQ(run(std::string("key ") + c.digit + "\n"), "");
        EXPECT_EQ(board().snapshot().lifted, std::optional<int>(c.bowl));
        EXPECT_EQ(focus(), bowlPath(c.bowl)) << "the ring goes with the digit";
        EXPECT_EQ(run(std::string("key ") + c.digit + "\nsettle\n"), "");
        EXPECT_FALSE(board().snapshot().lifted);
        EXPECT_EQ(board().snapshot().position, before);
        EXPECT_TRUE(board().state().history.empty()) << "putting the ball back is no move";
    }
    run("set levelCurrent int 1\nset level int 1\nload Level1\nsettle\n");
    EXPECT_EQ(run("key 9\n"), "key 9: ignored, this board has no bowl 9\n");
    EXPECT_EQ(run("click Canvas/TopBar/Shop\nframes 2\nkey 1\n"), "key 1: ignored, a panel is open\n");
    EXPECT_FALSE(board().snapshot().lifted);
}

// The ring moves only among what the panel on top shows: Tab goes round its buttons and comes
// back to the first without leaving it; once it closes, the ring is on the board again.
TEST_F(Keys, TheFocusGoesRoundThePanelOnTopOnly) {
    struct Case {
        const char* opener;
        const char* panel;
    };
    for (const Case& c : {Case{"Canvas/TopBar/Shop", "Canvas/PanelShop/"}, Case{"Canvas/TopBar/Levels", "Canvas/PanelLevels/"},
                          Case{"Canvas/TopBar/Balls", "Canvas/PanelBalls/"}}) {
        SCOPED_TRACE(c.panel);
        run("set Coins int 1000\nload Level10\nsettle\n");
        // Opened on the keys: Tab to its button in the top bar, Enter.
        while (focus() != c.opener) run("key tab\n");
        run("key enter\nframes 30\n");
        run("key tab\n");
        const std::string first = focus();
        ASSERT_EQ(first.rfind(c.panel, 0), 0u) << first;
        std::set<std::string> seen;
        for (run("key tab\n"); focus() != first; run("key tab\n")) {
            EXPECT_EQ(focus().rfind(c.panel, 0), 0u) << focus();
            ASSERT_TRUE(seen.insert(focus()).second) << "Tab came round without reaching the first again";
        }
        EXPECT_FALSE(seen.empty());
        // Closed on the keys, the ring is back on the button that opened it.
        run("key escape\nframes 30\n");
        EXPECT_EQ(focus(), c.opener);
    }
    // The dump shows the focus.
    run("dump\n");
    EXPECT_NE(run("dump\n").find("\"focus\":\"" + focus() + "\""), std::string::npos);
}

// The shop's open tab looks open (its bar under it) and says so to a screen reader, however it
// was pressed: Tab and Enter on the keys, the d-pad and A on a gamepad.
TEST_F(Keys, TheShopsOpenTabShowsItsBarAndSaysItIsSelectedOnTheKeysAndThePad) {
    const std::string tabs = "Canvas/PanelShop/Card/Tab";
    auto expectOpen = [&](int open) {
        for (int k = 1; k <= 3; ++k) {
            const std::string tab = tabs + std::to_string(k);
            EXPECT_EQ(locate(tab + "/Open").shown, k == open) << tab;
            const std::string words = ui::buttonWords(*h.find(tab));
            EXPECT_EQ(words.ends_with(", selected"), k == open) << tab << ": " << words;
        }
    };
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "keys");
        run("load Level10\nsettle\nclick Canvas/TopBar/Shop\nframes 30\n");
        expectOpen(1);  // as the shop opens
        for (int k : {2, 3, 1}) {
            SCOPED_TRACE(k);
            const std::string target = tabs + std::to_string(k);
            for (int guard = 0; focus() != target; ++guard) {
                ASSERT_LT(guard, 40) << "the ring never reached " << target << "; it is on " << focus();
                const platform::GameObject* from = platform::focused(h.scene());
                const float dx = h.find(target)->position().x - (from ? from->position().x : 0);
                run(!pad ? "key tab\n" : !from || from->name().rfind("Tab", 0) != 0 ? "pad up\n" : dx > 0 ? "pad right\n" : "pad left\n");
            }
            run(pad ? "pad a\nframes 1\n" : "key enter\nframes 1\n");
            expectOpen(k);
        }
    }
}

TEST_F(Keys, PadButtonsPressWhatTheirKeysPress) {
    run("load Level10\nsettle\n");
    makeAMove();
    // B: undo on the board, the panel on top closes over it.
    EXPECT_EQ(run("pad b\n"), "");
    EXPECT_TRUE(board().state().history.empty());
    run("click Canvas/TopBar/Shop\nframes 2\n");
    EXPECT_EQ(run("pad B\nframes 2\n"), "");
    EXPECT_FALSE(shown("Canvas/PanelShop"));
    // Y retries, and asks first as R does; X hints as H does.
    makeAMove();
    EXPECT_EQ(run("pad y\n"), "pad y: asks first: Press R again to restart\n");
    run("load Level1\nsettle\nframes 30\n");
    EXPECT_EQ(run("pad x\nframes 30\n"), "");
    EXPECT_TRUE(shown("Canvas/HintFrom"));
    // Start opens the settings behind the top bar's gear; B closes them.
    EXPECT_EQ(run("pad start\nframes 1\n"), "");
    EXPECT_TRUE(shown("Canvas/PanelSettings"));
    EXPECT_EQ(run("pad b\nframes 1\n"), "");
    EXPECT_FALSE(shown("Canvas/PanelSettings"));
    err.str("");
    EXPECT_NE(exec("pad z\n"), 0);
    EXPECT_NE(err.str().find("no gamepad button \"z\" (a, b, x, y, start, up, down, left, right)"), std::string::npos) << err.str();
}

// The first level's hand and the hint glow show a bowl to press; for a player on the keys the
// ring goes there, so Enter does what they show. For a player on the pointer the ring stays put.
TEST_F(Keys, TheHandAndTheHintTakeTheRingForAPlayerOnTheKeys) {
    const auto hand = [&] {
        const std::string dump = run("dump\n");
        const size_t at = dump.find("\"hand\":");
        return dump.substr(at + 7, dump.find(',', at) - at - 7);
    };
    run("load Level1\nsettle\nframes 5\n");
    const std::string first = hand();
    ASSERT_NE(first, "null");
    EXPECT_EQ(focus(), "") << "no ring for a player on the pointer";
    run("key left\nframes 2\n");
    EXPECT_EQ(focus(), bowlPath(std::stoi(first))) << "the first key finds the ring on the hand's bowl";
    run("key enter\nframes 2\n");
    const std::string second = hand();
    ASSERT_NE(second, first);
    EXPECT_EQ(focus(), bowlPath(std::stoi(second))) << "the ring follows the hand to the bowl to drop on";
    // Moved away by the player, the ring stays where the player put it.
    run("key up\nframes 5\n");
    EXPECT_NE(focus(), bowlPath(std::stoi(second)));

    // The hint: its glow takes the ring to the bowl to lift from; a click of HINT does not.
    for (const bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "H" : "HINT clicked");
        run("set levelCurrent int 2\nset level int 2\nload Level1\nsettle\nframes 30\nkey tab\n");
        const std::string before = focus();
        run(std::string(keys ? "key h" : "click Canvas/BottomBar/Hint") + "\nframes 30\n");
        const auto hint = board().snapshot().hintShown;
        ASSERT_TRUE(hint);
        EXPECT_EQ(focus(), keys ? bowlPath(hint->from) : before);
    }
}

// The window's own table, SDL key to game key: the runner's `key` names skip it, so it is
// checked here key by key, modifiers included.
// A press from the keys that would start a rewarded video asks first; the same press again
// while the question shows plays it. A click on the button plays at once.
TEST_F(Keys, KeysAskBeforeARewardedVideoAndAClickDoesNot) {
    struct Case {
        const char* button;  // pressed with Enter on the focus, or "ctrl+z"
        const char* question;
        bool Board::Snapshot::*pending;
    };
    const std::string bar = "Canvas/BottomBar/";
    for (const Case& c : {Case{"AddBowl", kBowlVideoQuestion, &Board::Snapshot::isAdWatched},
                          Case{"AddCoins", kCoinsVideoQuestion, &Board::Snapshot::isAdWatchedCoins},
                          Case{"ctrl+z", kUndoVideoQuestion, &Board::Snapshot::isAdWatchedUndo},
                          Case{"Undo", kUndoVideoQuestion, &Board::Snapshot::isAdWatchedUndo},
                          Case{"buttonGift", kGiftVideoQuestion, &Board::Snapshot::isAdWatchedGift}}) {
        SCOPED_TRACE(c.button);
        const std::string name = c.button;
        const bool gift = name == "buttonGift", undo = name == "ctrl+z" || name == "Undo";
        run(std::string("set levelCurrent int 40\nset level int 40\nset score float ") + (gift ? "0.99" : "0") +
            "\nload Level10\nsettle\n");
        if (undo)  // the budget spent
            for (int i = board().snapshot().undoBudget; i > 0; --i) {
                makeAMove();
                ASSERT_TRUE(h.press(*h.find(bar + "Undo")));
            }
        if (gift) run("play-solution\nsettle\n");
        const std::string path = gift ? "Canvas/PanelLevelCompleted/Card/buttonGift" : bar + c.button;
        const std::string press = name == "ctrl+z" ? "key ctrl+z\n" : "key enter\n";
        if (name != "ctrl+z") h.scene().setSelected(h.find(path));
        const std::string echo = press.substr(0, press.size() - 1) + ": ";
        EXPECT_EQ(run(press), echo + "asks first: " + c.question + "\n");
        EXPECT_FALSE(board().snapshot().*c.pending) << "no video from the first press";
        EXPECT_EQ(run(press), "");
        EXPECT_TRUE(board().snapshot().*c.pending) << "the second press plays it";
        // A click (a tap) is aimed at the button: no question.
        run(std::string("set levelCurrent int 40\nset score float ") + (gift ? "0.99" : "0") + "\nload Level10\nsettle\n");
        if (undo)
            for (int i = board().snapshot().undoBudget; i > 0; --i) {
                makeAMove();
                ASSERT_TRUE(h.press(*h.find(bar + "Undo")));
            }
        if (gift) run("play-solution\nsettle\n");
        EXPECT_EQ(run("click " + (name == "ctrl+z" ? bar + "Undo" : path) + "\n"), "");
        EXPECT_TRUE(board().snapshot().*c.pending);
    }
    // With undos left, Ctrl+Z only undoes; the extra bowl granted, Enter on it asks nothing.
    run("load Level10\nsettle\n");
    makeAMove();
    EXPECT_EQ(run("key ctrl+z\n"), "");
    EXPECT_FALSE(board().snapshot().isAdWatchedUndo);
}

TEST_F(Keys, TheFirstFocusOnTheCardIsNextWithOrWithoutTheGift) {
    for (const char* meter : {"0", "0.99"})
        for (const char* key : {"tab", "shift+tab", "down", "enter"}) {
            SCOPED_TRACE(std::string(meter) + " " + key);
            run(std::string("set levelCurrent int 40\nset level int 40\nset score float ") + meter +
                "\nload Level10\nplay-solution\nsettle\n");
            ASSERT_EQ(shown("Canvas/PanelLevelCompleted/Card/buttonGift"), std::string(meter) != "0");
            run(std::string("key ") + key + "\n");
            EXPECT_EQ(focus(), "Canvas/PanelLevelCompleted/Card/NextButton");
        }
}

// The card takes no press in the half second after it is fully shown; the time is the game's,
// stepped frame by frame.
TEST_F(Keys, TheCardTakesNoPressInTheHalfSecondAfterItAppears) {
    struct Case {
        const char* after;
        bool taken;
    };
    for (const Case& c : {Case{"0.4", false}, Case{"0.6", true}}) {
        SCOPED_TRACE(c.after);
        run("set levelCurrent int 40\nset level int 40\nload Level10\nsettle\n");
        // The winning drop, then frame by frame until the card is fully shown.
        const SolveResult solution = solve(board().position());
        for (const auto& move : solution.moves) {
            for (int bowl : {move.from, move.to}) ASSERT_TRUE(h.press(*board().ui.Scrollview->find("Bowl" + std::to_string(bowl))));
            if (&move != &solution.moves.back()) h.settle();
        }
        ASSERT_TRUE(board().snapshot().completed);
        platform::GameObject& card = *h.find("Canvas/PanelLevelCompleted");
        for (int guard = 0; platform::drawnOpacity(card) < 1; ++guard) {
            ASSERT_LT(guard, 600);
            run("frames 1\n");
        }
        const std::string said = run(std::string("wait ") + c.after + "\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n");
        EXPECT_EQ(board().snapshot().levelCurrent, c.taken ? 41 : 40) << said;
        EXPECT_EQ(said.find("it was only just shown") != std::string::npos, !c.taken) << said;
    }
}

// In the wide layout the bars stand as columns beside the bowls: Tab walks the left column
// down, then the bowls, then the right column.
TEST_F(Keys, InTheWideLayoutTabWalksTheLeftColumnTheBowlsThenTheRightColumn) {
    for (const char* window : {"1920x1080", "1080x1920"}) {
        SCOPED_TRACE(window);
        run(std::string("window ") + window + "\nload Level10\nsettle\n");
        std::vector<std::string> walk;
        for (run("key tab\n"); std::find(walk.begin(), walk.end(), focus()) == walk.end(); run("key tab\n")) walk.push_back(focus());
        const auto part = [](const std::string& path) {
            return path.rfind("Canvas/TopBar/", 0) == 0 ? 0 : path.rfind("Canvas/Scrollview/", 0) == 0 ? 1 : 2;
        };
        for (size_t i = 1; i < walk.size(); ++i) EXPECT_LE(part(walk[i - 1]), part(walk[i])) << walk[i - 1] << " then " << walk[i];
        EXPECT_EQ(part(walk.front()), 0);
        EXPECT_EQ(part(walk.back()), 2);
    }
}

TEST(WindowKeys, EachSdlKeyPressesItsGameKeyAndModifiersMatter) {
    using app::GameKey;
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        std::optional<GameKey> key;  // nothing: the game ignores it
        int bowl = 0;
    };
    const Case cases[] = {
        {SDLK_TAB, KMOD_NONE, GameKey::Next},
        {SDLK_TAB, KMOD_LSHIFT, GameKey::Previous},
        {SDLK_TAB, KMOD_RSHIFT, GameKey::Previous},
        {SDLK_TAB, KMOD_LCTRL, std::nullopt},  // the desktop's own
        {SDLK_TAB, KMOD_LALT, std::nullopt},
        {SDLK_ESCAPE, KMOD_LSHIFT, GameKey::Back},
        {SDLK_z, KMOD_LCTRL, GameKey::Undo},
        {SDLK_z, KMOD_NONE, GameKey::Type},  // typing, where a code is typed
        {SDLK_BACKSPACE, KMOD_NONE, GameKey::Undo},
        {SDLK_r, KMOD_NONE, GameKey::Retry},
        {SDLK_r, KMOD_LSHIFT, GameKey::Retry},  // a capital R
        {SDLK_r, KMOD_LCTRL, std::nullopt},
        {SDLK_h, KMOD_NONE, GameKey::Hint},
        {SDLK_UP, KMOD_NONE, GameKey::Up},
        {SDLK_DOWN, KMOD_NONE, GameKey::Down},
        {SDLK_LEFT, KMOD_NONE, GameKey::Left},
        {SDLK_RIGHT, KMOD_NONE, GameKey::Right},
        {SDLK_RETURN, KMOD_NONE, GameKey::Press},
        {SDLK_KP_ENTER, KMOD_NONE, GameKey::Press},
        {SDLK_SPACE, KMOD_NONE, GameKey::Press},
        {SDLK_1, KMOD_NONE, GameKey::Bowl, 1},
        {SDLK_9, KMOD_NONE, GameKey::Bowl, 9},
        {SDLK_0, KMOD_NONE, GameKey::Bowl, 10},
        {SDLK_KP_5, KMOD_NUM, GameKey::Bowl, 5},
        {SDLK_1, KMOD_LALT, std::nullopt},
        {SDLK_F12, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + " with modifiers " + std::to_string(c.mod));
        SDL_Keysym key{};
        key.sym = c.sym;
        key.mod = c.mod;
        const std::optional<app::KeyPress> got = app::gameKeyOf(key);
        ASSERT_EQ(got.has_value(), c.key.has_value());
        if (!got) continue;
        EXPECT_EQ(static_cast<int>(got->key), static_cast<int>(*c.key)) << "GameKey numbers";
        EXPECT_EQ(got->bowl, c.bowl);
    }
}

// The window's keys by their place: the top row's digits pick bowls on any layout, with or
// without Shift (AZERTY types "&" there, and the digit with Shift); the keypad's too. Ctrl or
// Alt with a digit is no game key.
TEST(WindowKeys, DigitsGoByTheirPlaceOnTheKeyboard) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        int bowl;  // 0: no game key
    };
    for (const Case& c : {Case{SDL_SCANCODE_1, '&', KMOD_NONE, 1}, Case{SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, 1},
                          Case{SDL_SCANCODE_7, SDLK_7, KMOD_NONE, 7}, Case{SDL_SCANCODE_0, 0xe0 /* à */, KMOD_NONE, 10},
                          Case{SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 10}, Case{SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, 3},
                          Case{SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, 0}, Case{SDL_SCANCODE_2, '~', KMOD_RALT, 0},
                          // A layout that types a digit elsewhere: the key's place decides, not the sign.
                          Case{SDL_SCANCODE_Q, SDLK_1, KMOD_NONE, 0}}) {
        SCOPED_TRACE("scancode " + std::to_string(c.scancode) + ", sym " + std::to_string(c.sym));
        SDL_Keysym key{};
        key.scancode = c.scancode;
        key.sym = c.sym;
        key.mod = c.mod;
        const auto press = app::gameKeyOf(key);
        if (!c.bowl) {
            EXPECT_FALSE(press && press->key == GameKey::Bowl);
            continue;
        }
        ASSERT_TRUE(press);
        EXPECT_EQ(press->key, GameKey::Bowl);
        EXPECT_EQ(press->bowl, c.bowl);
    }
}

TEST_F(Keys, TheTopRowsFirstKeyOnAnAzertyKeyboardPressesBowlOne) {
    run("load Level1\nsettle\n");
    SDL_Keysym ampersand{};
    ampersand.scancode = SDL_SCANCODE_1;
    ampersand.sym = '&';
    const auto press = app::gameKeyOf(ampersand);
    ASSERT_TRUE(press);
    EXPECT_EQ(pressGameKey(h.scene(), *press), "");
    EXPECT_EQ(board().snapshot().lifted, std::optional<int>(1));
}

// Every gamepad button the window takes, and what it presses: the same as the runner's name
// for it. Buttons the game does not use are no key.
TEST(PadButtons, TheWindowsButtonsAndTheRunnersNamesPressTheSameKeys) {
    struct Case {
        SDL_GameControllerButton sdl;
        const char* name;
        GameKey key;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, "a", GameKey::Press}, Case{SDL_CONTROLLER_BUTTON_B, "b", GameKey::Cancel},
                          Case{SDL_CONTROLLER_BUTTON_X, "x", GameKey::Hint}, Case{SDL_CONTROLLER_BUTTON_Y, "y", GameKey::Retry},
                          Case{SDL_CONTROLLER_BUTTON_START, "start", GameKey::Settings},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_UP, "up", GameKey::Up},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down", GameKey::Down},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left", GameKey::Left},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right", GameKey::Right}}) {
        SCOPED_TRACE(c.name);
        const auto fromWindow = app::padKeyOf(c.sdl);
        const auto named = padButtonNamed(c.name);
        ASSERT_TRUE(fromWindow && named);
        EXPECT_EQ(fromWindow->key, c.key);
        EXPECT_EQ(named->key, c.key);
    }
    for (const SDL_GameControllerButton unused : {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER})
        EXPECT_FALSE(app::padKeyOf(unused)) << unused;
}

// R's question belongs to the game that asked: a game on a fresh host, a moment into its
// first board, asks again rather than taking its first R for the second.
TEST(KeysOnAFreshHost, HaveNoQuestionLeftFromTheGameBefore) {
    const auto firstRAfterAMove = [] {
        platform::Harness h;
        registerGameScenes(h.engine());
        const auto loaded = bowlful::testing::playScript(h, "load Level10\nsettle\n", kEntryScene);
        EXPECT_EQ(loaded.code, 0) << loaded.err;
        Board& board = *activeBoard(h.scene());
        const SolveResult solution = solve(board.position());
        EXPECT_FALSE(solution.moves.empty());
        for (int bowl : {solution.moves.front().from, solution.moves.front().to})
            EXPECT_TRUE(h.press(*board.ui.Scrollview->find("Bowl" + std::to_string(bowl))));
        h.settle();
        const auto pressed = bowlful::testing::playScript(h, "key r\nframes 2\n", kEntryScene);
        EXPECT_EQ(pressed.code, 0) << pressed.err;
        EXPECT_FALSE(activeBoard(h.scene())->state().history.empty()) << "the first R restarted";
        return pressed.out;
    };
    EXPECT_EQ(firstRAfterAMove(), "key r: asks first: Press R again to restart\n");
    EXPECT_EQ(firstRAfterAMove(), "key r: asks first: Press R again to restart\n");
}

}  // namespace
