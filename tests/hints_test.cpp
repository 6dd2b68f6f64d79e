// The hint, the lost-position notice and par, played on real boards.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>

#include "core/Rules.h"
#include "core/Solver.h"
#include "board/ChildSlots.h"
#include "core/Tuning.h"
#include "board_fixture.h"
#include "common/ButtonNote.h"
#include "support/runner_fixture.h"
#include "profile/LevelRouting.h"

namespace bowlful::testing {
namespace {

using platform::PlayerPrefs;

// The board works out its answers over several frames, so these tests step the harness before they
// look at a hint or a notice.
class Hints : public BoardFixture {
protected:
    // Presses the hint and lets the board think until it shows one; returns it.
    std::optional<rules::Move> pressHint() {
        press("Canvas/BottomBar/Hint");
        // The wait is capped at 600 frames, so an empty result means that no hint came in that
        // time. A hint already on screen ends the loop before its first frame.
        for (int i = 0; i < 600 && !board().shownHint(); ++i) h.frame();
        return board().shownHint();
    }
    // A missing object and an inactive one both give false, so a mistyped path would satisfy an
    // expectation that something is hidden.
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
    EXPECT_EQ(b.ui.ParText->text, "Moves " + std::to_string(moves) + " \u00b7 Fewest " + std::to_string(moves));
    // This level's par falls in its board's second tier: the win pays that tier's reward,
    // the hints not counted as moves.
    const RewardTiers& tiers = findProfile("Level14")->tiers;
    ASSERT_GT(moves, tiers.a);
    ASSERT_LE(moves, tiers.b);
    EXPECT_EQ(b.snapshot().reward, tiers.coins[1]) << "a hint is not a move";  // the reward field, not the counter
    EXPECT_EQ(Game::Instance->Coins, 10000 - tuning::kHintPrice * moves);
}

TEST_F(Hints, HintsCostCoinsFromLevelSixAndNeedEnoughOfThem) {
    struct Case {
        int level;
        int coins;
        bool shows;
        int after;
    };
    // The cases sit on the edges: level 5 is still free, level 6 charges (30 - 25 = 5), 25 coins
    // are just enough and 24 are one short.
    for (const Case& c : {Case{3, 0, true, 0}, Case{5, 0, true, 0}, Case{6, 30, true, 5}, Case{101, 25, true, 0},
                          Case{101, 24, false, 24}}) {
        SCOPED_TRACE(c.level);
        PlayerPrefs::SetInt("Coins", c.coins);
        open(sceneForLevel(c.level), c.level);
        // The live count and the stored one are both set, since both are compared after the press.
        Game::Instance->Coins = c.coins;
        // Drops what opening the level recorded, so the count at the end covers the hint presses
        // alone.
        platform::Hooks::clearRecorded();
        EXPECT_EQ(pressHint().has_value(), c.shows);
        if (c.shows) press("Canvas/BottomBar/Hint");  // a second press while it shows is free
        EXPECT_EQ(Game::Instance->Coins, c.after);
        // The default of -1 keeps a missing entry from passing as the 0 that some cases expect.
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
    EXPECT_NE(b.ui.DeadEndText->text.find("extra bowl would still save it"), std::string::npos) << b.ui.DeadEndText->text;
    EXPECT_FALSE(pressHint()) << "no hint on a lost position";

    press("Canvas/BottomBar/Undo");
    h.settle();
    h.frames(120);
    EXPECT_FALSE(shown("Canvas/DeadEnd"));
    EXPECT_FALSE(b.analysis().deadEnd());
}

// Lost positions on level 7, found with the rules: one the extra bowl would save, one with the
// extra bowl already open and filled, and one a move away from the first kind (bowl 3 to 1).
constexpr const char* kSavedByTheBowl = "- / 3 3 3 / 1 / 1 1 0 3 / 2 / 2 0 4 4 / 1 2 0 0 / 2 4 4";
// The first field is the extra bowl, "-" while closed and "+" with its balls once open, here
// holding one 4. The fields after it are bowls 1 to 7.
constexpr const char* kLostForGood = "+4 / 4 4 0 2 / 0 3 0 2 / 3 / 1 1 3 2 / 1 / 1 4 3 2 / 0";
// Bowl 3 holds 3 0 3 and bowl 1 a single 3, so the move puts a 3 on a 3 and leaves bowl 3 with a 3
// and a 0.
constexpr const char* kOneMoveFromLost = "- / 3 / 0 1 2 4 / 3 0 3 / 0 1 1 4 / 2 / 2 4 1 / 2 3 0 4";

using HintsOnScreen = RunnerFixture;

TEST_F(HintsOnScreen, ALostPositionShowsItsNoticeInABoxOverTheBarWithItsWaysOutMarked) {
    struct Case {
        const char* name;
        const char* position;
        const char* move;  // taps that lead into the lost position, "" for none
        bool undo, bowl;   // which of the two conditional ways out glow (retry always does)
        const char* second;
    };
    for (const Case& c : {Case{"loaded, the extra bowl saves it", kSavedByTheBowl, "", false, true,
                               "The extra bowl would still save it"},
                          Case{"loaded, the extra bowl open", kLostForGood, "", false, false, "Undo or retry"},
                          Case{"played into", kOneMoveFromLost, "tap Bowl3\ntap Bowl1\n", true, true,
                               "The extra bowl would still save it"}}) {
        SCOPED_TRACE(c.name);
        open("Level7", 7);
        run(std::string("position ") + c.position + "\nframes 120\n");
        if (*c.move) {
            EXPECT_FALSE(locate("Canvas/DeadEnd").shown) << "not before the position is lost";
        }
        run(std::string(c.move) + "settle\nframes 120\n");
        EXPECT_EQ(textAt("Canvas/DeadEnd/Text"), std::string("No move leads to a win from here\n") + c.second);
        // A box of its own, between the bar's buttons and the lowest bowl.
        platform::GameObject* panel = h.find("Canvas/DeadEnd");
        ASSERT_TRUE(panel && panel->get<platform::Image>() && panel->get<platform::Image>()->sprite);
        const float top = panel->position().y + panel->size.y / 2, bottom = panel->position().y - panel->size.y / 2;
        platform::GameObject* undo = h.find("Canvas/BottomBar/Undo");
        EXPECT_GT(bottom, undo->position().y + undo->size.y / 2);
        Board& b = *activeBoard(h.scene());
        for (int k = 0; k < b.ui.Scrollview->childCount(); ++k) {
            platform::GameObject* slot = b.ui.Scrollview->child(k);
            if (!slot->activeInHierarchy()) continue;
            const platform::GameObject* bowl = slot->child(slots::kBowlPicture);
            EXPECT_LT(top, bowl->position().y - bowl->size.y / 2) << slot->name() << " is covered";
        }
        EXPECT_EQ(locate("Canvas/BottomBar/WayOutUndo").shown, c.undo);
        EXPECT_EQ(locate("Canvas/BottomBar/WayOutBowl").shown, c.bowl);
        EXPECT_TRUE(locate("Canvas/BottomBar/WayOutRetry").shown);
        if (!c.undo) continue;
        run("click Canvas/BottomBar/Undo\nsettle\nframes 120\n");
        EXPECT_FALSE(locate("Canvas/DeadEnd").shown);
        for (const char* glow : {"WayOutUndo", "WayOutBowl", "WayOutRetry"})
            EXPECT_FALSE(locate(std::string("Canvas/BottomBar/") + glow).shown) << glow;
    }
}

TEST_F(HintsOnScreen, TheHintOnALostPositionSaysWhyByItsButtonAndCostsNothing) {
    // Pressed once the board knows, and pressed while it is still thinking.
    for (bool thinking : {false, true}) {
        SCOPED_TRACE(thinking ? "pressed while thinking" : "pressed once known");
        open("Level7", 7, 100);
        // Without the 120 frames the click lands straight after the position is set, before the
        // board has had time to find it lost.
        run(std::string("position ") + kSavedByTheBowl + "\n" + (thinking ? "" : "frames 120\n") +
            "click Canvas/BottomBar/Hint\n");
        // Steps single frames so that the note is caught soon after it appears, which the timing
        // checks below depend on.
        for (int i = 0; i < 120 && !textAt("Canvas/ButtonNote/Text"); ++i) run("frames 1\n");
        EXPECT_EQ(textAt("Canvas/ButtonNote/Text"), kNoMoveNote);
        EXPECT_EQ(textAt("Canvas/BottomBar/Hint/Caption"), "HINT") << "not left thinking";
        const Place note = locate("Canvas/ButtonNote"), hint = locate("Canvas/BottomBar/Hint");
        EXPECT_LE(std::fabs(note.x - hint.x), 390);
        EXPECT_LE(std::fabs(note.y - hint.y), 200);
        // A hint charged at this level would have left 75.
        EXPECT_EQ(run("get Coins\n"), "100\n");
        EXPECT_FALSE(locate("Canvas/HintFrom").shown);
        // Looks a quarter of a second before the note is due to go and again a quarter after,
        // which leaves room for the frames already spent.
        run("wait " + std::to_string(kButtonNoteSeconds - 0.25f) + "\n");
        EXPECT_TRUE(locate("Canvas/ButtonNote").shown);
        run("wait 0.5\n");
        EXPECT_FALSE(locate("Canvas/ButtonNote").shown);
        EXPECT_FALSE(textAt("Canvas/ButtonNote/Text"));
    }
}

// The note by the hint leaves the lost position's box and its glowing ways out in view, in
// the phone column and the wide screen; a translation too long for one line gets a pill of two.
TEST_F(HintsOnScreen, TheLostPositionsNoteCoversNoWayOutNorTheBoxAndGrowsForTwoLines) {
    for (const char* window : {"1080x1920", "1920x1080"})
        for (const auto& [language, lines] : {std::pair{"en", 1}, {"es", 2}, {"ru", 2}}) {
            SCOPED_TRACE(std::string(window) + " " + language);
            run(std::string("set language text ") + language + "\nwindow " + window + "\n");
            open("Level7", 7, 100);
            run(std::string("position ") + kSavedByTheBowl + "\nframes 120\nclick Canvas/BottomBar/Hint\nframes 1\n");
            const platform::GameObject& box = *h.find("Canvas/ButtonNote");
            const Place note = locate("Canvas/ButtonNote");
            ASSERT_TRUE(note.shown);
            for (const char* kept : {"Canvas/DeadEnd", "Canvas/BottomBar/WayOutBowl", "Canvas/BottomBar/WayOutRetry"}) {
                const Place at = locate(kept);
                ASSERT_TRUE(at.shown) << kept;
                const platform::Vec2 size = h.find(kept)->size;
                EXPECT_FALSE(std::fabs(at.x - note.x) < (size.x + box.size.x) / 2 &&
                             std::fabs(at.y - note.y) < (size.y + box.size.y) / 2)
                    << "the note covers " << kept;
            }
            // As drawn: the words on their lines, inside the pill's text box, at full size.
            const std::string fit = run("texts fit\n");
            const size_t at = fit.find("Canvas/ButtonNote/Text: ");
            ASSERT_NE(at, std::string::npos);
            const std::string line = fit.substr(at, fit.find('\n', at) - at);
            EXPECT_NE(line.find(lines == 1 ? ", 1 line" : ", 2 lines"), std::string::npos) << line;
            EXPECT_EQ(line.find("too wide"), std::string::npos) << line;
            EXPECT_GE(box.size.y, kButtonNoteLineHeight + (lines - 1) * kButtonNoteNextLine) << line;
        }
}

}  // namespace
}  // namespace bowlful::testing
