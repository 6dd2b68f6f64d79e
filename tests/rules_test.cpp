// The puzzle's rules, the solver and the deal: pure, no scene needed, except where a test
// checks what a board really deals.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "board/DealBook.h"
#include "core/Deal.h"
#include "core/Rules.h"
#include "core/Solver.h"
#include "board_fixture.h"
#include "platform/motion.h"
#include "profile/LevelRouting.h"
#include "scenes/BoardScene.h"

namespace bowlful::testing {
namespace {

using rules::Move;
using rules::Position;

// "0 1 1" -> {"0", "1", "1"}, bottom first.
rules::BowlTags bowl(const std::string& text) {
    rules::BowlTags tags;
    std::istringstream in(text);
    for (std::string t; in >> t;) tags.push_back(t);
    return tags;
}

Position position(std::vector<std::string> bowls, bool extraOpen = false) {
    Position p;
    for (const auto& b : bowls) p.bowls.push_back(bowl(b));
    p.extraBowlOpen = extraOpen;
    return p;
}

TEST(Rules, DropRuleAndSortedBowls) {
    struct Case {
        const char* target;
        const char* ball;
        bool lands;
    };
    for (const Case& c : {Case{"", "3", true}, Case{"1 3", "3", true}, Case{"1 2 3", "3", true},
                          Case{"3 3 3 3", "3", false}, Case{"1 2 3 3", "3", false}, Case{"3 1", "3", false}})
        EXPECT_EQ(rules::canDrop(bowl(c.target), std::string(c.ball)), c.lands) << "'" << c.ball << "' onto '" << c.target << "'";

    for (auto [text, sorted] : std::vector<std::pair<const char*, bool>>{
             {"", true}, {"2 2 2 2", true}, {"2 2 2", false}, {"2", false}, {"2 2 2 1", false}, {"1 2 2 2", false}})
        EXPECT_EQ(rules::isBowlSorted(bowl(text)), sorted) << "'" << text << "'";
    EXPECT_TRUE(rules::isBoardSorted(position({"", "0 0 0 0", "", "1 1 1 1"})));
    EXPECT_FALSE(rules::isBoardSorted(position({"", "0 0 0 0", "1", "1 1 1"})));
}

TEST(Rules, TheExtraBowlTakesPartOnlyOnceGranted) {
    const Position closed = position({"", "0 1", "1"});
    EXPECT_EQ(rules::legalMoves(closed), (std::vector<Move>{{1, 2}, {2, 1}}));
    Position open = closed;
    open.extraBowlOpen = true;
    EXPECT_EQ(rules::legalMoves(open), (std::vector<Move>{{1, 0}, {1, 2}, {2, 0}, {2, 1}}));
    EXPECT_FALSE(rules::isLegal(closed, {1, 0}));
    EXPECT_FALSE(rules::isLegal(closed, {1, 1}));
    EXPECT_EQ(rules::apply(closed, {1, 2}).bowls, position({"", "0", "1 1"}).bowls);
}

TEST(Solver, FindsTheFewestMovesOrSaysWhyNot) {
    // One top ball must wait in the empty bowl while the other goes home: three moves, not two.
    const Position crossed = position({"", "0 0 0 1", "1 1 1 0", ""});
    const SolveResult three = solve(crossed);
    ASSERT_EQ(three.outcome, SolveOutcome::Solved);
    EXPECT_TRUE(three.shortest);
    ASSERT_EQ(three.moves.size(), 3u);
    EXPECT_EQ(three.moves.front().to, 3) << "the first move can only go to the empty bowl";
    Position after = crossed;
    for (const Move& m : three.moves) after = rules::apply(after, m);
    EXPECT_TRUE(rules::isBoardSorted(after));

    // Full bowls with nowhere to go: proven lost, with and without a search budget to spare.
    const Position stuck = position({"", "0 1 0 1", "1 0 1 0"});
    EXPECT_EQ(solve(stuck).outcome, SolveOutcome::Unsolvable);
    EXPECT_EQ(solveAny(stuck).outcome, SolveOutcome::Unsolvable);
    // ... and the extra bowl saves it.
    EXPECT_EQ(solve(position({"", "0 1 0 1", "1 0 1 0"}, true)).outcome, SolveOutcome::Solved);

    // A budget too small for the answer says so instead of guessing.
    const Position deal = planDeal(263, dealShapeForLevel(263)).position;
    EXPECT_EQ(solve(deal, {50, 0}).outcome, SolveOutcome::Unknown);
    EXPECT_EQ(solveAny(deal, 5).outcome, SolveOutcome::Unknown);

    // A sorted board needs no move.
    const SolveResult none = solve(position({"", "0 0 0 0", ""}));
    EXPECT_EQ(none.outcome, SolveOutcome::Solved);
    EXPECT_TRUE(none.moves.empty());
}

TEST(Solver, ItsAnswersAreTheFewestMovesABreadthFirstSearchFinds) {
    // Fewest moves of these deals, from a plain breadth-first search over every legal move; the
    // solver's quick first answer is longer on each of them.
    for (auto [level, fewest] : std::vector<std::pair<int, size_t>>{{13, 19}, {32, 16}, {38, 20}, {50, 28}}) {
        const SolveResult r = solve(planDeal(level, dealShapeForLevel(level)).position);
        EXPECT_TRUE(r.shortest) << level;
        EXPECT_EQ(r.moves.size(), fewest) << level;
        EXPECT_GT(r.firstLength, static_cast<int>(fewest)) << level;
    }
}

// The fewest moves from `start` by a plain breadth-first search over every legal move: no
// bound, no pruning, nothing of the solver's. Bowls other than the extra one are alike, so two
// positions that differ only in the order of those bowls are one. -1 when nothing sorts it.
int fewestMovesBreadthFirst(const Position& start) {
    auto key = [](const Position& p) {
        auto text = [](const rules::BowlTags& b) {
            std::string t;
            for (const std::string& tag : b) t += tag + ",";
            return t;
        };
        std::vector<std::string> bowls;
        for (size_t i = 1; i < p.bowls.size(); ++i) bowls.push_back(text(p.bowls[i]));
        std::sort(bowls.begin(), bowls.end());
        std::string k = text(p.bowls[0]);
        for (const std::string& b : bowls) k += "|" + b;
        return k;
    };
    std::unordered_set<std::string> seen{key(start)};
    std::vector<Position> layer{start};
    for (int depth = 0; !layer.empty(); ++depth) {
        std::vector<Position> next;
        for (const Position& p : layer) {
            if (rules::isBoardSorted(p)) return depth;
            for (const Move& m : rules::legalMoves(p)) {
                Position q = rules::apply(p, m);
                if (seen.insert(key(q)).second) next.push_back(std::move(q));
            }
        }
        layer = std::move(next);
    }
    return -1;
}

TEST(Solver, ItsParIsTheFewestMovesOnEverySmallBoard) {
    // Levels of the boards Level5 to Level9, with the fewest moves the search above finds
    // (written out too, so that a change to the search or to a deal shows here).
    const std::vector<std::pair<int, int>> levels = {
        {3, 11},  {4, 10},  {5, 12},  {6, 13},  {8, 12},  {7, 19},  {9, 17},  {10, 18}, {11, 17},
        {12, 17}, {16, 16}, {32, 16}, {13, 19}, {14, 18}, {15, 22}, {17, 20}, {19, 21}, {21, 23},
        {22, 23}, {25, 22}, {38, 20}, {41, 25}, {43, 27}, {45, 27}, {47, 26}, {50, 28}, {60, 26}};
    for (const auto& [level, fewest] : levels) {
        SCOPED_TRACE("level " + std::to_string(level) + " on " + sceneForLevel(level));
        const Position p = planDeal(level, dealShapeForLevel(level)).position;
        ASSERT_EQ(fewestMovesBreadthFirst(p), fewest);
        const SolveResult r = solve(p);
        ASSERT_EQ(r.outcome, SolveOutcome::Solved);
        EXPECT_TRUE(r.shortest);
        EXPECT_EQ(static_cast<int>(r.moves.size()), fewest);
    }
}

TEST(Solver, AnswersAreLegalMovesThatSortRealDeals) {
    for (int level : {7, 41, 131, 263, 1559}) {
        Position p = planDeal(level, dealShapeForLevel(level)).position;
        for (const SolveResult& r : {solve(p), solveAny(p)}) {
            ASSERT_EQ(r.outcome, SolveOutcome::Solved) << level;
            Position q = p;
            for (const Move& m : r.moves) {
                ASSERT_TRUE(rules::isLegal(q, m)) << level << ": " << m.from << ">" << m.to;
                q = rules::apply(q, m);
            }
            EXPECT_TRUE(rules::isBoardSorted(q)) << level;
        }
    }
}

TEST(Solver, TheDepthFirstSearchReachesTheSameAnswerInSlicesOfAnySize) {
    // Deals that take the check one position, a few thousand and tens of thousands (40779:
    // about 64,000); a slice boundary must not change what the search examines.
    for (int level : {7, 1559, 2856, 40779}) {
        const Position p = planDeal(level, dealShapeForLevel(level)).position;
        const SolveResult whole = solveAny(p, kFairDealSearchStates);
        for (long slice : {1L, 7L, 1000L, kFairDealStatesPerFrame}) {
            AnySearch search(p, kFairDealSearchStates);
            int slices = 0;
            while (!search.step(slice)) ++slices;
            const SolveResult& r = search.result();
            EXPECT_EQ(r.outcome, whole.outcome) << level << " in slices of " << slice;
            EXPECT_EQ(r.states, whole.states) << level << " in slices of " << slice;
            EXPECT_EQ(r.moves, whole.moves) << level << " in slices of " << slice;
            EXPECT_LE(slices, whole.states / slice + 1) << level << ": a slice examines what it may";
        }
    }
}

// Only a proof sets a deal aside: a check that runs out of positions before it finds a win
// keeps the deal in hand, unproven, even one that could in fact not be won. Dealt again on an
// open verdict, these levels would be dealt 64 times over.
TEST(FairDeal, ADealWhoseCheckRunsOutIsKeptUnproven) {
    struct Case {
        int level;
        long budget;  // positions, fewer than its check needs
    };
    // 263 and 2856 are won in the end, 40779 after about 64,000 positions; 1559 cannot be won.
    for (const Case c : {Case{263, 5}, Case{2856, 100}, Case{40779, 10'000}, Case{1559, 5}}) {
        SCOPED_TRACE(c.level);
        const DealShape shape = dealShapeForLevel(c.level);
        FairDeal fullCheck(c.level, shape);
        fullCheck.step(std::numeric_limits<long>::max());
        FairDeal shortCheck(c.level, shape, c.budget);
        while (!shortCheck.step(kFairDealStatesPerFrame)) {
        }
        const DealPlan& kept = shortCheck.plan();
        ASSERT_EQ(solveAny(kept.position, c.budget).outcome, SolveOutcome::Unknown) << "the budget runs out";
        EXPECT_EQ(kept.redeals, 0);
        EXPECT_FALSE(kept.proven);
        if (fullCheck.plan().redeals == 0) {
            EXPECT_TRUE(fullCheck.plan().proven);
            EXPECT_EQ(kept.position, fullCheck.plan().position) << "the deal a full check proves";
        } else {
            EXPECT_EQ(solve(kept.position).outcome, SolveOutcome::Unsolvable) << "the first deal, kept all the same";
        }
    }
}

// What the boards deal, pinned: any change to a level's deal fails here.
struct Golden {
    int level;
    const char* scene;
    std::vector<std::string> bowls;  // bowl 0 first, each bottom up
};

const std::vector<Golden>& goldenDeals() {
    static const std::vector<Golden> deals = {
        {1, "Level1", {"", "0 0 0 1", "0 1 1 1", ""}},
        {2, "Level2", {"", "1 1 0 0", "1 1 0", "0"}},
        {3, "Level5", {"", "2 0 0 1", "1 2 0 2", "2 1 0 1", "", ""}},
        {4, "Level5", {"", "1 2 1 2", "2 0 0 1", "0 0 2 1", "", ""}},
        {5, "Level6", {"", "3 0 3 2", "3 3 0 1", "2 1 2 0", "1 1 2 0", "", ""}},
        {6, "Level6", {"", "1 3 2 2", "0 2 1 1", "0 0 1 3", "2 0 3 3", "", ""}},
        {7, "Level7", {"", "3 1 4 3", "1 2 0 2", "4 0 3 0", "0 1 4 2", "1 4 3 2", "", ""}},
        {8, "Level6", {"", "0 3 0 3", "0 3 3 2", "1 1 1 2", "1 0 2 2", "", ""}},
        {13, "Level8", {"", "4 5 2 1", "2 5 4 1", "0 5 0 2", "0 0 3 1", "3 3 4 1", "2 3 4 5", "", ""}},
        {16, "Level7", {"", "4 1 1 0", "0 3 3 1", "4 2 0 3", "2 2 0 4", "2 4 1 3", "", ""}},
        {41, "Level9", {"", "1 0 1 5", "1 5 5 3", "4 2 1 6", "2 6 4 0", "3 4 3 3", "5 4 6 0", "2 2 6 0", "", ""}},
        {64, "Level8", {"", "3 1 4 1", "3 4 5 2", "5 5 4 1", "3 2 0 0", "0 2 5 3", "1 4 2 0", "", ""}},
        {101, "Level10", {"", "5 2 7 3", "3 0 0 4", "2 2 4 1", "0 2 0 6", "4 5 7 3", "6 1 1 3", "6 5 7 6", "4 5 1 7", "", ""}},
        {131, "Level11", {"", "4 6 1 4", "1 6 1 4", "4 3 0 8", "0 7 7 8", "3 5 2 5", "3 1 3 2", "5 0 7 2", "5 0 6 8", "6 7 2 8", "", ""}},
        {161, "Level12", {"", "7 6 2 0", "5 0 9 6", "2 2 9 4", "1 9 1 8", "3 5 3 0", "1 1 5 7", "8 4 4 3", "2 5 6 8", "7 3 0 8", "4 6 7 9", "", ""}},
        {201, "Level13", {"", "1 10 7 8", "5 9 3 0", "4 0 1 10", "5 8 4 0", "2 8 7 7", "2 1 9 0", "3 1 9 6", "5 2 10 6", "9 6 8 4", "3 2 10 6", "5 3 7 4", "", ""}},
        {250, "Level13", {"", "7 9 2 5", "9 1 2 6", "10 1 6 5", "2 4 10 7", "8 6 0 4", "3 8 4 0", "8 1 5 3", "4 10 9 3", "7 5 9 7", "0 2 6 3", "8 1 10 0", "", ""}},
        {263, "Level14", {"", "3 6 0 4", "8 4 10 0", "6 1 7 11", "1 8 0 8", "1 3 4 9", "8 2 7 9", "2 5 2 11", "3 10 7 4", "6 5 9 10", "3 9 0 11", "1 2 11 5", "6 5 7 10", "", ""}},
        {1000, "Level13", {"", "2 2 5 6", "2 0 5 5", "5 8 0 9", "6 8 1 7", "1 9 8 3", "2 7 10 10", "9 8 9 7", "4 6 1 4", "0 6 1 3", "0 10 7 4", "3 10 4 3", "", ""}},
        {1558, "Level14", {"", "11 9 3 9", "5 0 0 2", "6 10 10 8", "0 7 11 1", "3 11 5 4", "7 5 1 1", "6 4 11 3", "2 10 3 2", "7 5 8 2", "0 4 10 9", "6 1 8 9", "7 6 8 4", "", ""}},
        {1560, "Level13", {"", "10 1 5 4", "8 1 5 0", "8 2 8 4", "5 9 3 10", "9 7 4 6", "2 9 1 0", "2 9 7 4", "6 0 7 10", "1 3 3 5", "10 6 3 8", "0 6 7 2", "", ""}},
        {99999, "Level14", {"", "5 6 8 1", "8 8 4 3", "6 10 4 11", "6 0 8 1", "3 0 10 2", "4 0 1 7", "11 1 3 2", "11 10 7 2", "10 7 11 5", "0 9 9 7", "9 2 3 5", "9 4 6 5", "", ""}},
    };
    return deals;
}

class Deals : public BoardFixture {};

TEST_F(Deals, EveryBoardDealsItsGoldenLevelsExactly) {
    for (const Golden& g : goldenDeals()) {
        ASSERT_EQ(sceneForLevel(g.level), g.scene) << g.level;
        open(g.scene, g.level);
        ASSERT_EQ(h.engine().activeSceneName(), g.scene) << g.level;
        Bowls want;
        for (const auto& b : g.bowls) want.push_back(bowl(b));
        EXPECT_EQ(tags(), want) << "level " << g.level;
    }
}

TEST_F(Deals, ACheckLongerThanAFrameGoesOnBehindHiddenBowlsAndARetryReusesItsVerdictAndPar) {
    const int level = 40779;  // its check examines about 64,000 positions: several frames' worth
    const std::string scene = sceneForLevel(level);
    platform::PlayerPrefs::SetInt("levelCurrent", level);
    platform::PlayerPrefs::SetInt("level", level);
    h.load(scene);
    h.frame();
    Board& b = board();
    ASSERT_TRUE(b.dealing());
    EXPECT_EQ(platform::drawnOpacity(*b.ui.Scrollview), 0) << "the bowls wait out of sight";
    EXPECT_FALSE(h.press(slot(1))) << "and take no tap";
    platform::Input::setTouchCount(1);
    b.Bowl(0);  // not even one that reaches the board some other way: its bowls are empty yet
    platform::Input::setTouchCount(0);
    EXPECT_FALSE(b.snapshot().lifted.has_value());
    EXPECT_FALSE(b.snapshot().completed) << "empty bowls are not a won board";

    h.settle();
    EXPECT_FALSE(b.dealing());
    EXPECT_EQ(platform::drawnOpacity(*b.ui.Scrollview), 1);
    EXPECT_EQ(tags(), planDeal(level, dealShapeForLevel(level)).position.bowls) << "the same deal as in one go";
    b.thinkNow();
    const int par = b.analysis().par();
    ASSERT_GT(par, 0);
    const long checked = DealBook::dealsChecked();
    // The board's own life, not its address: the new board may be built where the old one was.
    const auto first = b.gameObject().lifeToken();

    press("Canvas/BottomBar/Restart");
    h.frame();  // the scene is built again at the end of this frame ...
    h.frame();  // ... and starts in this one
    Board& again = board();
    ASSERT_TRUE(first.expired()) << "a new board";
    EXPECT_FALSE(again.dealing()) << "a retry deals at once";
    EXPECT_EQ(DealBook::dealsChecked(), checked) << "a retry does not check the deal again";
    EXPECT_EQ(again.analysis().par(), par) << "nor look for par again";
    EXPECT_TRUE(again.analysis().hint()) << "the way to the win is known from the start";
    EXPECT_EQ(tags(), planDeal(level, dealShapeForLevel(level)).position.bowls);
}

TEST_F(Deals, TheFirstBoardSendsAReturningPlayerOnWithoutDealingTheLevelItself) {
    const int lost = 1559;  // dealt again: the line says so once, for the board that shows it
    open("Level1", lost);
    ASSERT_EQ(h.engine().activeSceneName(), sceneForLevel(lost));
    EXPECT_EQ(DealBook::dealsChecked(), 1);
    EXPECT_EQ(logCount("Level 1559 dealt again 1 time(s): the first deal cannot be won without the extra bowl"), 1);
}

TEST_F(Deals, ADealThatCannotBeWonIsDealtAgainAndItsNeighboursKeepTheirs) {
    for (int lost : {1559, 1874, 2318}) {
        const DealShape shape = dealShapeForLevel(lost);
        const DealPlan plan = planDeal(lost, shape);
        EXPECT_EQ(plan.redeals, 1) << lost;
        EXPECT_EQ(solve(plan.position).outcome, SolveOutcome::Solved) << lost;
        for (int neighbour : {lost - 1, lost + 1}) EXPECT_EQ(planDeal(neighbour, dealShapeForLevel(neighbour)).redeals, 0) << neighbour;

        // The first deal, drawn the plain way, is proven lost without the extra bowl.
        platform::Random::initState(lost);
        std::vector<int> perColour(static_cast<size_t>(shape.colours), 0), colours;
        for (size_t i = 0; i < plan.order.size(); ++i) {
            const int c = rules::drawColour(perColour, shape.colours, [](int n) { return platform::Random::range(0, n); });
            perColour[static_cast<size_t>(c)] += 1;
            colours.push_back(c);
        }
        const Position first = rules::dealtPosition(shape.bowlCount, plan.order, colours);
        EXPECT_EQ(solve(first).outcome, SolveOutcome::Unsolvable) << lost;
        Position withExtra = first;
        withExtra.extraBowlOpen = true;
        EXPECT_EQ(solve(withExtra).outcome, SolveOutcome::Solved) << lost;

        // The board deals the winnable one, and says so once in the log.
        open(sceneForLevel(lost), lost);
        EXPECT_EQ(tags(), plan.position.bowls) << lost;
        EXPECT_EQ(logCount("Level " + std::to_string(lost) +
                           " dealt again 1 time(s): the first deal cannot be won without the extra bowl"), 1);
    }
}

}  // namespace
}  // namespace bowlful::testing
