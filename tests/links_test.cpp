// Links that deal a board: every form read (good and bad) as a table, each opened through the
// runner as the page and the desktop open it, replays that end sorted and one the rules refuse,
// practice boards whose wins leave the save as it was, and the calendar's Watch.

#include <gtest/gtest.h>

#include <map>

#include "core/Daily.h"
#include "core/MoveList.h"
#include "core/Solver.h"
#include "platform/calendar.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "profile/Daily.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "profile/Links.h"
#include "scenes/BoardScene.h"
#include "support/runner_fixture.h"

namespace bowlful {
namespace {

using platform::Date;
using platform::PlayerPrefs;

constexpr Date kToday{2027, 1, 4};  // a Monday: its daily puzzle plays on the smallest daily board

// Eight bowls, five colours: a board of Level7 that three moves sort (1-6, 2-1, 6-2).
constexpr const char* kNearlySorted = "- / 0 0 0 1 / 1 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / - / -";
constexpr const char* kNearlySortedEscaped =
    "-%20/%200%200%200%201%20/%201%201%201%200%20/%202%202%202%202%20/%203%203%203%203%20/%204%204%204%204%20/%20-%20/%20-";
// The same board, which the solver proves cannot be won.
constexpr const char* kLost = "- / 3 / 1 3 1 2 / 1 / 0 4 0 0 / 4 2 3 0 / 2 1 4 2 / 3 4";

std::string escaped(std::string s) {
    for (std::size_t at; (at = s.find(' ')) != std::string::npos;) s.replace(at, 1, "%20");
    return s;
}

// The fewest moves of the day's deal, as a move list.
std::string solveOfDay(const Date& d) {
    const SolveResult s = solve(daily::dealOfDay(platform::dayNumber(d)).position);
    EXPECT_EQ(s.outcome, SolveOutcome::Solved);
    moves::MoveList list;
    for (const rules::Move& m : s.moves) list.push_back({false, m});
    return moves::toText(list);
}

TEST(LinkParser, EveryFormGoodAndBad) {
    struct Case {
        std::string address;
        std::optional<links::Link> link;  // nothing: refused
        std::string refusal;              // part of the words, when refused
    };
    const auto daily = [](Date d) { return links::Link{links::Kind::Daily, d, 0, "", ""}; };
    const auto level = [](int n) { return links::Link{links::Kind::Level, std::nullopt, n, "", ""}; };
    const auto position = [](std::string p) { return links::Link{links::Kind::Position, std::nullopt, 0, std::move(p), ""}; };
    const auto replay = [](std::optional<Date> d, int n, std::string p, std::string m) {
        return links::Link{links::Kind::Replay, d, n, std::move(p), std::move(m)};
    };
    const std::vector<Case> cases = {
        // A whole address, the part after "#" alone, and the menu entry's scheme.
        {"https://bowlful.example/play/#daily=2027-01-04", daily(kToday), ""},
        {"  #daily=2027-01-03\n", daily({2027, 1, 3}), ""},
        {"daily=1970-01-01", daily(platform::kFirstDate), ""},
        {"https://bowlful.example/?lang=de#level=1234", level(1234), ""},
        {"bowlful://level=12", level(12), ""},
        {"bowlful://level=12/", level(12), ""},
        {"BOWLFUL:level=12", level(12), ""},
        {"bowlful://x#level=12", level(12), ""},
        {"#level=0001234", level(1234), ""},
        {"#level=1000000000", level(kLastLevel), ""},
        {std::string("#position=") + kNearlySortedEscaped, position(kNearlySorted), ""},
        {std::string("#position=") + kNearlySorted, position(kNearlySorted), ""},  // blanks unescaped, as a shell passes them
        {"#replay=2027-01-04~3-1.2-1.+.4-0", replay(kToday, 0, "", "3-1.2-1.+.4-0"), ""},
        {"#replay=12%7E1-2", replay(std::nullopt, 12, "", "1-2"), ""},
        {std::string("#replay=") + kNearlySortedEscaped + "~1-6.2-1.6-2", replay(std::nullopt, 0, kNearlySorted, "1-6.2-1.6-2"), ""},
        // Days: not out yet, before the first, no date at all.
        {"#daily=2027-01-05", std::nullopt, "The daily puzzle of 2027-01-05 is not out yet"},
        {"#daily=9999-12-31", std::nullopt, "is not out yet"},
        {"#daily=1969-12-31", std::nullopt, "There is no daily puzzle on 1969-12-31"},
        {"#daily=2027-02-29", std::nullopt, "There is no daily puzzle on 2027-02-29"},
        {"#daily=yesterday", std::nullopt, "There is no daily puzzle on yesterday"},
        // Levels out of range, or no number.
        {"#level=0", std::nullopt, "There is no level 0: levels go from 1 to 1000000000"},
        {"#level=1000000001", std::nullopt, "There is no level 1000000001"},
        {"#level=99999999999999999999999", std::nullopt, "There is no level 9999"},
        {"#level=-3", std::nullopt, "There is no level -3"},
        {"#level=12a", std::nullopt, "There is no level 12a"},
        {"#level=", std::nullopt, "There is no level"},
        // Positions: damaged text, wrong counts, lost.
        {"#position=", std::nullopt, "This position is damaged: it has 1 bowls; a board has 8 to 15"},
        {"#position=- / 0 0 0 1 / 1 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / -", std::nullopt, "it has 7 bowls"},
        {"#position=- / 0 0 0 0 / 1 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / - / -", std::nullopt, "This position is damaged: colour"},
        {"#position=- / 0 0 0 1 / 1 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 x / - / -", std::nullopt, "This position is damaged"},
        {std::string("#position=") + escaped(kLost), std::nullopt, "This position cannot be won"},
        // Replays: the wrong shape, no moves, a move list that is no list, a board not out yet.
        {"#replay=2027-01-04", std::nullopt, "This replay is damaged: it is BOARD~MOVES"},
        {"#replay=2027-01-04~1-2~3-4", std::nullopt, "with one ~"},
        {"#replay=2027-01-04~", std::nullopt, "This replay is damaged: it has no moves"},
        {"#replay=12~1-x", std::nullopt, "This replay is damaged: step 1"},
        {"#replay=2027-01-09~1-2", std::nullopt, "The daily puzzle of 2027-01-09 is not out yet"},
        {"#replay=0~1-2", std::nullopt, "There is no level 0"},
        {"#replay=- / -~1-2", std::nullopt, "This position is damaged: it has 2 bowls"},
        // Not a link of the game's at all, or a broken escape, or too long.
        {"#colour=3", std::nullopt, "This link is not one the game opens"},
        {"https://bowlful.example/", std::nullopt, "This link is not one the game opens"},
        {"", std::nullopt, "This link is not one the game opens"},
        {"#level=%zz", std::nullopt, "This link is damaged"},
        {"#level=1%", std::nullopt, "This link is damaged"},
        {"#level=" + std::string(links::kMaxLinkLength, '1'), std::nullopt, "This link is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 120));
        const links::Parsed p = links::parse(c.address, kToday);
        if (c.link) {
            ASSERT_TRUE(p.link) << p.refusal.text();
            EXPECT_EQ(*p.link, *c.link);
            // The link's own text reads back as the same link.
            const links::Parsed again = links::parse(links::linkText(*p.link), kToday);
            ASSERT_TRUE(again.link) << links::linkText(*p.link) << ": " << again.refusal.text();
            EXPECT_EQ(*again.link, *c.link) << links::linkText(*p.link);
        } else {
            EXPECT_FALSE(p.link);
            EXPECT_NE(p.refusal.text().find(c.refusal), std::string::npos) << p.refusal.text();
        }
    }
}

class LinkOpen : public testing::RunnerFixture {
protected:
    void SetUp() override { run("today 2027-01-04\nset level int 10\nset levelCurrent int 7\n"); }
    void TearDown() override { platform::Today::set(std::nullopt); }

    // Every key of the save and its value, to compare before and after.
    static std::map<std::string, std::string> saved() {
        std::map<std::string, std::string> all;
        for (const std::string& key : PlayerPrefs::store().keys()) {
            const auto v = PlayerPrefs::store().value(key);
            all[key] = !v                                   ? "?"
                       : std::holds_alternative<int>(*v)   ? std::to_string(std::get<int>(*v))
                       : std::holds_alternative<float>(*v) ? std::to_string(std::get<float>(*v))
                                                           : std::get<std::string>(*v);
        }
        return all;
    }
};

// What `open` prints for each link, the board it leaves, and what it writes; a refusal loads
// nothing and writes nothing.
TEST_F(LinkOpen, EachLinkOpensItsBoardOrIsRefusedWithItsWords) {
    struct Case {
        std::string link;
        std::string said;  // open's line, or the error's words
        std::string scene;
        bool practice = false;
        int levelInPlay = 7;
    };
    const std::vector<Case> cases = {
        {"https://bowlful.example/#level=5", "open: level 5", "Level6", false, 5},
        {"bowlful://level=10", "open: level 10", "Level7", false, 10},
        {"#level=20", "open: level 20 as practice (the highest reached is 10)", "Level8", true},
        {"#daily=2027-01-04", "open: the daily puzzle of 2027-01-04", "Level8", false},
        {"#daily=2027-01-03", "open: the daily puzzle of 2027-01-03", "Level14", false},  // yesterday, not won
        {"#daily=2026-12-21", "open: the daily puzzle of 2026-12-21 as practice", "Level8", true},
        {std::string("#position=") + kNearlySortedEscaped, "open: a position on Level7 as practice", "Level7", true},
        {"#level=0", "open: There is no level 0: levels go from 1 to 1000000000", "", false},
        {"#daily=2027-01-05", "open: The daily puzzle of 2027-01-05 is not out yet", "", false},
        {std::string("#position=") + escaped(kLost), "open: This position cannot be won", "", false},
        {"#replay=2027-01-04~1-0", "open: This replay breaks the rules: step 1: the move 1-0 breaks the rules here", "Level8",
         true},
        {"#replay=2027-01-04~1-2", "open: This replay breaks the rules: step 1", "Level8", true},
        {std::string("#replay=") + kNearlySortedEscaped + "~1-6", "open: This replay breaks the rules: the board is not sorted",
         "Level7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        run("set levelCurrent int 7\nload Level7\n");
        const auto before = saved();
        out.str("");
        err.str("");
        const int code = exec("open \"" + c.link + "\"\n");
        const std::string said = code == 0 ? out.str() : err.str();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        const bool refused = c.said.find("open: level") != 0 && c.said.find("open: the daily") != 0 &&
                             c.said.find("open: a position") != 0;
        EXPECT_EQ(code != 0, refused);
        EXPECT_EQ(h.scene().name(), c.scene.empty() ? "Level7" : c.scene) << "a refused link loads nothing";
        if (refused && c.scene.empty()) {
            EXPECT_EQ(saved(), before);
            continue;
        }
        EXPECT_EQ(board().practice(), c.practice);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::kLevelCurrent, 0), c.levelInPlay);
        if (c.practice) {
            EXPECT_EQ(saved(), before) << "opening a practice board writes nothing";
        }
    }
    // The position's board is the position, not its deal.
    run(std::string("open \"#position=") + kNearlySortedEscaped + "\"\n");
    EXPECT_EQ(board().snapshot().position, kNearlySorted);
    EXPECT_EQ(board().snapshot().daily, std::nullopt);
}

// A replay the rules refuse says so on the board and tells the player why over the game, the
// frame in the player's language and the step as the rules give it.
TEST_F(LinkOpen, ARefusedReplayTellsWhyOverTheGame) {
    struct Case {
        std::string language, link, told;
    };
    const std::vector<Case> cases = {
        {"en", "#replay=2027-01-04~1-0", "This replay breaks the rules: step 1: the move 1-0 breaks the rules here"},
        {"de", std::string("#replay=") + kNearlySortedEscaped + "~1-6",
         "Diese Wiedergabe verstößt gegen die Regeln: the board is not sorted at the end"},
        {"fr", "#replay=2027-01-04~+.+", "Cette relecture enfreint les règles : step 2: the extra bowl was granted already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        run("set-language " + c.language + "\nload Level7\n");
        platform::Hooks::clearRecorded();
        exec("open \"" + c.link + "\"\n");
        std::vector<std::string> told;
        for (const platform::HookEvent& e : platform::Hooks::recorded())
            if (e.kind == platform::HookKind::Notice) told.push_back(e.detail);
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_EQ(board().snapshot().replay.substr(0, 9), "refused: ");
    }
    run("set-language en\n");
}

// A practice board's win pays nothing and records nothing: no coins, no statistics, no level
// advance, no day won, no gift meter; Next goes back to the level in play.
TEST_F(LinkOpen, APracticeWinLeavesTheSaveAsItWas) {
    for (const std::string& link : {std::string("#level=20"), std::string("#daily=2026-12-21"),
                                   std::string("#position=") + kNearlySortedEscaped}) {
        SCOPED_TRACE(link);
        run("set Coins int 40\nset score float 0.5\nload Level7\n");
        const auto before = saved();
        // A hint costs nothing there, and is not counted.
        run("open \"" + link + "\"\nclick Canvas/BottomBar/Hint\nframes 30\n");
        EXPECT_TRUE(board().shownHint());
        run("play-solution\n");
        Board& b = board();
        ASSERT_TRUE(b.snapshot().completed);
        EXPECT_EQ(b.snapshot().reward, 0);
        EXPECT_EQ(saved(), before);
        run("wait 3\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n");
        EXPECT_EQ(h.scene().name(), sceneForLevel(7)) << "back to the level in play";
        EXPECT_EQ(saved(), before);
    }
}

// A solve plays back by itself at its pace, taking no taps meanwhile, and ends sorted with
// "Replay finished"; nothing is saved.
TEST_F(LinkOpen, AReplayPlaysBackToASortedBoardAndTakesNoInputMeanwhile) {
    const std::string solve = solveOfDay(kToday);
    run("load Level7\n");
    const auto before = saved();
    const std::string said = run("open \"#replay=2027-01-04~" + solve + "\"\n");
    EXPECT_NE(said.find("open: a replay of the daily puzzle of 2027-01-04 ("), std::string::npos) << said;
    Board& b = board();
    const std::string dealt = b.snapshot().position;
    EXPECT_EQ(b.snapshot().replay, "playing");
    EXPECT_EQ(b.levelLabel()->text, "REPLAY");
    run("tap 1\ntap 2\nframes 2\n");
    EXPECT_EQ(b.snapshot().position, dealt) << "a tap does nothing while the replay plays";
    run("wait 0.7\n");
    EXPECT_NE(b.snapshot().position, dealt) << "one move after 0.6 s";
    run("wait 60\nsettle\nwait 2\n");
    EXPECT_EQ(b.snapshot().replay, "finished");
    EXPECT_TRUE(b.snapshot().completed);
    EXPECT_TRUE(rules::isBoardSorted(b.position()));
    EXPECT_EQ(*textAt("Canvas/PanelLevelCompleted/Card/Title"), "Replay finished");
    EXPECT_EQ(saved(), before);
}

// "Watch" shows on a chosen past day that has the player's solve, and plays it back.
TEST_F(LinkOpen, TheCalendarWatchesAPastDaysOwnSolve) {
    const Date solved{2027, 1, 2};
    // As the game keeps a solve: no hints, sent, the moves.
    run("set dailySolve2027-01-02 text 0 1 " + solveOfDay(solved) + "\nload Level7\nclick Canvas/TopBar/Daily\n");
    const std::string card = "Canvas/PanelDaily/Card/";
    const auto watchShown = [&] { return h.find(card + "Watch")->activeSelf(); };
    EXPECT_FALSE(watchShown()) << "no day chosen";
    // January 2027 starts on a Friday: the 1st is cell 5.
    run("click " + card + "Days/Day5\n");
    EXPECT_FALSE(watchShown()) << "the 1st has no solve";
    run("click " + card + "Days/Day6\n");
    EXPECT_TRUE(watchShown());
    run("click " + card + "Watch\nframes 3\n");
    ASSERT_EQ(h.scene().name(), daily::sceneFor(solved));
    EXPECT_EQ(board().snapshot().replay, "playing");
    EXPECT_EQ(board().snapshot().daily, "2027-01-02");
}

}  // namespace
}  // namespace bowlful
