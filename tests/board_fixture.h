#pragma once
// A board scene played headless the way a player plays it: taps on bowl slots, button
// presses, frames of physics in between.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Deal.h"
#include "board/Solver.h"
#include "platform/harness.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "profile/Game.h"
#include "scenes/BoardScene.h"

namespace bowlful::testing {

// Each bowl's ball tags from the bottom up, index = bowl number.
using Bowls = std::vector<rules::BowlTags>;

class BoardFixture : public ::testing::Test {
protected:
    platform::Harness h;

    BoardFixture() {
        registerGameScenes(h.engine());
        DealBook::forget();  // each test is a fresh run of the game
    }

    // Opens a board scene playing `levelCurrent` with `level` unlocked, and lets it come to rest.
    Board& open(const std::string& scene, int levelCurrent = 1, int level = -1) {
        platform::PlayerPrefs::SetInt("levelCurrent", levelCurrent);
        platform::PlayerPrefs::SetInt("level", level < 0 ? levelCurrent : level);
        h.load(scene);
        h.frame();
        h.settle();
        return board();
    }

    Board& board() { return *activeBoard(h.scene()); }

    platform::GameObject& slot(int bowl) {
        Board& b = board();
        return *b.Scrollview->child(bowl == 0 ? b.nBow - 1 : bowl - 1);
    }

    // A finger on bowl `bowl` (bowl number, not grid index).
    void tap(int bowl, int touches = 1) { h.press(slot(bowl), touches); }

    // Lift from one bowl, drop on another, and let the ball land.
    void move(int from, int to) {
        tap(from);
        tap(to);
        h.settle();
    }

    platform::GameObject& button(const std::string& path) {
        platform::GameObject* o = h.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void press(const std::string& path) { h.press(button(path)); }

    // Each bowl's ball tags from bottom to top, as the rules see the board.
    Bowls tags() { return board().position().bowls; }

    // The fewest moves that sort the board as it stands.
    std::vector<rules::Move> solution() {
        const SolveResult r = solve(board().position());
        EXPECT_EQ(r.outcome, SolveOutcome::Solved) << "no solution found";
        return r.moves;
    }

    // Plays a solution found from the tags; returns the number of moves.
    int solveByTaps() {
        const auto moves = solution();
        for (const rules::Move& m : moves) move(m.from, m.to);
        return static_cast<int>(moves.size());
    }

    // Plays a solution up to its last move, sets the move counter, then makes the last move.
    void finishWithCounterAt(float before) {
        const auto moves = solution();
        ASSERT_FALSE(moves.empty()) << "no solution found";
        for (size_t i = 0; i + 1 < moves.size(); ++i) move(moves[i].from, moves[i].to);
        board().scorLevel = before;
        move(moves.back().from, moves.back().to);
    }

    int logCount(const std::string& line) {
        const auto& l = platform::Log::lines();
        return static_cast<int>(std::count(l.begin(), l.end(), line));
    }
};

}  // namespace bowlful::testing
