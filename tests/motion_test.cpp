// How moves look, played through the runner frame by frame: balls that travel instead of
// jumping, the win the player sees before the card, a refused drop that says so, and the
// glitches of balls hovering or hiding behind one another.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "app/runner.h"
#include "board/Board.h"
#include "core/Tuning.h"
#include "dump_json.h"
#include "platform/harness.h"
#include "platform/widgets.h"
#include "platform/motion.h"
#include "platform/pointer.h"
#include "platform/prefs.h"
#include "scenes/Art.h"
#include "scenes/BoardScene.h"
#include "support/runner_fixture.h"

namespace bowlful::testing {
namespace {

struct Move {
    int from, to;
};

class Motion : public RunnerFixture {
protected:
    std::vector<Move> solution() {
        run("solve\n");
        std::vector<Move> moves;
        std::istringstream words(out.str().substr(out.str().find(':') + 1));
        for (std::string w; words >> w;) moves.push_back({std::stoi(w), std::stoi(w.substr(w.find('>') + 1))});
        EXPECT_FALSE(moves.empty()) << out.str();
        return moves;
    }
    void tap(int bowl) { run("tap Bowl" + std::to_string(bowl) + "\n"); }
};

float distance(const Point& a, const Point& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// The centre the player sees of the top ball of a bowl (by its body: a lifted ball hovers above
// the rest, a dropped one falls in above them).
Point topDrawn(const std::string& state, int bowl) {
    const auto drawn = pointsPerBowl(field(state, "ballDrawn"));
    const auto& balls = drawn.at(static_cast<size_t>(bowl));
    return balls.empty() ? Point{} : balls.back();
}

// A whole level on the largest board, lifts, drops and an undo, some made as fast as a player
// taps: whichever way, the moving ball's drawn centre never jumps more than 60 canvas pixels
// between frames, it is seen away from its body on the way, and at rest every ball is drawn on
// its body.
TEST_F(Motion, EveryMoveTravelsAtMostSixtyPixelsAFrameAndEndsOnItsBody) {
    open("Level14", 263);
    const std::vector<Move> moves = solution();
    float widest = 0, longest = 0;
    Point last;
    auto follow = [&](int bowl, int frames) {
        for (int f = 0; f < frames; ++f) {
            run("frames 1\n");
            const std::string state = dump();
            const Point now = topDrawn(state, bowl);
            ASSERT_EQ(now.size(), 2u) << "bowl " << bowl << " holds no ball";
            const float step = distance(now, last);
            EXPECT_LE(step, 60.0f) << "bowl " << bowl << ", frame " << field(state, "frame");
            longest = std::max(longest, step);
            const auto bodies = pointsPerBowl(field(state, "ballBodies"));
            widest = std::max(widest, distance(now, bodies[static_cast<size_t>(bowl)].back()));
            last = now;
        }
    };
    const int liftFrames[] = {20, 3, 0};  // a patient player, a quick one, taps in one frame
    for (size_t i = 0; i < moves.size(); ++i) {
        const Move m = moves[i];
        last = topDrawn(dump(), m.from);
        tap(m.from);
        follow(m.from, liftFrames[i % 3]);
        tap(m.to);
        follow(m.to, 80);
        if (i == 5) {  // the ball flies back the way it came
            run("click Canvas/BottomBar/Undo\n");
            follow(m.from, 80);
            run("tap Bowl" + std::to_string(m.from) + "\ntap Bowl" + std::to_string(m.to) + "\nsettle\n");
        }
        const std::string rest = dump();
        EXPECT_EQ(field(rest, "ballDrawn"), field(rest, "ballBodies")) << "after move " << i + 1;
    }
    EXPECT_GT(widest, 150.0f) << "a dropped ball is seen on its way, not at its body";
    EXPECT_GT(longest, 20.0f) << "and it moves briskly";
}

// The winning drop completes the level at once; the card stays clear for the beat (the last ball
// lands, the bowls celebrate), and its buttons wait until it is fully shown.
TEST_F(Motion, TheSortedBoardStaysInViewBeforeTheCardAndItsButtonsWaitForIt) {
    open("Level10", 101);
    const std::vector<Move> moves = solution();
    for (size_t i = 0; i + 1 < moves.size(); ++i)
        run("tap Bowl" + std::to_string(moves[i].from) + "\ntap Bowl" + std::to_string(moves[i].to) + "\nsettle\n");
    dump();  // takes the hooks so far
    tap(moves.back().from);
    run("settle\n");
    tap(moves.back().to);
    std::string state = dump();
    EXPECT_EQ(field(state, "isCompleted"), "true");
    EXPECT_EQ(field(field(state, "prefs"), "level"), "102") << "saved at once";
    EXPECT_EQ(field(state, "panelShown"), "true") << "the panel takes the presses meant for the board";
    EXPECT_EQ(field(state, "panelOpacity"), "0");
    for (int f = 1; f <= 45; ++f) {  // three quarters of a second
        run("frames 1\n");
        state = dump();
        ASSERT_EQ(field(state, "panelOpacity"), "0") << "frame " << f << " after the drop";
        EXPECT_EQ(state.find("anim_level_completed"), std::string::npos) << "frame " << f;
        EXPECT_EQ(activeBoard(h.scene())->ui.Gift->fillAmount, 0) << "the gift meter fills in view, frame " << f;
    }
    run("click Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n");
    EXPECT_NE(out.str().find("NextButton: ignored, it is not shown yet"), std::string::npos) << out.str();
    run("expect isCompleted true\n");  // still the board just won, not the next one

    run("settle\n");
    state = dump();
    EXPECT_EQ(field(state, "panelOpacity"), "1");
    EXPECT_NE(state.find("anim_level_completed"), std::string::npos) << "the title pops in with the card";
    run("frames 10\n");
    EXPECT_GT(activeBoard(h.scene())->ui.Gift->fillAmount, 0);
    run("click Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\nexpect levelCurrent 102\nexpect isCompleted false\n");
}

// The card's buttons while the card fades in: from the winning drop to the frame before the
// card is fully shown, a press on Next or Retry does nothing, whether it comes to the button
// itself (the runner's click) or through the hit test at the button's centre (the window's
// click); once the card is shown, the same press acts.
TEST_F(Motion, TheCardsButtonsTakeNoPressUntilTheCardIsFullyShown) {
    struct Moment {
        const char* name;
        std::function<void()> reach;
    };
    auto opacity = [&] { return platform::drawnOpacity(*activeBoard(h.scene())->ui.Panellevelcompleted); };
    const Moment moments[] = {
        {"at the winning drop", [] {}},
        {"half way through the fade", [&] { h.runFor(tuning::kWinBeatSeconds + tuning::kCardFadeSeconds / 2); }},
        {"the frame before it is fully shown",
         [&] {
             while (opacity() < 0.95f) h.frame();
         }},
    };
    for (const char* button : {"NextButton", "RestartButton"})
        for (const bool throughHitTest : {false, true})
            for (const Moment& m : moments) {
                SCOPED_TRACE(std::string(button) + (throughHitTest ? " through the hit test " : " clicked ") + m.name);
                open("Level5", 3);
                const std::vector<Move> moves = solution();
                for (const Move& mv : moves)
                    run("tap Bowl" + std::to_string(mv.from) + "\nsettle\ntap Bowl" + std::to_string(mv.to) +
                        (&mv == &moves.back() ? "\n" : "\nsettle\n"));
                ASSERT_TRUE(activeBoard(h.scene())->snapshot().completed);
                const int coins = platform::PlayerPrefs::GetInt("Coins", 0);
                m.reach();
                const float shown = opacity();
                ASSERT_LT(shown, 1.0f);
                platform::GameObject* o = h.find(std::string("Canvas/PanelLevelCompleted/Card/") + button);
                ASSERT_TRUE(o);
                const platform::Vec3 at = o->position();
                auto press = [&] {
                    if (!throughHitTest) return h.press(*o);
                    EXPECT_EQ(platform::hitTest(h.scene(), {at.x, at.y}), o->get<platform::Button>())
                        << "the card's button is what a click there finds";
                    return h.pressAt({at.x, at.y});
                };
                EXPECT_FALSE(press()) << "opacity " << shown;
                h.frames(2);
                EXPECT_EQ(platform::PlayerPrefs::GetInt("Coins", 0), coins) << "no reward paid";
                Board* now = activeBoard(h.scene());
                EXPECT_TRUE(now->snapshot().completed && now->snapshot().levelCurrent == 3) << "the won board is still there";
                if (!now->snapshot().completed) continue;

                h.settle();
                ASSERT_EQ(opacity(), 1.0f);
                // Once shown, the press acts: either way level 4 comes next, on the same board.
                EXPECT_TRUE(press());
                h.frames(2);
                EXPECT_EQ(h.engine().activeSceneName(), "Level5");
                EXPECT_FALSE(activeBoard(h.scene())->snapshot().completed);
                EXPECT_EQ(activeBoard(h.scene())->snapshot().levelCurrent, 4);
            }
}

// A drop the bowl does not take: the tapped bowl shakes and a refusal sounds instead of the
// click, with a vibration when that is on; the selection passes to the tapped bowl as before.
TEST_F(Motion, ARefusedDropShakesTheTappedBowlWithItsOwnSound) {
    for (const int vibrate : {1, 0}) {
        SCOPED_TRACE("IsVibrate " + std::to_string(vibrate));
        run("set IsVibrate int " + std::to_string(vibrate) + "\n");
        open("Level10", 101);  // bowl 2 is full: it takes nothing
        tap(1);
        dump();
        tap(2);
        std::string state = dump();
        const std::string hooks = field(state, "hooks");
        EXPECT_NE(hooks.find("{\"kind\":\"sound\",\"detail\":\"refuse\"}"), std::string::npos) << hooks;
        EXPECT_EQ(hooks.find("\"click\""), std::string::npos) << hooks;
        EXPECT_EQ(hooks.find("\"vibrate\"") != std::string::npos, vibrate == 1) << hooks;
        run("expect upBall true\nexpect nTable 2\n");
        float swing = 0;
        Point lifted = topDrawn(state, 2);
        for (int f = 0; f < 20; ++f) {
            run("frames 1\n");
            const std::string now = dump();
            const auto offsets = pointsPerBowl("[" + field(now, "bowlOffsets") + "]")[0];
            swing = std::max(swing, std::fabs(offsets.at(2)[0]));
            EXPECT_EQ(offsets.at(1)[0], 0) << "only the tapped bowl shakes";
            // The ball rising from the shaking bowl still moves smoothly.
            EXPECT_LE(distance(topDrawn(now, 2), lifted), 60.0f) << "frame " << f;
            lifted = topDrawn(now, 2);
        }
        EXPECT_GE(swing, 24.0f) << "a refusal the eye catches: the bowl swings at least 24 canvas pixels";
        run("settle\nexpect bowlOffsets.2 [0,0]\n");
    }
}

// With reduced motion on, a level played frame by frame (the extra bowl's re-flow, lifts, drops,
// a refusal, an undo, the win and its card) draws every ball on its body, at most fading in where it lands, no bowl
// swings (the refused one flashes its outline instead), and no vibration (the screen's shake)
// or confetti is asked for. The same play with it off shows each of those, so the checks see
// what they look for.
TEST_F(Motion, WithReducedMotionEveryBallIsDrawnOnItsBodyAndNothingShakesOrShowers) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        run(std::string("set IsReducedMotion int ") + (reduced ? "1" : "0") + "\n");
        open("Level10", 101);  // bowl 2 is full: it takes nothing
        const std::vector<Move> moves = solution();
        int offBody = 0, swinging = 0, shaking = 0, showers = 0;
        float faintest = 1, outline = 0;
        auto watch = [&](int frames) {
            for (int f = 0; f < frames; ++f) {
                run("frames 1\n");
                const std::string state = dump();
                offBody += field(state, "ballDrawn") != field(state, "ballBodies");
                const auto offsets = pointsPerBowl("[" + field(state, "bowlOffsets") + "]");
                for (const Point& offset : offsets.at(0))
                    swinging += offset.size() == 2 && (offset[0] != 0 || offset[1] != 0);
                const std::string hooks = field(state, "hooks");
                shaking += hooks.find("\"vibrate\"") != std::string::npos;
                showers += hooks.find("\"particles\"") != std::string::npos;
                Board& b = *activeBoard(h.scene());
                for (const auto& bowl : b.ballLists())
                    for (const platform::GameObject* ball : bowl) faintest = std::min(faintest, platform::drawnOpacity(*ball));
                for (int k = 0; k < b.ui.Scrollview->childCount(); ++k)
                    outline = std::max(outline, platform::outlineFlash(*b.ui.Scrollview->child(k)));
            }
        };
        run("ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddBowl\nad rewarded earned\n");
        watch(40);  // the bowls re-flow round the extra one
        run("ad rewarded closed\n");
        tap(1);
        watch(20);
        tap(2);  // refused: bowl 2 flashes, its own top ball rises
        watch(30);
        tap(2);  // back down
        watch(30);
        for (size_t i = 0; i < moves.size(); ++i) {
            tap(moves[i].from);
            watch(10);
            tap(moves[i].to);
            watch(40);
            if (i == 0) {
                run("click Canvas/BottomBar/Undo\n");
                watch(40);
                tap(moves[i].from);
                tap(moves[i].to);
                watch(40);
            }
        }
        watch(240);  // the win's beat, the card and its title
        run("expect isCompleted true\n");
        if (reduced) {
            EXPECT_EQ(offBody, 0) << "frames with a ball drawn off its body";
            EXPECT_EQ(swinging, 0) << "bowl offsets seen";
            EXPECT_EQ(shaking, 0) << "vibrations asked for";
            EXPECT_EQ(showers, 0) << "confetti asked for";
            EXPECT_LT(faintest, 0.5f) << "a ball fades in where it lands";
            EXPECT_GT(outline, 0.5f) << "the refused bowl's outline flashes";
        } else {
            EXPECT_GT(offBody, 0);
            EXPECT_GT(swinging, 0);
            EXPECT_GT(shaking, 0);
            EXPECT_GT(showers, 0);
            EXPECT_EQ(faintest, 1.0f);
            EXPECT_EQ(outline, 0.0f);
        }
    }
}

// The completion card counts the moves the player made: a refused drop and a move taken back
// are not among them, though the reward counts them (the counter the board reports), and so the
// fewest moves played after either reads as the best.
TEST_F(Motion, TheCardCountsTheMovesThatStandNotRefusalsOrUndos) {
    struct Case {
        const char* position;  // on level 30's board of bowls 0 to 7, five colours
        const char* before;    // played before the fewest moves to the win
        int counted;           // the board's move counter after `before`
        const char* card;
    };
    const Case cases[] = {
        // Five moves; a tap on the full bowl 3 refuses bowl 1's ball and lifts bowl 3's, put back.
        {"- / 0 0 1 1 / 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / 0 / -", "tap Bowl1\ntap Bowl3\ntap Bowl3\n", 1,
         "Moves 5 \u00b7 Fewest 5"},
        // Eleven moves; the first two of them made and taken back first.
        {"- / 0 1 2 0 / 1 2 0 1 / 2 0 1 / 3 3 3 3 / 4 4 4 4 / 2 / -",
         "tap Bowl1\ntap Bowl7\nsettle\ntap Bowl1\ntap Bowl6\nsettle\nkey ctrl+z\nsettle\nkey ctrl+z\nsettle\n", 4,
         "Moves 11 \u00b7 Fewest 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        open("Level7", 30);
        run(std::string("position ") + c.position + "\n" + c.before + "expect scorLevel " + std::to_string(c.counted) +
            "\nexpect upBall false\nexpect numUndo -1\n");
        run("play-solution\nexpect isCompleted true\n");
        EXPECT_EQ(field(dump(), "parText"), std::string("\"") + c.card + "\"");
    }
}

// A tap while a dropped ball still falls (even in the very frame it was let go) leaves that ball
// to land in its bowl; it does not hover where the tap caught it.
TEST_F(Motion, ABallStillFallingWhenTheBoardIsTappedLandsInItsBowl) {
    for (const int fallingFrames : {4, 0}) {
        SCOPED_TRACE(std::to_string(fallingFrames) + " frames of falling");
        open("Level10", 101);
        run("tap Bowl1\ntap Bowl9\nframes " + std::to_string(fallingFrames) + "\ntap Bowl5\nsettle\n");
        const auto bodies = pointsPerBowl(field(dump(), "ballBodies"));
        ASSERT_EQ(bodies[9].size(), 1u) << "its list is unchanged";
        EXPECT_NEAR(bodies[9][0][1], bodies[6][0][1], 1.5f) << "on the floor, level with bowl 6's bottom ball";
    }
}

// An undo while a ball is lifted, bringing a ball back to that very bowl: the lifted ball goes
// back to its place and the returning ball lands on top of it, so the bowl shows all it holds
// and the next lift takes the ball shown on top.
TEST_F(Motion, AnUndoWhileABallIsLiftedKeepsEveryBallOfTheBowlInSight) {
    for (const auto& [scene, level] : std::vector<std::pair<std::string, int>>{{"Level1", 1}, {"Level7", 12}, {"Level10", 101}}) {
        SCOPED_TRACE(scene);
        open(scene, level);
        const Move m = solution().front();
        const std::string before = field(dump(), "bowls");
        const size_t held = pointsPerBowl(field(dump(), "ballBodies"))[static_cast<size_t>(m.from)].size();
        run("tap Bowl" + std::to_string(m.from) + "\ntap Bowl" + std::to_string(m.to) + "\nsettle\ntap Bowl" +
            std::to_string(m.from) + "\nclick Canvas/BottomBar/Undo\nexpect upBall false\n");
        // Frame by frame, no two balls of the bowl are ever in one place.
        float closest = 1e9f;
        for (int f = 0; f < 60; ++f) {
            run("frames 1\n");
            const auto at = pointsPerBowl(field(dump(), "ballBodies"))[static_cast<size_t>(m.from)];
            for (size_t i = 0; i < at.size(); ++i)
                for (size_t j = i + 1; j < at.size(); ++j) closest = std::min(closest, distance(at[i], at[j]));
        }
        EXPECT_GT(closest, kBallRadius) << "closest two balls";
        run("settle\n");
        const std::string state = dump();
        EXPECT_EQ(field(state, "bowls"), before);
        const auto bodies = pointsPerBowl(field(state, "ballBodies"))[static_cast<size_t>(m.from)];
        ASSERT_EQ(bodies.size(), held);
        for (size_t i = 1; i < bodies.size(); ++i)
            EXPECT_GT(bodies[i][1] - bodies[i - 1][1], 50.0f) << "ball " << i << " stands on ball " << i - 1;
        // The next lift takes the ball that came back, the one shown on top; the rest stay put.
        tap(m.from);
        const std::string lifted = dump();
        EXPECT_EQ(field(lifted, "bowls"), before);
        const auto after = pointsPerBowl(field(lifted, "ballBodies"))[static_cast<size_t>(m.from)];
        ASSERT_EQ(after.size(), held);
        for (size_t i = 0; i + 1 < held; ++i) EXPECT_NEAR(after[i][1], bodies[i][1], 0.5f) << "ball " << i;
        EXPECT_GT(after.back()[1], bodies.back()[1] + 50) << "the top ball is the one lifted";
    }
}

// Level13 and Level14 read a ball's colour back from its sprite's name: after a stored sheet the
// game does not have fell back to "A", choosing another sheet still reskins every ball, each in
// its own colour.
TEST_F(Motion, AFallbackBallSheetStillTakesTheNextSkin) {
    for (const auto& [scene, level] : std::vector<std::pair<std::string, int>>{{"Level13", 224}, {"Level14", 263}, {"Level10", 101}}) {
        SCOPED_TRACE(scene);
        run("set strBall text Nope\n");
        open(scene, level);
        const std::string worn = field(dump(), "ballSprites");
        ASSERT_NE(worn.find("\"A_"), std::string::npos) << worn;
        for (const std::string sheet : {"B", "C", "A"}) {
            run("set strBall text " + sheet + "\nframes 1\n");
            std::string want = worn;
            for (size_t at = 0; (at = want.find("\"A_", at)) != std::string::npos; at += 3) want.replace(at + 1, 1, sheet);
            EXPECT_EQ(field(dump(), "ballSprites"), want) << "sheet " << sheet;
        }
    }
}

// A level played on each board scene (levels 1, 2, 3, 5, then the first of each band).
const std::vector<std::pair<std::string, int>> kEveryBoard = {
    {"Level1", 1},   {"Level2", 2},    {"Level5", 3},    {"Level6", 5},    {"Level7", 7},    {"Level8", 13},
    {"Level9", 41},  {"Level10", 101}, {"Level11", 131}, {"Level12", 161}, {"Level13", 201}, {"Level14", 251}};

// Where each shown bowl slot of the board is drawn, in grid order.
std::vector<platform::Vec3> drawnSlots(platform::Harness& h) {
    std::vector<platform::Vec3> at;
    for (const auto& slot : h.find("Canvas/Scrollview")->children())
        if (slot->activeInHierarchy()) at.push_back(platform::drawnPosition(*slot));
    return at;
}

// Every row of bowls, full or short, stands in the middle of the screen: as much room to its
// left as to its right, before and after the extra bowl re-flows the grid.
TEST_F(Motion, EveryRowOfBowlsIsCentredWithAndWithoutTheExtraBowl) {
    for (const auto& [scene, level] : kEveryBoard) {
        open(scene, level);
        for (const char* layout : {"dealt", "with the extra bowl"}) {
            if (layout != std::string("dealt"))
                run("ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddBowl\nad rewarded earned\nframes 1\n"
                    "ad rewarded closed\nsettle\nexpect isAdBow true\n");
            const float cell = h.find("Canvas/Scrollview")->get<platform::GridLayout>()->cellSize().x;
            std::map<long, std::pair<float, float>> rows;  // by drawn height: leftmost and rightmost centre
            for (const platform::Vec3& at : drawnSlots(h)) {
                auto [it, fresh] = rows.try_emplace(std::lround(at.y), at.x, at.x);
                it->second = {std::min(it->second.first, at.x), std::max(it->second.second, at.x)};
            }
            EXPECT_GE(rows.size(), scene == std::string("Level1") || scene == std::string("Level2") ? 1u : 2u)
                << scene << ", " << layout;
            for (const auto& [y, ends] : rows) {
                const float left = ends.first - cell / 2, right = kCanvasWidth - (ends.second + cell / 2);
                EXPECT_NEAR(left, right, 1.0f) << scene << ", " << layout << ": the row at height " << y;
            }
        }
    }
}

// The extra bowl re-flows the grid (a bowl more to a row): the bowls the player was watching,
// and the balls in them, travel to their new places, never more than kGlideMaxStep from one
// frame to the next, while taps, bodies and rules have them there at once. At rest every ball
// is drawn on its body again.
TEST_F(Motion, TheExtraBowlsReflowGlidesEveryBowlAndBallToItsNewPlace) {
    float longest = 0, farthest = 0;
    for (const auto& [scene, level] : kEveryBoard) {
        float sceneLongest = 0, sceneFarthest = 0;
        int arrived = 0;  // the frame from which every bowl is drawn at its place
        open(scene, level);
        run("ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddBowl\n");
        std::vector<platform::Vec3> slots = drawnSlots(h);
        std::vector<std::vector<Point>> balls = pointsPerBowl(field(dump(), "ballDrawn"));
        run("ad rewarded earned\n");
        for (int f = 1; f <= 60; ++f) {
            run("frames 1\n");
            std::vector<platform::Vec3> nowSlots = drawnSlots(h);
            const std::string state = dump();
            const std::vector<std::vector<Point>> nowBalls = pointsPerBowl(field(state, "ballDrawn"));
            if (f == 1) {
                ASSERT_EQ(field(state, "isAdBow"), "true") << scene;
                ASSERT_EQ(nowSlots.size(), slots.size() + 1) << scene << ": the extra bowl shows";
                // It had no place before: it appears where it stands.
                const platform::Vec3 extra = nowSlots.back();
                const platform::Vec3 body = h.find("Canvas/Scrollview/Bowl0")->position();
                EXPECT_EQ(extra.x, body.x) << scene;
            }
            nowSlots.pop_back();
            float away = 0;
            for (size_t i = 0; i < slots.size(); ++i) {
                const float step = std::hypot(nowSlots[i].x - slots[i].x, nowSlots[i].y - slots[i].y);
                EXPECT_LE(step, platform::kGlideMaxStep + 0.01f) << scene << ", bowl slot " << i << ", frame " << f;
                sceneLongest = std::max(sceneLongest, step);
                const platform::Vec3 at = h.find("Canvas/Scrollview")->child(static_cast<int>(i))->position();
                away = std::max(away, std::hypot(nowSlots[i].x - at.x, nowSlots[i].y - at.y));
            }
            sceneFarthest = std::max(sceneFarthest, away);
            if (away > 0) arrived = f + 1;
            for (size_t k = 0; k < balls.size(); ++k)
                for (size_t j = 0; j < balls[k].size() && j < nowBalls[k].size(); ++j)
                    EXPECT_LE(distance(nowBalls[k][j], balls[k][j]), platform::kGlideMaxStep + 0.01f)
                        << scene << ", bowl " << k << ", ball " << j << ", frame " << f;
            slots = std::move(nowSlots);
            balls = nowBalls;
        }
        std::printf("%-8s re-flow: the farthest bowl starts %6.1f px from its place, steps at most %4.1f px a frame, "
                    "all arrive by frame %d\n", scene.c_str(), sceneFarthest, sceneLongest, arrived);
        longest = std::max(longest, sceneLongest);
        farthest = std::max(farthest, sceneFarthest);
        run("ad rewarded closed\nsettle\n");
        const std::string rest = dump();
        EXPECT_EQ(field(rest, "ballDrawn"), field(rest, "ballBodies")) << scene;
        EXPECT_EQ(field(rest, "bowlOffsets").find_first_not_of("[0,] "), std::string::npos) << field(rest, "bowlOffsets");
    }
    EXPECT_GT(farthest, 100.0f) << "a bowl is seen on its way, not at its new place at once";
    EXPECT_GT(longest, 20.0f) << "and it moves briskly";
}

}  // namespace
}  // namespace bowlful::testing

