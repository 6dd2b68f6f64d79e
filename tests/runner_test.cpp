// The automation runner: scripts played in-process through the command interpreter, and the
// game executable driven from the command line the way a bug report or replay drives it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/window.h"
#include "board/Board.h"
#include "common/ButtonNote.h"
#include "core/Solver.h"
#include "core/Json.h"
#include "as_player.h"
#include "dump_json.h"
#include "platform/harness.h"
#include "platform/motion.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/storage_faults.h"
#include "profile/Game.h"
#include "profile/LevelRouting.h"
#include "support/runner_fixture.h"
#include "scenes/Art.h"
#include "scenes/BoardScene.h"
#include "temp_dir.h"

namespace {

using bowlful::app::Runner;

using bowlful::testing::field;
using bowlful::testing::linesOf;

// Here `run` gives the runner's exit code and what the lines print piles up in `out`, for the
// tests about lines that fail.
class RunnerTest : public bowlful::testing::RunnerFixture {
protected:
    int run(const std::string& script) { return exec(script); }
};

TEST_F(RunnerTest, BadLinesStopTheScriptWithTheirLineNumber) {
    struct Case {
        std::string line;
        std::string message;
    };
    // The messages are fragments searched for in the error text, so a case names only the part it
    // cares about. Several rest on Level10 being loaded: its slots run from Bowl0 to Bowl10, which
    // makes Bowl11 unknown and 10 the last grid index.
    const std::vector<Case> cases = {
        {"jump 3", "unknown command \"jump\""},
        {"frames", "frames: too few words; usage: frames <N>"},
        {"frames ten", "the frame count must be a whole number from 0 to 1000000, not \"ten\""},
        {"wait -1", "the game time must be a number from 0 to 3600"},
        {"load Level3", "unknown scene \"Level3\""},
        {"click Canvas/Bottom/Undo", "no object \"Bottom\" under \"Canvas\" in scene \"Level10\""},
        {"click Canvas/BottomBar", "object \"Canvas/BottomBar\" has no button"},
        {"tap Bowl11", "no bowl slot \"Bowl11\""},
        {"tap 11", "the grid index must be a whole number from 0 to 10"},
        {"tap Bowl1 two", "the number of touches must be"},
        {"drag Bowl1", "drag: too few words; usage: drag <BowlK|grid index> <BowlK|grid index>"},
        {"drag Bowl1 Bowl12", "no bowl slot \"Bowl12\""},
        {"drag Bowl1 0", "a drag ends on another bowl; a press and release on one bowl is a tap"},
        {"pointer sideways 1 2", "pointer: the pointer goes down, moves or comes up, not \"sideways\"; usage: pointer down|move|up <x> <y>"},
        {"pointer down 1 y", "y must be a number"},
        {"ad rewarded won", "the rewarded ad has no event \"won\""},
        {"ad interstitial earned", "the interstitial ad has no event \"earned\""},
        {"ad banner failed", "ad failed needs a message"},
        {"ad video loaded", "unknown ad \"video\""},
        {"set level int 1.5", "the value must be a whole number"},
        {"set level number 1", "unknown value type \"number\""},
        {"echo \"open", "a quoted word has no closing quote"},
        {"expect scene Level9", "expect scene: is \"Level10\", not Level9"},
        {"expect bowls.12 []", "the state has no field \"bowls.12\""},
    };
    for (const Case& c : cases) {
        out.str("");
        err.str("");
        // Each case loads Level10 again, so a ball or pointer left over from the previous case
        // cannot change the outcome of this one.
        EXPECT_NE(run("load Level10\n\n# a comment\n" + c.line + "\necho not reached\n"), 0) << c.line;
        // rfind with position 0 can match only at the very start, so this tests for a prefix, not
        // for the text appearing somewhere.
        EXPECT_EQ(err.str().rfind("test:4: ", 0), 0u) << c.line << " -> " << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.line << " -> " << err.str();
        EXPECT_EQ(out.str().find("not reached"), std::string::npos) << c.line;
    }
}

// A press the game ignores is not a script error: the run still ends with 0 and the reason goes to
// out. That is why these scripts check both the exit code and the printed lines.
TEST_F(RunnerTest, IgnoredPressesAreReportedAndTouchesReachTheBoard) {
    ASSERT_EQ(run("load Level10\n"
                  "tap Bowl0\n"          // the extra bowl is hidden until granted
                  "tap Bowl1 2\n"        // a second finger cancels the tap
                  "expect upBall false\n"
                  "tap 0\n"              // grid child 0 holds bowl 1
                  "expect upBall true\n"
                  "expect nTable 1\n"),
              0)
        << err.str();
    EXPECT_NE(out.str().find("tap Bowl0: ignored, it is inactive"), std::string::npos) << out.str();
    // A drag that carries nothing says why.
    out.str("");
    // After the reload, Bowl0 is hidden again and its drag is ignored. The tap lifts a ball of
    // Bowl2, and the drag from Bowl1 must then neither carry that ball nor count as a tap, so
    // nTable still names bowl 2.
    ASSERT_EQ(run("load Level10\ndrag Bowl0 Bowl1\ntap Bowl2\ndrag Bowl1 Bowl3\nexpect nTable 2\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "drag Bowl0 Bowl1: ignored, Bowl0: it is inactive\n"
                         "drag Bowl1 Bowl3: nothing carried, the ball lifted from Bowl2 stays lifted\n");
    out.str("");
    // The ball of Bowl2 is still lifted from the run before, so the first tap puts it back.
    // Without that tap the drag would report the lifted ball that stays, not that Bowl9 has
    // nothing to lift.
    ASSERT_EQ(run("tap Bowl2\ndrag Bowl9 Bowl1\n"), 0) << err.str();  // bowl 9 is dealt empty
    EXPECT_EQ(out.str(), "drag Bowl9 Bowl1: nothing carried, no ball of Bowl9 could be lifted\n");
}

// The dump, settled, after `script` played on a new game's first level.
std::string dumpAfter(const std::string& script) {
    platform::Harness h;
    bowlful::registerGameScenes(h.engine());
    const auto played = bowlful::testing::playScript(
        h, "set level int 1\nset levelCurrent int 1\nload Level1\nsettle\n" + script + "\nsettle\ndump\n");
    EXPECT_EQ(played.code, 0) << played.err;
    return bowlful::testing::lastDumpIn(played.out);
}

// Two settled dumps tell the same game: every field alike but where the balls lie, which may
// differ by a hair (a dragged ball flies from the finger, so the physics settles a few frames
// apart) and the frame count that follows from it.
void expectSameGame(const std::string& a, const std::string& b, const std::string& what) {
    using bowlful::testing::pointsPerBowl;
    const auto withoutPlaces = [](std::string json) {
        std::string why;
        const auto tree = bowlful::parseJson(json, &why);
        std::vector<std::pair<size_t, size_t>> cut;
        for (const char* path : {"frame", "ballBodies", "ballDrawn"})
            if (const bowlful::Json* at = tree ? tree->at(path) : nullptr) cut.emplace_back(at->begin, at->end);
        std::sort(cut.rbegin(), cut.rend());
        for (auto [from, to] : cut) json.replace(from, to - from, "0");
        return json;
    };
    EXPECT_EQ(withoutPlaces(a), withoutPlaces(b)) << what;
    for (const char* path : {"ballBodies", "ballDrawn"}) {
        const auto pa = pointsPerBowl(field(a, path)), pb = pointsPerBowl(field(b, path));
        ASSERT_EQ(pa.size(), pb.size()) << what;
        for (size_t k = 0; k < pa.size(); ++k) {
            ASSERT_EQ(pa[k].size(), pb[k].size()) << what << ", bowl " << k;
            for (size_t i = 0; i < pa[k].size(); ++i)
                EXPECT_LT(std::hypot(pa[k][i][0] - pb[k][i][0], pa[k][i][1] - pb[k][i][1]), 0.5f)
                    << what << ": " << path << " of bowl " << k << ", ball " << i;
        }
    }
}

// A drag is the two taps it stands for: the position, the history, the move count, the sounds.
TEST(RunnerDrag, ADragPlaysAsTheTapsItStandsFor) {
    // Each case gives one play written as drags and as taps. The two sides need not have the same
    // number of presses: a drag that carries nothing equals only the tap on its starting bowl, and
    // a press beside a lifted ball equals no tap at all.
    struct Case {
        const char* what;
        std::string drags, taps;
    };
    // The level's bowls: 1 "0 0 0 1", 2 "0 1 1 1" (full), 3 empty.
    const std::vector<Case> cases = {
        {"a drop", "drag Bowl1 Bowl3", "tap Bowl1\ntap Bowl3"},
        {"a drop on a full bowl: refused", "drag Bowl1 Bowl2", "tap Bowl1\ntap Bowl2"},
        {"by grid index", "drag 1 2", "tap 1\ntap 2"},
        {"the ball a tap lifted", "tap Bowl1\ndrag Bowl1 Bowl3", "tap Bowl1\ntap Bowl3"},
        {"from an empty bowl: its tap, nothing carried", "drag Bowl3 Bowl1", "tap Bowl3"},
        {"from beside a lifted ball: a press that slid off", "tap Bowl2\ndrag Bowl1 Bowl3", "tap Bowl2"},
    };
    for (const Case& c : cases) {
        const std::string dragged = dumpAfter(c.drags);
        expectSameGame(dragged, dumpAfter(c.taps), c.what);
        // Guards the comparison itself: two runs that both printed nothing would give equal empty
        // strings and pass, so the dump must also show that Level1 was really played.
        EXPECT_NE(dragged.find("\"scene\":\"Level1\""), std::string::npos) << c.what << ": " << dragged;
    }
}

TEST(RunnerDrag, ALevelWonByDragsIsWonAsByTapsWithTheSameReward) {
    std::string drags, taps;
    {
        platform::Harness h;
        bowlful::registerGameScenes(h.engine());
        const auto played = bowlful::testing::playScript(h, "set level int 1\nset levelCurrent int 1\nload Level1\nsettle\n");
        ASSERT_EQ(played.code, 0) << played.err;
        const bowlful::SolveResult r = bowlful::solve(bowlful::activeBoard(h.scene())->position());
        ASSERT_EQ(r.outcome, bowlful::SolveOutcome::Solved);
        for (const bowlful::rules::Move& m : r.moves) {
            const std::string from = "Bowl" + std::to_string(m.from), to = "Bowl" + std::to_string(m.to);
            drags += "drag " + from + " " + to + "\nsettle\n";
            taps += "tap " + from + "\ntap " + to + "\nsettle\n";
        }
    }
    // A refused drop on the way counts against the reward for both alike.
    const std::string dragged = dumpAfter("drag Bowl1 Bowl2\ntap Bowl2\nsettle\n" + drags);
    expectSameGame(dragged, dumpAfter("tap Bowl1\ntap Bowl2\ntap Bowl2\nsettle\n" + taps), "the level");
    EXPECT_EQ(field(dragged, "isCompleted"), "true");
    EXPECT_EQ(field(dragged, "prefs.level"), "2");
}

TEST_F(RunnerTest, LocateAndTextsTellWhereThingsShowAndWhatTheySay) {
    ASSERT_EQ(run("load Level1\nlocate Bowl1\nlocate Canvas/PanelLevelCompleted\ntexts\n"), 0) << err.str();
    const auto lines = linesOf(out.str());
    const platform::Vec3 slot = platform::drawnPosition(*h.find("Canvas/Scrollview/Bowl1"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Canvas/Scrollview/Bowl1: " + bowlful::toText(bowlful::jreal(std::round(slot.x * 10) / 10)) + " " +
                            bowlful::toText(bowlful::jreal(std::round(slot.y * 10) / 10)));
    EXPECT_NE(lines[1].find(" (hidden)"), std::string::npos) << lines[1];
    const std::string texts = out.str();
    EXPECT_NE(texts.find("Canvas/BottomBar/Undo/Count: \"5\"\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Canvas/BottomBar/Undo/Caption: \"UNDO\"\n"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("PanelLevelCompleted/"), std::string::npos) << "the hidden card's texts are not on screen";
    EXPECT_NE(run("locate Nowhere\n"), 0);
    EXPECT_NE(err.str().find("no object \"Nowhere\" in scene \"Level1\""), std::string::npos) << err.str();
}

TEST_F(RunnerTest, DumpShowsTheBoardTheStoreAndOnlyNewLogLines) {
    // Bytes a player never types but a damaged store may hold: the dump stays valid JSON.
    ASSERT_EQ(run("load Level10\nsettle\ndump\n"
                  "set isTheme text \"say \\\"hi\\\"\\\\\\n\" \x01\xff caf\xc3\xa9\n"
                  "set Coins int 500\n"),
              0)
        << err.str();
    const std::string first = lastDump();
    EXPECT_EQ(field(first, "scene"), "\"Level10\"");
    EXPECT_EQ(field(first, "log"), "[\"Count = 11\"]");
    EXPECT_EQ(field(first, "prefs.levelCurrent"), "null");  // in prefs: nothing stored yet

    // Lift the top ball of bowl 1 and drop it on empty bowl 9.
    bowlful::Board& b = board();
    const auto& bowl1 = b.ballLists()[1];
    // The highest ball is the one a tap lifts. It is looked up before the taps, while the settled
    // balls still rest in bowl 1, and its tag is compared afterwards with what bowl 9 holds. Bowl
    // 1 must not be empty, since the iterator is dereferenced.
    const auto top = *std::max_element(bowl1.begin(), bowl1.end(),
                                       [](auto* x, auto* y) { return x->position().y < y->position().y; });
    ASSERT_EQ(run("tap Bowl1\ntap Bowl9\nsettle\ndump\n"), 0) << err.str();
    const std::string second = lastDump();

    EXPECT_EQ(field(second, "prefs.isTheme"), "\"say \\\"hi\\\"\\\\\\n \\u0001\\ufffd caf\xc3\xa9\"");
    EXPECT_EQ(field(second, "prefs.Coins"), "500");
    EXPECT_EQ(field(second, "coins"), "500");  // the wallet follows the stored balance
    EXPECT_EQ(field(second, "log"), "[]");     // nothing new: a drop on an empty bowl logs nothing
    const std::string bowls = field(second, "bowls");
    EXPECT_TRUE(bowls.ends_with("],[\"" + top->tag + "\"],[]]")) << bowls;  // bowls 9 and 10
    // Each ball is one quoted tag and so two quotes: 32 balls give 64. The count shows that the
    // move neither lost nor doubled a ball.
    EXPECT_EQ(std::count(bowls.begin(), bowls.end(), '"'), 2 * 32) << bowls;           // 8 colours x 4
    EXPECT_EQ(field(second, "upBall"), "false");
    EXPECT_EQ(field(second, "numUndo"), "0");
    EXPECT_EQ(field(second, "scorLevel"), "1");
    EXPECT_EQ(field(second, "bowlSprites").substr(0, 9), "[\"bowl3\",");
    // One click for each of the two taps and nothing else: the sounds of the load went out with
    // the first dump.
    EXPECT_EQ(field(second, "hooks"), "[{\"kind\":\"sound\",\"detail\":\"click\"},{\"kind\":\"sound\",\"detail\":\"click\"}]");
}

// The dump shows the settings as the panel does, each from the store, reduced motion with
// whether it follows the system.
TEST_F(RunnerTest, DumpShowsTheSettings) {
    // Nothing about the settings is stored yet, so this first dump shows their defaults, with
    // reduced motion taken from the system.
    ASSERT_EQ(run("load Level10\nframes 1\ndump\n"), 0) << err.str();
    EXPECT_EQ(field(lastDump(), "settings"),
              "{\"sound\":true,\"vibration\":true,\"symbols\":false,\"reducedMotion\":false,"
              "\"reducedMotionFollowsSystem\":true,\"language\":\"\",\"languageName\":\"English\"}");
    platform::ReducedMotion::setSystemWish(true);
    // The store now holds a value for three settings but none for reduced motion, so that one
    // alone follows the system's wish and turns true.
    ASSERT_EQ(run("set IsSound int 0\nset IsVibrate int 0\nset IsSymbols int 1\ndump\n"), 0) << err.str();
    EXPECT_EQ(field(lastDump(), "settings"),
              "{\"sound\":false,\"vibration\":false,\"symbols\":true,\"reducedMotion\":true,"
              "\"reducedMotionFollowsSystem\":true,\"language\":\"\",\"languageName\":\"English\"}");
    // A stored 0 is a choice, not the same as nothing stored: it overrides the system's wish and
    // ends the following.
    ASSERT_EQ(run("set IsReducedMotion int 0\ndump\n"), 0) << err.str();
    EXPECT_EQ(field(lastDump(), "settings.reducedMotion"), "false") << "the player's choice over the system's";
    EXPECT_EQ(field(lastDump(), "settings.reducedMotionFollowsSystem"), "false");
}

// A long script keeps only what its next dump can show: what a dump took is let go, and
// between dumps the newest kBacklog lines and hooks.
TEST_F(RunnerTest, DumpShowsTheStatisticsAndWhatTheLastWinRecorded) {
    ASSERT_EQ(run("set levelCurrent int 101\nset level int 101\nset dailyWon int 4\nset totalMoves int 7\n"
                  "load Level10\ndump\n"),
              0)
        << err.str();
    const std::string before = field(lastDump(), "stats");
    EXPECT_EQ(field(before, "levelsWon"), "0");
    EXPECT_EQ(field(before, "dailyWon"), "4");
    EXPECT_EQ(field(before, "lastWin"), "null");
    out.str("");
    ASSERT_EQ(run("play-solution\ndump\n"), 0) << err.str();
    int moves = 0;
    ASSERT_EQ(std::sscanf(linesOf(out.str())[0].c_str(), "played %d moves", &moves), 1) << out.str();
    const std::string dump = lastDump(), stats = field(dump, "stats");
    EXPECT_EQ(field(stats, "levelsWon"), "1");
    EXPECT_EQ(field(stats, "perfectWins"), "1");  // the solver's way is a shortest one
    EXPECT_EQ(field(stats, "fewestMovesPercent"), "100");
    EXPECT_EQ(field(stats, "totalMoves"), std::to_string(7 + moves));
    EXPECT_EQ(field(stats, "lastWin.level"), "101");
    EXPECT_EQ(field(stats, "lastWin.moves"), std::to_string(moves));
    EXPECT_EQ(field(stats, "lastWin.best"), std::to_string(moves));
    EXPECT_EQ(field(stats, "lastWin.inPar"), "true");
    EXPECT_EQ(field(stats, "lastWin.giftCoins"), "0");
    EXPECT_EQ(field(dump, "prefs.levelsWon"), "1");
    // The won board's counter and its reward are two fields.
    EXPECT_EQ(field(dump, "scorLevel"), std::to_string(moves));
    EXPECT_EQ(field(dump, "reward"), std::to_string(bowlful::findProfile("Level10")->tiers.rewardFor(moves)));
}

TEST_F(RunnerTest, WhatIsRecordedIsDrainedByDumpsAndCappedBetweenThem) {
    // This dump takes what the load recorded, so the counting below starts from empty lists and
    // the line numbers tell exactly which entries were dropped.
    ASSERT_EQ(run("load Level10\ndump\n"), 0) << err.str();
    EXPECT_TRUE(platform::Log::lines().empty());
    EXPECT_TRUE(platform::Hooks::recorded().empty());
    const size_t cap = Runner::kBacklog;
    for (size_t i = 0; i < cap + 50; ++i) {
        platform::Log::write("line " + std::to_string(i));
        platform::Hooks::emit({platform::HookKind::Sound, "click " + std::to_string(i), {}});
        // Gives the runner a turn after each pair while playing no frame, so the game adds no
        // lines or sounds of its own to the counts.
        ASSERT_EQ(run("frames 0\n"), 0) << err.str();
    }
    EXPECT_EQ(platform::Log::lines().size(), cap);
    EXPECT_EQ(platform::Hooks::recorded().size(), cap);
    ASSERT_EQ(run("dump\n"), 0) << err.str();
    const std::string log = field(lastDump(), "log");
    EXPECT_TRUE(log.starts_with("[\"line 50\",\"line 51\",")) << log.substr(0, 80);
    EXPECT_TRUE(log.ends_with(",\"line " + std::to_string(cap + 49) + "\"]")) << log.substr(log.size() - 40);
    EXPECT_NE(field(lastDump(), "hooks").find("\"click 50\""), std::string::npos);
    EXPECT_TRUE(platform::Log::lines().empty());
    EXPECT_TRUE(platform::Hooks::recorded().empty());
}

TEST_F(RunnerTest, AdEventsReachTheBoardOnTheNextFrame) {
    // An ad command only reports an event; the board learns of it in the next frame, hence a
    // "frames 1" before each check that depends on it. The words after "failed" are taken as one
    // message without quotes.
    ASSERT_EQ(run("load Level10\n"
                  "ad rewarded loaded\n"
                  "expect rewardedLoaded false\n"  // reported, not yet delivered
                  "frames 1\n"
                  "expect rewardedLoaded true\n"
                  "click Canvas/BottomBar/AddBowl\n"
                  "expect rewardedShowing true\n"  // manual: on screen until the script ends it
                  "ad rewarded closed\n"
                  "frames 1\n"
                  "ad rewarded earned\n"           // after closed, and still granted
                  "frames 1\n"
                  "expect isAdBow true\n"
                  "ad rewarded failed No fill today\n"
                  "frames 1\n"
                  "dump\n"),
              0)
        << err.str();
    EXPECT_NE(field(lastDump(), "log").find("HandleRewardedAdFailedToLoad event received with message: No fill today"),
              std::string::npos)
        << lastDump();
}

TEST_F(RunnerTest, TheEntrySceneOpensBeforeTheFirstCommandThatNeedsAScene) {
    EXPECT_NE(run("set level int 3\nframes 1\n"), 0);
    EXPECT_NE(err.str().find("test:2: no scene is loaded"), std::string::npos) << err.str();

    runner.setEntryScene(bowlful::kEntryScene);
    // The store is prepared first; the entry board then sends the player to the saved level.
    ASSERT_EQ(run("set levelCurrent int 101\nset level int 101\nexpect scene Level10\nexpect levelCurrent 101\n"), 0)
        << err.str();
}

// --- the board screen in a wide window ---------------------------------------------------------

class WideScreen : public bowlful::testing::RunnerFixture {
protected:
    // Valid only after open has loaded a board scene. A reference kept across another open would
    // point at the board of the old scene, so the tests ask again.
    bowlful::Board& board() { return *bowlful::activeBoard(h.scene()); }
    struct Box {
        float left, right, bottom, top;
        // The y axis points up, so bottom is the smaller number. The comparisons are strict: boxes
        // from 0 to 10 and from 10 to 20 share an edge and do not overlap.
        bool overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
    };
    // Where the object at `path` is drawn (as `locate` tells it), with its rectangle.
    Box boxOf(const std::string& path, platform::Vec2 size) {
        // The place is the centre of the box: x 300 with a width of 100 runs from 250 to 350.
        // Since locate rounds to a tenth, an edge can be off by up to 0.05.
        const Place p = locate(path);
        EXPECT_TRUE(p.shown) << path;
        return {p.x - size.x / 2, p.x + size.x / 2, p.y - size.y / 2, p.y + size.y / 2};
    }
    // Uses the object's own size. The path must exist, as the result of find is dereferenced; bowl
    // slots are measured with kCell through the other overload instead.
    Box boxOf(const std::string& path) { return boxOf(path, h.find(path)->size); }
    // The board screen's buttons: both bars' and the level label, by path.
    std::vector<std::string> barItems() {
        // The level label and the coins are named by hand because the loop below takes only direct
        // children of the bars that carry a Button.
        std::vector<std::string> paths{"Canvas/Board/LevelLabel", "Canvas/TopBar/Coins"};
        for (const char* bar : {"Canvas/TopBar", "Canvas/BottomBar"})
            for (const auto& c : h.find(bar)->children())
                if (c->get<platform::Button>()) paths.push_back(c->path());
        return paths;
    }
    // Every object's place, by path (the balls left out when they are not asked for). The
    // first move's hand bobs with the clock, so it has no one place.
    std::map<std::string, platform::Vec3> places(bool balls) {
        // Walks the scene tree depth first. Siblings such as the balls of a bowl can share a path,
        // so the number of entries so far is added to keep each key unique. The keys match between
        // two calls only if the tree has the same order and the same objects are left out.
        std::map<std::string, platform::Vec3> all;
        const auto visit = [&](auto& self, const platform::GameObject& o) -> void {
            if (o.name() == "FirstMoveHand") return;
            if (balls || o.name() != "Ball") all[o.path() + "#" + std::to_string(all.size())] = o.position();
            for (const auto& c : o.children()) self(self, *c);
        };
        visit(visit, h.scene().root());
        return all;
    }
    void expectSamePlaces(const std::map<std::string, platform::Vec3>& a, const std::map<std::string, platform::Vec3>& b) {
        // Asserted before the loop, which steps through both maps but checks only the first for
        // its end.
        ASSERT_EQ(a.size(), b.size());
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            EXPECT_EQ(i->first, j->first);
            EXPECT_NEAR(i->second.x, j->second.x, 0.01) << i->first;
            EXPECT_NEAR(i->second.y, j->second.y, 0.01) << i->first;
        }
    }
};

// A tap meant for NEXT lands on NEXT whether the gift row shows or not: the row comes and goes
// under it, at the card's foot.
TEST_F(WideScreen, NextStandsInTheSamePlaceWithAndWithoutTheGift) {
    for (const char* window : {"1080x1920", "1080x2400", "1366x768", "1920x1080"}) {
        SCOPED_TRACE(window);
        std::optional<Place> without;
        for (const char* meter : {"0", "0.99"}) {
            run(std::string("window ") + window + "\nset levelCurrent int 40\nset level int 40\nset score float " + meter +
                "\nload Level10\nplay-solution\nsettle\n");
            const Place next = locate("Canvas/PanelLevelCompleted/Card/NextButton");
            const Place gift = locate("Canvas/PanelLevelCompleted/Card/buttonGift");
            ASSERT_TRUE(next.shown);
            ASSERT_EQ(gift.shown, std::string(meter) != "0");
            if (!without) {
                without = next;
                continue;
            }
            EXPECT_NEAR(next.x, without->x, 0.5);
            EXPECT_NEAR(next.y, without->y, 0.5);
            // Where NEXT stood, a tap finds NEXT, never the gift.
            EXPECT_EQ(h.scene().findPath("Canvas/PanelLevelCompleted/Card/NextButton"),
                      platform::objectAt(h.scene(), {without->x, without->y}));
        }
    }
}

TEST_F(WideScreen, InAWideWindowTheBarsStandBesideTheBowlsWhichTakeTheFullHeight) {
    struct Case {
        const char* scene;
        int level;
    };
    for (const Case& c : {Case{"Level1", 1}, Case{"Level9", 41}, Case{"Level14", 263}}) {
        SCOPED_TRACE(c.scene);
        run("window 1920x1080\n");
        open(c.scene, c.level);
        // The canvas takes the window's own shape: its foot, the banner's strip, is the window's.
        const platform::Vec2 canvas = h.scene().canvasSize();
        EXPECT_NEAR(canvas.x / canvas.y, 1920.0f / 1080.0f, 0.001f);
        // The window's height holds far fewer canvas points than the phone column's 1920, so
        // every bowl is drawn that much taller.
        EXPECT_LT(canvas.y * 1.4f, bowlful::kCanvasHeight);
        float bowlsLeft = canvas.x, bowlsRight = 0;
        std::vector<Box> boxes;
        for (const auto& slot : board().ui.Scrollview->children()) {
            if (!slot->activeSelf()) continue;
            const Box b = boxOf(slot->path(), bowlful::kCell);
            bowlsLeft = std::min(bowlsLeft, b.left);
            bowlsRight = std::max(bowlsRight, b.right);
            boxes.push_back(b);
        }
        for (const std::string& item : barItems()) {
            const Box b = boxOf(item);
            const bool topBar = item.find("BottomBar") == std::string::npos;
            if (topBar) {
                EXPECT_LT(b.right, bowlsLeft) << item << " stands left of the bowls";
            } else {
                EXPECT_GT(b.left, bowlsRight) << item << " stands right of the bowls";
            }
            for (const Box& other : boxes) EXPECT_FALSE(b.overlaps(other)) << item << " covers another button or a bowl";
            boxes.push_back(b);
        }
        for (const Box& b : boxes) {
            EXPECT_GE(b.bottom, bowlful::kBannerHeight) << "nothing the player needs lies under the banner";
            EXPECT_GE(b.left, 0);
            EXPECT_LE(b.right, canvas.x);
            EXPECT_LE(b.top, canvas.y);
        }
    }
}

TEST_F(WideScreen, PressesOnTheMovedBowlsAndButtonsLandOnThem) {
    run("window 1920x1080\n");
    open("Level14", 263);
    const auto pressAt = [this](const std::string& path) {
        const Place p = locate(path);
        EXPECT_EQ(run("press-at " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nsettle\n"), "") << path;
    };
    const std::string dealt = board().snapshot().position;
    pressAt("Canvas/Scrollview/Bowl1");
    EXPECT_EQ(board().state().lifted, 1);
    pressAt("Canvas/Scrollview/Bowl13");  // an empty bowl
    EXPECT_FALSE(board().state().lifted);
    EXPECT_NE(board().snapshot().position, dealt);
    pressAt("Canvas/BottomBar/Undo");
    EXPECT_EQ(board().snapshot().position, dealt);
    // The shop, made for the phone column, is drawn fitted over the wide board: a press where
    // its close button is drawn lands on it.
    const platform::Vec2 wide = h.scene().canvasSize();
    pressAt("Canvas/TopBar/Shop");
    ASSERT_TRUE(h.find("Canvas/PanelShop")->activeSelf());
    EXPECT_EQ(h.scene().canvasSize(), wide);
    // Just beside the close button as drawn (smaller than its points): the panel's, not the button's.
    const platform::GameObject& close = *h.find("Canvas/PanelShop/Card/Close");
    const Place c = locate("Canvas/PanelShop/Card/Close");
    ASSERT_LT(close.drawnScale(), 0.9f);
    const float beside = c.x - close.size.x * close.drawnScale() / 2 - 8;
    EXPECT_NE(run("press-at " + std::to_string(beside) + " " + std::to_string(c.y) + "\nsettle\n").find("no button there"),
              std::string::npos);
    EXPECT_TRUE(h.find("Canvas/PanelShop")->activeSelf());
    pressAt("Canvas/PanelShop/Card/Close");
    EXPECT_FALSE(h.find("Canvas/PanelShop")->activeSelf());
    EXPECT_EQ(h.scene().canvasSize(), wide);
}

TEST_F(WideScreen, ANoteByAMovedButtonStandsByItInsideTheWindow) {
    run("window 1920x1080\n");
    open("Level7", 7);
    // Too few coins for a hint: the note says so under the hint's own button, in the right column.
    const Place hint = locate("Canvas/BottomBar/Hint");
    // open gave no coins, so the press cannot buy the hint. The shortfall in the note, 25, is
    // therefore the whole price.
    run("press-at " + std::to_string(hint.x) + " " + std::to_string(hint.y) + "\nframes 60\n");
    ASSERT_EQ(textAt("Canvas/ButtonNote/Text"), "Need 25 more coins");
    const Box note = boxOf("Canvas/ButtonNote");
    // The note must span the button's centre from left to right without leaving the canvas. With y
    // pointing up, its top edge must lie below that centre by less than the button's height: for a
    // button at 500 that is 120 tall, between 380 and 500.
    EXPECT_LT(note.left, hint.x);
    EXPECT_GT(note.right, hint.x);
    EXPECT_LE(note.right, h.scene().canvasSize().x);
    EXPECT_LT(note.top, hint.y);
    EXPECT_GT(note.top, hint.y - h.find("Canvas/BottomBar/Hint")->size.y);
}

TEST_F(WideScreen, APortraitWindowKeepsTheBoardAsBuiltAndAResizeReLaysIt) {
    open("Level1", 1);
    const auto built = places(true);
    const auto builtWithoutBalls = places(false);
    // No wider than 4:3: the phone column, every object where the scene put it.
    for (const char* window : {"1080x1920", "540x960", "1440x1080"}) {
        SCOPED_TRACE(window);
        run(std::string("window ") + window + "\n");
        open("Level1", 1);
        expectSamePlaces(places(true), built);
    }
    // Wide and back at run time, without a new scene: every piece returns to its place.
    run("window 1920x1080\nframes 1\nsettle\n");
    EXPECT_NE(h.find("Canvas/BottomBar")->position().x, built.begin()->second.x);
    EXPECT_NE(places(false), builtWithoutBalls);
    run("window 1080x1920\nframes 1\nsettle\n");
    expectSamePlaces(places(false), builtWithoutBalls);
}

TEST_F(WideScreen, TheHintsGlowsStayOnTheirBowlsThroughAResize) {
    open("Level7", 7, 100);
    run("click Canvas/BottomBar/Hint\nframes 30\n");
    const auto slotUnder = [this](const platform::GameObject& mark) -> const platform::GameObject* {
        for (const auto& slot : board().ui.Scrollview->children())
            if (std::fabs(slot->position().x - mark.position().x) < 0.5f && std::fabs(slot->position().y - mark.position().y) < 0.5f)
                return slot.get();
        return nullptr;
    };
    std::vector<std::pair<const platform::GameObject*, const platform::GameObject*>> marks;
    for (const char* path : {"Canvas/HintFrom", "Canvas/HintTo"}) {
        const platform::GameObject& mark = *h.find(path);
        ASSERT_TRUE(mark.activeSelf()) << path;
        ASSERT_NE(slotUnder(mark), nullptr) << path;
        marks.push_back({&mark, slotUnder(mark)});
    }
    const float before = marks[0].second->position().x;
    for (const char* window : {"1920x1080", "1600x1000", "1080x1920"}) {
        SCOPED_TRACE(window);
        run(std::string("window ") + window + "\nframes 1\nsettle\n");
        for (auto [mark, slot] : marks) EXPECT_EQ(slotUnder(*mark), slot) << mark->name() << " left its bowl";
        if (std::string(window) == "1920x1080") {
            EXPECT_NE(marks[0].second->position().x, before) << "the bowls moved";
        }
    }
}

TEST_F(WideScreen, TheExtraBowlJoinsTheWideGridAndKeepsItsOwnGridInPortrait) {
    const char* extraBowl =
        "ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddBowl\nad rewarded earned\nframes 1\n"
        "ad rewarded closed\nsettle\nexpect isAdBow true\n";
    open("Level1", 1);
    run(extraBowl);
    const auto portrait = places(false);
    run("window 1920x1080\n");
    open("Level1", 1);
    const platform::Vec2 canvas = h.scene().canvasSize();
    run(extraBowl);
    EXPECT_EQ(h.scene().canvasSize(), canvas) << "room for the extra bowl was there from the start";
    const float column = boxOf("Canvas/TopBar/Coins").right;
    std::vector<Box> bowls;
    for (const auto& slot : board().ui.Scrollview->children()) {
        const Box b = boxOf(slot->path(), bowlful::kCell);
        EXPECT_GT(b.left, column) << slot->path();
        for (const Box& other : bowls) EXPECT_FALSE(b.overlaps(other)) << slot->path();
        bowls.push_back(b);
    }
    run("window 1080x1920\nframes 1\nsettle\n");
    expectSamePlaces(places(false), portrait);
}

// Every window shape keeps its one layout from the last drop to the card and under every panel:
// the phone column, a tall phone's taller column, a laptop's and a desktop's wide screen.
TEST_F(WideScreen, TheCardAndEveryPanelStandInTheWindowsOwnLayout) {
    struct Case {
        int w, h;
        platform::Vec2 canvas;  // {0, 0}: the window's own shape, in points the layout chooses
    };
    const Case cases[] = {{1080, 1920, {1080, 1920}}, {1080, 2400, {1080, 2400}}, {1366, 768, {}}, {1920, 1080, {}}};
    for (const Case& c : cases) {
        const std::string window = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(window);
        run("window " + window + "\n");
        open("Level10", 117);
        const platform::Vec2 canvas = h.scene().canvasSize();
        if (c.canvas.x > 0) {
            EXPECT_EQ(canvas, c.canvas);
        } else {
            EXPECT_NEAR(canvas.x / canvas.y, static_cast<float>(c.w) / c.h, 0.002f);
        }
        // The level's name at the top of the screen, however tall it is.
        EXPECT_GT(locate("Canvas/Board/LevelLabel").y, canvas.y - 200);
        const Place bar = locate("Canvas/BottomBar");
        // The screen keeps its layout: same canvas, the bottom bar where it was.
        const auto same = [&](const char* when) {
            EXPECT_EQ(h.scene().canvasSize(), canvas) << when;
            const Place now = locate("Canvas/BottomBar");
            EXPECT_NEAR(now.x, bar.x, 0.1) << when;
            EXPECT_NEAR(now.y, bar.y, 0.1) << when;
        };
        // A panel dims the whole screen; what it holds stands inside it, its words at least as
        // large on screen as a 1080x1920 phone shows them at this window's size.
        const float phone = std::min(c.w / 1080.0f, c.h / 1920.0f);
        const float screen = std::min(c.w / canvas.x, c.h / canvas.y);
        const auto fitted = [&](const std::string& panelPath, const std::string& cardPath) {
            SCOPED_TRACE(panelPath);
            const platform::GameObject& panel = *h.find(panelPath);
            ASSERT_TRUE(panel.activeInHierarchy());
            const platform::Vec3 at = panel.position();
            const platform::Vec2 half{panel.size.x * panel.drawnScale() / 2, panel.size.y * panel.drawnScale() / 2};
            EXPECT_LE(at.x - half.x, 0.5f);
            EXPECT_GE(at.x + half.x, canvas.x - 0.5f);
            EXPECT_LE(at.y - half.y, 0.5f);
            EXPECT_GE(at.y + half.y, canvas.y - 0.5f);
            const platform::GameObject& card = *h.find(cardPath);
            const float k = card.drawnScale();
            const Place p = locate(cardPath);
            EXPECT_GE(p.x - card.size.x * k / 2, -0.5f);
            EXPECT_LE(p.x + card.size.x * k / 2, canvas.x + 0.5f);
            EXPECT_GE(p.y - card.size.y * k / 2, -0.5f);
            EXPECT_LE(p.y + card.size.y * k / 2, canvas.y + 0.5f);
            EXPECT_GE(k * screen, phone * 0.999f) << "drawn at " << k << " of its points";
        };
        // On the phone's column a card covers the bottom bar or stops clear above it: none of
        // the bar shows cut under its edge.
        float barBottom = canvas.y, barTop = 0;
        for (const auto& item : h.find("Canvas/BottomBar")->children()) {
            if (!item->activeSelf() || !item->get<platform::Button>()) continue;
            const Place p = locate(item->path());
            barBottom = std::min(barBottom, p.y - item->size.y / 2);
            barTop = std::max(barTop, p.y + item->size.y / 2);
        }
        const auto clearOfTheBar = [&](const std::string& paperPath) {
            if (canvas.x > bowlful::kCanvasWidth) return;  // the bar stands beside the bowls
            const platform::GameObject& paper = *h.find(paperPath);
            const float bottom = locate(paperPath).y - paper.size.y * paper.drawnScale() / 2;
            EXPECT_TRUE(bottom <= barBottom || bottom >= barTop)
                << paperPath << " ends at " << bottom << ", across the bar (" << barBottom << " to " << barTop << ")";
        };
        run("play-solution\n");  // the last drop: the win beat
        same("in the win beat");
        run("wait 2\n");
        ASSERT_EQ(textAt("Canvas/PanelLevelCompleted/Card/Title"), "LEVEL COMPLETE!");
        same("with the card shown");
        fitted("Canvas/PanelLevelCompleted", "Canvas/PanelLevelCompleted/Card");
        clearOfTheBar("Canvas/PanelLevelCompleted/Card");
        struct Panel {
            const char* name;  // its path under the canvas
            const char* opening;
            const char* paper;  // the card's visible face, under its Card
        };
        const Panel panels[] = {
            {"PanelLevels", "click Canvas/TopBar/Levels\n", ""},
            {"PanelStatistics", "click Canvas/TopBar/Levels\nclick Canvas/PanelLevels/Card/Statistics\n", ""},
            {"PanelSettings", "click Canvas/TopBar/Settings\n", ""},
            {"PanelAbout", "click Canvas/TopBar/Settings\nclick Canvas/PanelSettings/Card/AboutRow\n", ""},
            {"PanelDaily", "click Canvas/TopBar/Daily\n", ""},
            {"PanelShop", "click Canvas/TopBar/Shop\n", "/Paper"},
            {"PanelBalls", "click Canvas/TopBar/Balls\n", ""},
        };
        for (const Panel& panel : panels) {
            open("Level10", 117);
            run(std::string(panel.opening) + "frames 2\n");
            const std::string path = std::string("Canvas/") + panel.name;
            same(panel.name);
            fitted(path, path + "/Card");
            clearOfTheBar(path + "/Card" + panel.paper);
        }
    }
}

// A panel opened inside another, the draw's card over the shop, dims the whole wide screen, not
// only the phone column the shop is fitted to.
TEST_F(WideScreen, APanelInsideAPanelDimsTheWholeWideScreen) {
    run("window 1366x768\n");
    open("Level1", 1, 2000);
    run("click Canvas/TopBar/Shop\nframes 60\nclick Canvas/PanelShop/Card/Panel1/ShopBall/Draw\nframes 200\n");
    const platform::GameObject& shop = *h.find("Canvas/PanelShop/Card");
    const platform::GameObject& draw = *h.find("Canvas/PanelShop/Card/Panel1/ShopBall/DrawPanel");
    ASSERT_TRUE(draw.activeInHierarchy());
    ASSERT_LT(shop.drawnScale(), 0.9f) << "the shop is fitted smaller than its points";
    const platform::Vec2 canvas = h.scene().canvasSize();
    const platform::Vec3 at = draw.position();
    const float k = draw.drawnScale();
    EXPECT_LE(at.x - draw.size.x * k / 2, 0.5f);
    EXPECT_GE(at.x + draw.size.x * k / 2, canvas.x - 0.5f);
    EXPECT_LE(at.y - draw.size.y * k / 2, 0.5f);
    EXPECT_GE(at.y + draw.size.y * k / 2, canvas.y - 0.5f);
}

// --- the executable ------------------------------------------------------------------------

struct Outcome {
    // The exit code, or -1 when the game did not end by exiting, for instance on a signal.
    int code;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up in the
// caller's checks on the text.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome runGame(const std::string& args, const std::string& script = {}) {
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for the calls within one process.
    static int n = 0;
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("bowlful_runner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string stem = (dir / std::to_string(++n)).string();
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before the shell starts the game.
    std::ofstream(stem + ".txt") << script;
    // The script arrives on standard input, which the game reads when args hold "--script -". args
    // go through the shell unquoted, so a path inside them must not contain spaces.
    const std::string cmd = std::string(BOWLFUL_EXE) + " " + args + " < " + stem + ".txt > " + stem + ".out 2> " +
                            stem + ".err";
    const int status = std::system(cmd.c_str());
    // system returns a wait status, not the exit code itself, so the code has to be unpacked, and
    // only when the process really exited.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(stem + ".out"), slurp(stem + ".err")};
}

TEST(RunnerExecutable, PlaysALevelThroughToTheNextOne) {
    const Outcome r = runGame("--script -",
                              "set levelCurrent int 101\n"
                              "set level int 101\n"
                              "load Level10\n"
                              "play-solution\n"
                              "expect isCompleted true\n"
                              "expect panelShown true\n"
                              "click Canvas/PanelLevelCompleted/Card/NextButton\n"
                              "frames 2\n"  // the load lands at the end of one, the new board deals in the next
                              "dump\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = linesOf(r.out);
    // Only play-solution and dump print here; the expect and click lines are silent when they
    // succeed, so a third line would mean a press was ignored.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    int moves = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "played %d moves", &moves), 1) << lines[0];

    // vessel10 pays 35 up to 40 moves, 25 up to 50, 20 beyond; the meter gains reward / 100.
    const int reward = moves <= 40 ? 35 : moves <= 50 ? 25 : 20;
    // to_chars writes the shortest text of the float but no terminator, so the end it returns is
    // set to zero. A 38-move win gives reward 35 and the text 0.35, the same form the dump uses.
    char score[32];
    *std::to_chars(score, score + sizeof score, static_cast<float>(reward) / 100).ptr = '\0';

    const std::string& dump = lines[1];
    EXPECT_EQ(field(dump, "scene"), "\"Level10\"");  // level 102 plays on the same board
    const std::string prefs = field(dump, "prefs");
    EXPECT_EQ(field(prefs, "level"), "102");
    EXPECT_EQ(field(prefs, "levelCurrent"), "102");
    EXPECT_EQ(field(prefs, "score"), score);
    EXPECT_EQ(field(prefs, "Coins"), std::to_string(reward));
    EXPECT_EQ(field(dump, "coins"), std::to_string(reward));
    EXPECT_EQ(field(dump, "isCompleted"), "false");
    EXPECT_EQ(field(dump, "txtPru"), "\"0%\"");
    // Eleven empty lists would be a board loaded but not yet dealt, which is what a dump one frame
    // too early could show.
    EXPECT_NE(field(dump, "bowls"), "[[],[],[],[],[],[],[],[],[],[],[]]");  // dealt anew
}

// A first launch opens "Level1", and each of the first nine levels is won and left for the
// board its successor belongs to.
TEST(RunnerExecutable, AFirstLaunchPlaysLevelsOneToNine) {
    // Indexed by level minus one: level 3 is scenes[2], "Level5". The loop uses the first nine
    // entries; the board for level 10 is checked by the line added after it.
    const char* scenes[] = {"Level1", "Level2", "Level5", "Level5", "Level6", "Level6", "Level7", "Level6", "Level7", "Level7"};
    std::string script = "expect scene Level1\n";
    for (int level = 1; level <= 9; ++level) {
        script += "expect scene " + std::string(scenes[level - 1]) + "\nexpect levelCurrent " + std::to_string(level) +
                  "\nplay-solution\nexpect isCompleted true\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n";
    }
    script += "expect scene Level7\nexpect levelCurrent 10\nexpect prefs.level 10\n";
    const Outcome r = runGame("--script -", script);
    EXPECT_EQ(r.code, 0) << r.err;
}

// From a fresh store: earn coins by playing (a level and two coin bonuses), draw a bowl skin,
// select it, and the reloaded board wears it.
TEST(RunnerExecutable, CoinsEarnedPlayingBuyABowlSkinTheBoardThenWears) {
    const auto store = std::filesystem::path(::testing::TempDir()) / ("bowlful_shop_" + std::to_string(::getpid()));
    std::filesystem::remove(store);
    // Both runs below use the same file, so what the first one buys reaches the second only
    // through the store.
    const std::string prefs = "--script - --prefs " + store.string();
    const std::string bonus =
        "ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddCoins\nad rewarded earned\nad rewarded closed\n"
        "frames 1\nwait 10\n";
    const std::string shop = "Canvas/PanelShop/Card/Panel2/ShopBowl/";
    // The script checks the balance on both sides of the draw: 430 before and 130 after, so the
    // draw costs 300.
    const Outcome earn = runGame(prefs, "play-solution\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n" +
                                            bonus + bonus +
                                            "expect prefs.Coins 430\n"
                                            "click Canvas/TopBar/Shop\nframes 1\nclick Canvas/PanelShop/Card/Tab2\nframes 1\n"
                                            "click " + shop + "Draw\nframes 2\nclick " + shop +
                                            "DrawPanel/Card/Claim\nframes 1\nexpect prefs.Coins 130\ndump\n");
    ASSERT_EQ(earn.code, 0) << earn.err;
    const std::string dumped = field(linesOf(earn.out).back(), "prefs");
    const int numbers[] = {3, 1, 2, 4, 5, 6};  // the bowl catalogue, by index
    // The test does not assume which skin the draw gives; it looks for the one marked as
    // purchased. Index 0 is left out of the search, and -1 remains if nothing was bought.
    int drawn = -1;
    for (int i = 1; i < 6; ++i)
        if (field(dumped, "bowlIsPurchased" + std::to_string(i)) == "1") drawn = i;
    ASSERT_GT(drawn, 0) << dumped;

    // The list is addressed by index but the sprite and idBowl use the catalogue number: index 3
    // is number 4, so DrawItem3 must give the sprite bowl4 and idBowl 4.
    const std::string skin = "bowl" + std::to_string(numbers[drawn]);
    const Outcome wear = runGame(prefs, "click Canvas/TopBar/Shop\nframes 1\nclick Canvas/PanelShop/Card/Tab2\nframes 1\n"
                                        "click " + shop + "List/DrawItem" + std::to_string(drawn) +
                                        "\nframes 2\nexpect scene Level2\nexpect bowlSprites.0 " + skin +
                                        "\nexpect bowlSprites.3 " + skin + "\nexpect prefs.idBowl " +
                                        std::to_string(numbers[drawn]) + "\n");
    EXPECT_EQ(wear.code, 0) << wear.err;
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(store.string() + suffix);
}

// A store file of its own for one test, gone afterwards with its companions.
class StoreFile {
public:
    explicit StoreFile(const std::string& name)
        : path_((std::filesystem::path(::testing::TempDir()) / ("bowlful_" + name + "_" + std::to_string(::getpid())))
                    .string()) {
        // A leftover from an earlier process with the same id would otherwise be taken for this
        // test's store. Clearing again in the destructor also covers a test that ends early on an
        // ASSERT.
        clear();
    }
    ~StoreFile() { clear(); }
    const std::string& path() const { return path_; }
    std::string prefs() const { return "--script - --prefs " + path_; }

private:
    void clear() {
        for (const char* suffix : {"", "-wal", "-shm", ".lock", ".symlink", ".hardlink", ".device-id"})
            std::filesystem::remove(path_ + suffix);
    }
    std::string path_;
};

// The game ends on the completion panel (after the gift ad or not); the next start pays what
// the panel showed, once.
TEST(RunnerExecutable, QuittingOnTheCompletionPanelPaysTheRewardAtTheNextStartOnce) {
    // The gift button on the completion panel, with the ad watched to its end. It is played before
    // the quit in the second pass only.
    const std::string gift =
        "ad rewarded loaded\nframes 1\nclick Canvas/PanelLevelCompleted/Card/buttonGift\n"
        "ad rewarded earned\nad rewarded closed\nframes 1\n";
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "after the gift ad" : "without the gift ad");
        StoreFile store("quit");
        const Outcome won = runGame(store.prefs(), std::string("set Coins int 40\nset score float 0.9\n"
                                                               "set levelCurrent int 101\nset level int 101\n"
                                                               "load Level10\nplay-solution\nexpect panelShown true\n") +
                                                       (watched ? gift : "") + "echo shown\ndump\n");
        ASSERT_EQ(won.code, 0) << won.err;
        const auto lines = linesOf(won.out);
        ASSERT_EQ(lines.size(), 3u) << won.out;
        // The field is JSON text with its quotes, so the first and last characters are cut off
        // before the number is read: "35" in quotes becomes 35.
        const std::string shown = field(lines[2], "PanelCoins");
        const int reward = std::stoi(shown.substr(1, shown.size() - 2));
        // The gift multiplies the reward by ten, so each tier has its counterpart: 35 becomes 350,
        // 25 becomes 250 and 20 becomes 200.
        const std::vector<int> tiers = watched ? std::vector<int>{350, 250, 200} : std::vector<int>{35, 25, 20};
        EXPECT_NE(std::find(tiers.begin(), tiers.end(), reward), tiers.end()) << shown;
        EXPECT_EQ(field(field(lines[2], "prefs"), "Coins"), "40") << "nothing paid on the panel itself";

        // The first start pays what was pending, for example 40 + 35 = 75. The second must still
        // find 75: a reward that stayed pending would make it 110.
        for (int start = 0; start < 2; ++start) {
            const Outcome again = runGame(store.prefs(), "frames 1\nexpect prefs.Coins " + std::to_string(40 + reward) +
                                                             "\nexpect coins " + std::to_string(40 + reward) +
                                                             "\nexpect prefs.levelCurrent 102\n");
            EXPECT_EQ(again.code, 0) << "start " << start << ": " << again.err;
        }
    }
}

// A full disk during play: the player is told, the game plays on, and an exit with progress
// still unsaved says so and fails. Once the disk has room again, the next write saves it all.
TEST(RunnerExecutable, AFullDiskShowsANoticeAndAnExitWithUnsavedProgressFails) {
    StoreFile store("full");
    const std::string level = "set levelCurrent int 101\nset level int 101\nset Coins int 100\nload Level10\n";
    // The level and the 100 coins are set before "disk full" and so reach the file; everything
    // from the win onwards does not. Play continues from memory, which is why levelCurrent already
    // reads 102 within this run.
    const Outcome full = runGame(store.prefs(), level + "disk full\nplay-solution\n"
                                                        "click Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n"
                                                        "expect prefs.levelCurrent 102\ndump\n");
    EXPECT_EQ(full.code, 5) << full.err;
    EXPECT_NE(full.err.find("could not be saved to \"" + store.path() + "\": database or disk is full"),
              std::string::npos)
        << full.err;
    const std::string dumped = linesOf(full.out).back();
    EXPECT_NE(field(dumped, "hooks").find(std::string("{\"kind\":\"notice\",\"detail\":\"") + platform::kUnsavedNotice),
              std::string::npos)
        << dumped;
    EXPECT_NE(field(dumped, "unsaved"), "0");
    EXPECT_NE(field(dumped, "log").find("database or disk is full"), std::string::npos) << dumped;

    // The store kept the last state that was saved, whole: level 101 and 100 coins.
    const Outcome after = runGame(store.prefs(), "frames 1\nexpect prefs.levelCurrent 101\nexpect prefs.Coins 100\n"
                                                 "expect prefs.rewardPending null\n");
    EXPECT_EQ(after.code, 0) << after.err;

    // The disk fills before the win and has room again before the click, so the write made on the
    // way to the next level must also carry what was waiting from the win.
    const Outcome recovered =
        runGame(store.prefs(), level + "disk full\nplay-solution\ndisk ok\nclick Canvas/PanelLevelCompleted/Card/NextButton\n"
                                       "frames 2\nexpect unsaved 0\n");
    EXPECT_EQ(recovered.code, 0) << recovered.err;
    EXPECT_EQ(runGame(store.prefs(), "expect prefs.levelCurrent 102\n").code, 0);
}

// A script line that fails while progress is still unsaved: both are said, and the exit code is
// that of the unsaved progress (a lost save matters more to the player than a stopped script).
TEST(RunnerExecutable, AFailingLineWithProgressUnsavedSaysBothAndExitsWithTheUnsavedCode) {
    StoreFile store("failing");
    const Outcome r = runGame(store.prefs(), "set Coins int 100\ndisk full\nset Coins int 135\nfly away\n");
    EXPECT_EQ(r.code, 5) << r.err;
    EXPECT_NE(r.err.find("<stdin>:4: unknown command \"fly\""), std::string::npos) << r.err;
    // The coins and the merged progress beside them.
    EXPECT_NE(r.err.find("2 changes to the progress could not be saved to \"" + store.path() +
                         "\": database or disk is full"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(runGame(store.prefs(), "expect prefs.Coins 100\n").code, 0) << "the last commit that got through";
}

// What the game logs while it opens its store, before any scene, is the first dump's, and with
// --verbose it is on stderr as it happens.
TEST(RunnerExecutable, LinesLoggedWhileTheStoreOpensReachTheFirstDump) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        StoreFile store("opening");
        // Plain text where a database is expected. The game moves the file aside and starts on a
        // new one, so the exit code is still 0.
        std::ofstream(store.path()) << "not a save";
        const Outcome r = runGame(store.prefs() + (verbose ? " --verbose" : ""), "dump\n");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string log = field(linesOf(r.out).back(), "log");
        EXPECT_NE(log.find("Preferences at " + store.path() + " were damaged (file is not a database); moved them to"),
                  std::string::npos)
            << log;
        // Compares two truths: the line must be on stderr with --verbose and must be missing
        // without it.
        EXPECT_EQ(r.err.find("Preferences at " + store.path() + " were damaged") != std::string::npos, verbose) << r.err;
        // The damaged file was moved to a name that begins with the store's path and ".corrupt-".
        // StoreFile does not know that name, so the copy is removed here.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(store.path()).parent_path()))
            if (entry.path().string().rfind(store.path() + ".corrupt-", 0) == 0) std::filesystem::remove(entry.path());
    }
}

// --- the runner on a store that fails under it ---------------------------------------------

// The game on a save file of its own, in process, so the test can take the disk's room or the
// save from under it; ends with the exit code the executable would give.
class RunnerOnASave : public ::testing::Test {
protected:
    TempDir dir{"bowlful-runner-save"};
    // In a folder of its own, so a test can take away the folder's write permission without
    // touching the rest of the temporary directory.
    std::string path = dir.file("save/prefs.sqlite3");
    std::ostringstream out, err;

    RunnerOnASave() {
        // The log and the recorded hooks belong to the process, not to a harness, so lines left by
        // earlier tests are cleared or they would turn up in this test's first dump.
        platform::storage_faults::install();
        platform::Log::setEcho(false);
        platform::Log::clear();
        platform::Hooks::clearRecorded();
    }
    // The write failure is switched on for the whole process and would otherwise reach the tests
    // that follow.
    ~RunnerOnASave() override { platform::storage_faults::failWrites(false); }

    void saveLevel101() {
        std::string error;
        auto store = platform::PrefStore::open(path, error);
        ASSERT_TRUE(store) << error;
        store->setInt("levelCurrent", 101);
        store->setInt("level", 101);
        store->setInt("Coins", 100);
    }
    // Plays `script`; `midway` runs between the two halves of it.
    int play(const std::string& first, const std::function<void()>& midway, const std::string& second) {
        std::string error;
        auto store = platform::PrefStore::open(path, error);
        EXPECT_TRUE(store) << error;
        if (!store) return -1;
        platform::Harness h(std::move(store));
        bowlful::registerGameScenes(h.engine());
        Runner runner(h, out, err);
        runner.setEntryScene(bowlful::kEntryScene);
        std::istringstream one(first), two(second);
        int code = runner.run(one, "first");
        if (midway) midway();
        if (code == 0) code = runner.run(two, "second");
        return bowlful::app::exitCodeOf(code, reportUnsaved(h.prefs()));
    }
    std::string lastDump() const { return bowlful::testing::lastDumpIn(out.str()); }
    int reportUnsaved(platform::PrefStore& store) {
        // stderr of the executable: kept here for the test to read
        std::streambuf* was = std::cerr.rdbuf(err.rdbuf());
        const int code = bowlful::app::reportUnsaved(store);
        std::cerr.rdbuf(was);
        return code;
    }
};

// A full disk at start: the game starts on the saved level, plays it through, and tells the
// player at once that progress cannot be saved; what it won waits and is lost only if the disk
// stays full to the end, which the exit says.
TEST_F(RunnerOnASave, AFullDiskAtStartStartsThePlayersGameAndShowsTheNotice) {
    saveLevel101();
    // Set before play opens the store, so the failure is there from the first access and not only
    // once the game is running.
    platform::storage_faults::failWrites(true);
    const int code = play("dump\nexpect scene Level10\nexpect levelCurrent 101\nexpect coins 100\nplay-solution\n"
                          "expect isCompleted true\ndump\n",
                          nullptr, "");
    EXPECT_EQ(code, bowlful::app::kExitUnsaved) << err.str();
    // Three lines in order: the first dump, the "played" line and the second dump. The expect
    // lines between them print nothing.
    const auto dumps = linesOf(out.str());
    ASSERT_GE(dumps.size(), 3u) << out.str();
    EXPECT_TRUE(dumps[1].starts_with("played ")) << out.str();
    const std::string first = dumps.front();
    EXPECT_NE(field(first, "hooks").find(std::string("{\"kind\":\"notice\",\"detail\":\"") + platform::kUnsavedNotice),
              std::string::npos)
        << first;
    EXPECT_NE(field(first, "log").find("Preferences at " + path + " cannot be written (disk I/O error)"),
              std::string::npos)
        << first;
    // The notice is already out although nothing has changed yet: the failure shows when the store
    // is opened, not when the first change is lost. Only the win makes the count rise.
    EXPECT_EQ(field(first, "unsaved"), "0");
    EXPECT_NE(field(lastDump(), "unsaved"), "0");
    EXPECT_NE(err.str().find("changes to the progress could not be saved to \"" + path + "\""), std::string::npos)
        << err.str();

    platform::storage_faults::failWrites(false);
    EXPECT_EQ(play("expect prefs.levelCurrent 101\nexpect prefs.Coins 100\n", nullptr, ""), 0)
        << "the saved game was kept as it was: " << err.str();
}

// The save deleted under the running game: the next write puts it all back; when it cannot, the
// game plays on, the progress waits, and the exit says it was not saved.
struct LostUnderTheRunner {
    const char* name;
    bool needsPermissions;  // root writes into a read-only folder
    // Run on the save's folder right after the deletion to stop a new file from being made there;
    // null when the game may write it again.
    void (*block)(const std::string& folder);
    int code;
    const char* notice;
};

// GoogleTest finds this by name and prints the case with it instead of the bytes of the struct.
void PrintTo(const LostUnderTheRunner& c, std::ostream* os) { *os << c.name; }

class RunnerOnASaveLost : public RunnerOnASave, public ::testing::WithParamInterface<LostUnderTheRunner> {};

TEST_P(RunnerOnASaveLost, TheNextWriteSaysSoAndTheExitTellsWhetherItWasSavedAgain) {
    if (GetParam().needsPermissions && ranAsPlayer()) return;
    saveLevel101();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int code = play("load Level10\nset Coins int 120\n",
                          [&] {
                              for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
                              if (GetParam().block) GetParam().block(folder);
                          },
                          "set Coins int 135\ndump\n");
    if (GetParam().block)
        std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(code, GetParam().code) << err.str();
    const std::string dumped = lastDump();
    EXPECT_NE(field(dumped, "hooks").find(std::string("\"detail\":\"") + GetParam().notice), std::string::npos)
        << dumped;
    EXPECT_NE(field(dumped, "log").find("The save at " + path + " was deleted while the game ran"), std::string::npos)
        << dumped;
    if (GetParam().code == 0)
        EXPECT_EQ(play("expect prefs.Coins 135\nexpect prefs.levelCurrent 101\nexpect prefs.level 101\n", nullptr, ""),
                  0)
            << err.str();
    else
        EXPECT_NE(err.str().find("3 changes to the progress could not be saved to \"" + path + "\": Cannot open"),
                  std::string::npos)
            << err.str();
}

// The last argument turns each case's name into part of the test name, where GoogleTest accepts
// only letters, digits and unique names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerOnASaveLost,
    ::testing::Values(LostUnderTheRunner{"WrittenAnew", false, nullptr, 0, platform::kSaveDeletedNotice},
                      LostUnderTheRunner{"FolderReadOnly", true,
                                         [](const std::string& folder) {
                                             // Without write permission on the folder no file can
                                             // be created in it, so the deleted save cannot be
                                             // written again.
                                             std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                                                          std::filesystem::perm_options::remove);
                                         },
                                         bowlful::app::kExitUnsaved, platform::kUnsavedNotice}),
    [](const ::testing::TestParamInfo<LostUnderTheRunner>& p) { return std::string(p.param.name); });

// The wallet's ceiling and the last level are edges the game plays through: no sum leaves
// the int range (the sanitizer build stops at any that would).
TEST(RunnerExecutable, CoinsAtTheCeilingAndTheLastLevelCompleteAndAdvance) {
    const std::string last = std::to_string(bowlful::kLastLevel);
    const std::string ceiling = std::to_string(bowlful::Game::kCoinCeiling);
    // At the ceiling, and far above it where only a damaged store could put the wallet.
    for (const std::string& coins : {ceiling, std::to_string(std::numeric_limits<int>::max())}) {
        SCOPED_TRACE(coins);
        // Wins the last level twice and takes a coin bonus. The level has no successor, so it must
        // stay where it is after NextButton. The wallet must end at the ceiling whether it began
        // there or at the largest int, where adding even one coin before limiting the sum would
        // overflow.
        const Outcome r = runGame("--script -", "set levelCurrent int " + last + "\nset level int " + last +
                                                    "\nset Coins int " + coins +
                                                    "\nexpect levelCurrent " + last + "\nplay-solution\n"
                                                    "expect isCompleted true\nexpect prefs.level " + last +
                                                    "\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n"
                                                    "expect levelCurrent " + last + "\nexpect prefs.Coins " + ceiling +
                                                    "\nexpect coins " + ceiling + "\nplay-solution\n"
                                                    "ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddCoins\n"
                                                    "ad rewarded earned\nad rewarded closed\nframes 1\n"
                                                    "expect prefs.Coins " + ceiling + "\n");
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

TEST(RunnerExecutable, BadCommandLinesAndStoresAreRefusedWithAReason) {
    StoreFile store("held");
    std::string error;
    auto held = platform::PrefStore::open(store.path(), error);  // another game holds it
    ASSERT_TRUE(held) << error;
    std::filesystem::create_symlink(store.path(), store.path() + ".symlink");
    std::filesystem::create_hard_link(store.path(), store.path() + ".hardlink");
    std::filesystem::remove(store.path() + ".lock");  // where an older game kept its lock

    struct Case {
        std::string args, script;
        int code;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"--frobnicate", "", 2, "bowlful: unknown option '--frobnicate'; see 'bowlful --help'\n"},
        {"--script", "", 2, "--script needs a value"},
        {"--script - --ads maybe", "", 2, "--ads takes always, never, sometimes or manual"},
        {"--script /no/such/script", "", 2, "cannot read the script"},
        {store.prefs(), "dump\n", 3, "already in use by another game"},
        {store.prefs() + ".symlink", "dump\n", 3, "already in use by another game"},
        {store.prefs() + ".hardlink", "dump\n", 3, "already in use by another game"},
        {"--script -", "load Level10\nfly away\n", 1, "<stdin>:2: unknown command \"fly\""},
    };
    for (const Case& c : cases) {
        const Outcome r = runGame(c.args, c.script);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
    // An unknown word is one line, not the whole usage; a value that is wrong still shows it.
    EXPECT_EQ(runGame("--script - -- level.txt").err, "bowlful: unexpected argument 'level.txt'; see 'bowlful --help'\n");
    EXPECT_NE(runGame("--ads=maybe").err.find("usage: bowlful"), std::string::npos);
    EXPECT_EQ(runGame("--help").code, 0);
}


// The position of the board as text: a player pastes one in, and reads the current one back.
TEST_F(RunnerTest, PositionPutsTheBoardIntoTheTextAndPrintsItBack) {
    // Bowls are separated by slashes, beginning with the extra bowl 0. The plus marks it as
    // granted, the caret marks a lifted ball, and a dash is an empty bowl. Here the fourth ball of
    // colour 4 hangs over bowl 0 while bowl 5 holds the other three.
    const std::string text = "+4^ / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 / - / -";
    ASSERT_EQ(run("set level int 30\nset levelCurrent int 30\nload Level7\nposition " + text +
                  "\nposition\nsettle\ndump\ntap Bowl5\nposition\n"),
              0)
        << err.str();
    const auto lines = linesOf(out.str());
    ASSERT_GE(lines.size(), 3u);
    // The text comes back unchanged, and the dump after the settle still shows it: settling does
    // not bring a lifted ball down. Only the tap on Bowl5 does, which leaves bowl 0 granted but
    // empty.
    EXPECT_EQ(lines[0], text);
    EXPECT_EQ(field(lines[1], "position"), "\"" + text + "\"");
    EXPECT_EQ(field(lines[1], "isAdBow"), "true");
    EXPECT_EQ(field(lines[1], "upBall"), "true");
    EXPECT_EQ(lines[2], "+- / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / - / -") << "the lifted ball landed";
}

TEST_F(RunnerTest, PositionRefusesBadTextByNameAndTheBoardStaysAsItWas) {
    ASSERT_EQ(run("set level int 30\nset levelCurrent int 30\nload Level7\nposition\n"), 0) << err.str();
    const std::string dealt = linesOf(out.str()).back();
    EXPECT_EQ(run("position - / 0 0 0 0 / 5 5 5 5 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / -\n"), 1);
    // Compared whole, so nothing else may be in err. Counting starts at the extra bowl as 0, which
    // makes the one with colour 5 bowl 2.
    EXPECT_EQ(err.str(), "test:1: position: bowl 2: colour 5 is out of range; this level's colours are 0 to 4\n");
    ASSERT_EQ(run("position\n"), 0) << err.str();
    // The text is refused as a whole: bowls 0 and 1 were valid, but they must not have been put on
    // the board before the error was found.
    EXPECT_EQ(linesOf(out.str()).back(), dealt);
}

}  // namespace

// A background picked in the shop reloads the scene at the end of the frame; until the new
// board has started it holds no balls, so a position cannot be put on it yet.
TEST_F(RunnerTest, PositionWhileTheBoardIsRebuiltIsRefusedUntilItHasStarted) {
    const std::string text = "+4^ / 0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 3 3 3 / 4 4 4 / - / -";
    ASSERT_EQ(run("set level int 30\nset levelCurrent int 30\nset themeIsPurchased3 int 1\nload Level7\nsettle\n"
                  "click Canvas/TopBar/Shop\nframes 1\nclick Canvas/PanelShop/Card/Tab3\nframes 1\n"),
              0)
        << err.str();
    ASSERT_TRUE(h.press(*h.find("Canvas/PanelShop/Card/Panel3/ShopBack/List")->child(3)));
    h.frame();  // the reload takes effect; the new board has not started yet
    EXPECT_EQ(run("position " + text + "\n"), 1);
    EXPECT_NE(err.str().find("position: the board is not dealt yet"), std::string::npos) << err.str();
    ASSERT_EQ(run("frames 1\nposition " + text + "\nposition\n"), 0) << err.str();
    EXPECT_EQ(linesOf(out.str()).back(), text);
}

// A script may store any whole number under Coins; the wallet takes it as it takes the store
// at the start (healed to 0 .. the ceiling, with a log line), and no price against any balance
// overflows what the note says is missing.
TEST_F(RunnerTest, AWalletSetToTheIntExtremesCountsWithoutOverflow) {
    ASSERT_EQ(run("set level int 101\nset levelCurrent int 101\nload Level10\nsettle\nset Coins int -2147483648\n"
                  "expect coins 0\nclick Canvas/BottomBar/Hint\nframes 1\ndump\n"),
              0)
        << err.str();
    EXPECT_EQ(h.find("Canvas/ButtonNote/Text")->get<platform::Text>()->text, "Need 25 more coins");
    EXPECT_NE(out.str().find("-2147483648"), std::string::npos) << "the healed value is logged: " << out.str();
    ASSERT_EQ(run("set Coins int 2147483647\nexpect coins " + std::to_string(bowlful::Game::kCoinCeiling) + "\n"), 0)
        << err.str();

    auto& note = *h.find("Canvas/ButtonNote")->get<bowlful::ButtonNote>();
    const platform::GameObject& hint = *h.find("Canvas/BottomBar/Hint");
    struct Case {
        int price, balance;
        const char* says;
    } cases[] = {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), "Need 4294967295 more coins"},
                 {25, std::numeric_limits<int>::min(), "Need 2147483673 more coins"},
                 {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "Need 1 more coin"}};
    for (const Case& c : cases) {
        note.sayCoinsMissing(hint, c.price, c.balance);
        EXPECT_EQ(note.label->text, c.says) << c.price << " against " << c.balance;
    }
}

// The README's command table is the runner's manual: every command the game's runner takes
// (the window's screenshot and keys among them) has a row there, and every row names a command.
TEST(RunnerReadme, TheCommandTableNamesEveryCommandAndNoOther) {
    std::ifstream readme(BOWLFUL_README);
    ASSERT_TRUE(readme) << BOWLFUL_README;
    std::set<std::string> documented;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "| Command | What it does |") inTable = true;
        else if (inTable && line.rfind("| `", 0) != 0 && line.rfind("|---", 0) != 0) inTable = false;
        if (!inTable || line.rfind("| `", 0) != 0) continue;
        documented.insert(line.substr(3, line.find_first_of(" `", 3) - 3));
    }
    platform::Harness h;
    std::ostringstream out, err;
    Runner runner{h, out, err};
    std::set<std::string> registered;
    for (const auto& [name, row] : runner.commands()) registered.insert(name);
    std::vector<std::string> unlisted, unknown;
    std::set_difference(registered.begin(), registered.end(), documented.begin(), documented.end(), std::back_inserter(unlisted));
    std::set_difference(documented.begin(), documented.end(), registered.begin(), registered.end(), std::back_inserter(unknown));
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "commands with no row in the README's table";
    EXPECT_EQ(unknown, std::vector<std::string>{}) << "rows of the README's table that name no command";
}