namespace bowlful::testing {
namespace {

int handOf(const std::string& state) {
    const std::string h = field(state, "hand");
    return h == "null" ? -1 : std::stoi(h);
}

// A first launch: the hand points at a bowl to lift from, then at where its ball goes, and
// after the first move it is gone for good, an undo notwithstanding. A lift elsewhere is pointed
// back at. A returning player replaying level 1, and the other boards, show no hand.
TEST_F(Motion, AFirstLaunchIsShownTheFirstMoveByAHand) {
    runner.setEntryScene(kEntryScene);
    run("frames 2\nexpect scene Level1\n");  // the game as it opens
    const std::string dealt = dump();
    const int from = handOf(dealt);
    ASSERT_GE(from, 1) << field(dealt, "hand");
    const int other = from == 1 ? 2 : 1;
    tap(other);
    run("frames 1\nexpect hand " + std::to_string(other) + "\n");  // put that back first
    tap(other);
    run("frames 1\nexpect hand " + std::to_string(from) + "\n");
    tap(from);
    run("frames 1\n");
    const int to = handOf(dump());
    ASSERT_GE(to, 0);
    EXPECT_NE(to, from);
    tap(to);
    run("frames 1\nexpect numUndo 0\nexpect hand null\nclick Canvas/BottomBar/Undo\nsettle\nexpect hand null\n");

    for (const auto& [scene, level, unlocked] : std::vector<std::tuple<std::string, int, int>>{{"Level1", 1, 2}, {"Level2", 2, 2}}) {
        run("set levelCurrent int " + std::to_string(level) + "\nset level int " + std::to_string(unlocked) + "\nload " +
            scene + "\nsettle\nexpect scene " + scene + "\nexpect hand null\n");
    }
}

// The hand bobs as if tapping; with reduced motion it holds still over the bowl.
TEST_F(Motion, TheFirstMovesHandHoldsStillWithReducedMotion) {
    runner.setEntryScene(kEntryScene);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        platform::ReducedMotion::setSystemWish(reduced);
        run("load Level1\nframes 2\n");
        ASSERT_GE(handOf(dump()), 1);
        float low = 1e9f, high = -1e9f;
        for (int f = 0; f < 60; ++f) {
            run("frames 1\n");
            const float y = h.find("Canvas/FirstMoveHand")->position().y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        if (reduced)
            EXPECT_EQ(high, low);
        else
            EXPECT_GT(high - low, 10.0f);
    }
}

}  // namespace
}  // namespace bowlful::testing

namespace bowlful::testing {
namespace {

// Dragging a ball: one finger through the runner's pointer, as the window feeds it.
class Drag : public Motion {
protected:
    platform::Vec2 placeOf(const std::string& what) {
        run("locate " + what + "\n");
        std::istringstream words(out.str().substr(out.str().find(": ") + 2));
        platform::Vec2 p;
        words >> p.x >> p.y;
        return p;
    }
    void pointer(const std::string& how, platform::Vec2 at) {
        run("pointer " + how + " " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n");
    }
    int clicksHeard(const std::string& state) {
        const std::string hooks = field(state, "hooks");
        int n = 0;
        for (size_t at = 0; (at = hooks.find("\"click\"", at)) != std::string::npos; ++at) ++n;
        return n;
    }
};

// Level 1's bowls: 1 "0 0 0 1", 2 "0 1 1 1", 3 empty.
constexpr const char* kLevel1 = "\"- / 0 0 0 1 / 0 1 1 1 / -\"";

// While the finger moves the lifted ball is drawn under it, on top of everything, and its body
// hovers over its bowl as after a tap; let go over another bowl, it flies from the finger into
// that bowl, never jumping.
TEST_F(Drag, TheBallIsDrawnUnderTheFingerAndFliesFromThereWhenLetGo) {
    open("Level1", 1);
    const platform::Vec2 from = placeOf("Bowl1"), to = placeOf("Bowl3");
    pointer("down", from);
    run("frames 2\nexpect upBall false\n");  // a press alone is no tap yet
    std::optional<Point> hover;
    for (const platform::Vec2 p : {platform::Vec2{from.x + 30, from.y + 40}, platform::Vec2{540, from.y + 260}, to}) {
        pointer("move", p);
        run("frames 3\n");
        const std::string state = dump();
        EXPECT_EQ(field(state, "position"), "\"- / 0 0 0 1^ / 0 1 1 1 / -\"");
        const Point drawn = topDrawn(state, 1);
        EXPECT_NEAR(drawn.at(0), p.x, 0.1f);
        EXPECT_NEAR(drawn.at(1), p.y, 0.1f);
        const Point body = pointsPerBowl(field(state, "ballBodies")).at(1).back();
        if (!hover) hover = body;
        EXPECT_EQ(body, *hover) << "the body stays where the lift put it";
    }
    EXPECT_NEAR((*hover)[0], from.x, 0.5f) << "over its own bowl";
    EXPECT_GT((*hover)[1], pointsPerBowl(field(dump(), "ballBodies")).at(1).at(2)[1] + 50) << "above the rest";

    pointer("up", to);
    Point last{to.x, to.y};
    for (int f = 0; f < 60; ++f) {
        run("frames 1\n");
        const Point now = topDrawn(dump(), 3);
        ASSERT_EQ(now.size(), 2u) << "bowl 3 took the ball";
        EXPECT_LE(distance(now, last), 60.0f) << "frame " << f << " after the release";
        last = now;
    }
    run("settle\n");
    const std::string rest = dump();
    EXPECT_EQ(field(rest, "position"), "\"- / 0 0 0 / 0 1 1 1 / 1\"");
    EXPECT_EQ(field(rest, "ballDrawn"), field(rest, "ballBodies"));
}

// Let go over no other bowl, the ball goes back to its place as a second tap on its bowl puts
// it back: no move made, none counted, and a button under the finger is not pressed.
TEST_F(Drag, ABallLetGoOverNoOtherBowlGoesBackToItsPlace) {
    struct Case {
        const char* where;
        std::vector<std::string> way;  // places of the moves; the last is where the finger comes up
        bool upLost = false;  // the release never came: the next press goes down there
    };
    const std::vector<Case> cases = {
        {"over nothing", {"nowhere"}},
        {"back over its own bowl", {"nowhere", "Bowl1"}},
        {"over the undo button", {"Canvas/BottomBar/Undo"}},
        {"over the extra bowl's button", {"Canvas/BottomBar/AddBowl"}},
        {"with its release lost outside the window", {"Bowl3"}, true},
    };
    const platform::Vec2 nowhere{540, 720};  // between the bowls and the buttons
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        open("Level1", 1);
        const std::string before = dump();
        const platform::Vec2 from = placeOf("Bowl1");
        pointer("down", from);
        platform::Vec2 at = from;
        for (const std::string& w : c.way) {
            at = w == "nowhere" ? nowhere : placeOf(w);
            pointer("move", at);
            run("frames 2\nexpect upBall true\n");
        }
        if (c.upLost) {
            at = nowhere;
            pointer("down", at);
        }
        pointer("up", at);
        run("settle\n");
        const std::string state = dump();
        EXPECT_EQ(field(state, "position"), kLevel1);
        EXPECT_EQ(field(state, "numUndo"), "-1");
        EXPECT_EQ(field(state, "Nundo"), field(before, "Nundo"));
        EXPECT_EQ(field(state, "scorLevel"), "0");
        EXPECT_EQ(field(state, "isAdWatched"), "false");
        EXPECT_EQ(clicksHeard(state), 2) << "the lift and the putting back";
        EXPECT_EQ(field(state, "ballDrawn"), field(state, "ballBodies"));
        const auto was = pointsPerBowl(field(before, "ballBodies")), is = pointsPerBowl(field(state, "ballBodies"));
        ASSERT_EQ(is.at(1).size(), was.at(1).size());
        for (size_t i = 0; i < is[1].size(); ++i) EXPECT_LT(distance(is[1][i], was[1][i]), 0.5f) << "ball " << i;
    }
}

// With motion reduced the finger still carries the ball, but let go it flies nowhere: from the
// next frame on it is drawn on its body, fading in.
TEST_F(Drag, WithReducedMotionALetGoBallIsDrawnOnItsBodyAtOnce) {
    for (const char* where : {"Bowl3", "nowhere"}) {
        SCOPED_TRACE(where);
        open("Level1", 1);
        run("set IsReducedMotion int 1\nframes 1\n");
        const platform::Vec2 from = placeOf("Bowl1");
        const platform::Vec2 to = std::string(where) == "nowhere" ? platform::Vec2{540, 720} : placeOf(where);
        pointer("down", from);
        pointer("move", to);
        run("frames 2\n");
        pointer("up", to);
        for (int f = 0; f < 40; ++f) {
            run("frames 1\n");
            const std::string state = dump();
            ASSERT_EQ(field(state, "ballDrawn"), field(state, "ballBodies")) << "frame " << f << " after the release";
        }
    }
}

// A finger never comes up quite where it went down: within the slop a press is the tap it
// always was, on a bowl or any button; beyond it, whichever way it went, a press on a bowl drags
// (here back to its own bowl, which puts the ball back), while a press on a button still taps
// it if let go on it.
TEST_F(Drag, APressThatWandersWithinTheSlopIsATap) {
    struct Case {
        const char* what;
        std::string on;
        platform::Vec2 wander;  // canvas points
        bool drags;
        std::string expect;
    };
    const float slop = platform::kDragSlopPoints;
    const std::string tapped = "expect upBall true", dragged = "expect upBall false\nexpect numUndo -1";
    const std::vector<Case> cases = {
        {"a bowl, still", "Bowl1", {0, 0}, false, tapped},
        {"a bowl, within the slop", "Bowl1", {slop - 1, 0}, false, tapped},
        {"a bowl, beyond it", "Bowl1", {slop + 1, 0}, true, dragged},
        {"a bowl, within the slop upwards", "Bowl1", {0, slop - 1}, false, tapped},
        {"a bowl, straight up beyond it", "Bowl1", {0, slop + 1}, true, dragged},
        {"a bowl, straight down beyond it", "Bowl1", {0, -(slop + 1)}, true, dragged},
        {"a bowl, aslant beyond it", "Bowl1", {slop * 0.8f, slop * 0.8f}, true, dragged},
        {"a button, within the slop", "Canvas/TopBar/Sound", {slop - 1, 0}, false, "expect prefs.IsSound 0"},
        {"a button, beyond it", "Canvas/TopBar/Sound", {slop + 10, 0}, false, "expect prefs.IsSound 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open("Level1", 1);
        run("set IsSound int 1\n");
        const platform::Vec2 at = placeOf(c.on), off{at.x + c.wander.x, at.y + c.wander.y};
        pointer("down", at);
        pointer("move", off);
        pointer("up", off);
        run(c.expect + "\n");
        EXPECT_EQ(clicksHeard(dump()), c.on == "Bowl1" ? (c.drags ? 2 : 1) : 0);
    }
}

}  // namespace
}  // namespace bowlful::testing
