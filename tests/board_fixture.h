#pragma once
// A board scene played headless the way a player plays it: taps on bowl slots, button
// presses, frames of physics in between.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/DealBook.h"
#include "core/Deal.h"
#include "core/Solver.h"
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
        return *b.ui.Scrollview->child(bowl == 0 ? b.nBow - 1 : bowl - 1);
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

    // Counts one drop attempt the way a player makes one, leaving the position as it was: a
    // ball lifted and offered to a bowl that does not take it, whose own top ball then rises
    // and is put back.
    void refusedDrop() {
        const rules::Position p = board().position();
        for (int from = 0; from < static_cast<int>(p.bowls.size()); ++from)
            for (int to = 0; to < static_cast<int>(p.bowls.size()); ++to) {
                const auto& source = p.bowls[static_cast<size_t>(from)];
                const auto& target = p.bowls[static_cast<size_t>(to)];
                if (from == to || source.empty() || target.empty() || !rules::inPlay(p, from) || !rules::inPlay(p, to) ||
                    rules::canDrop(target, source.back()))
                    continue;
                tap(from);
                tap(to);    // refused: this bowl's top ball rises instead
                tap(to);    // and goes back down
                h.settle();
                return;
            }
        ADD_FAILURE() << "no drop here that a bowl refuses";
    }

    // Puts the board one move short of sorted (where its solution stands before the last
    // move), with nothing counted, makes `before` drop attempts there, then the last move.
    void finishWithCounterAt(float before) {
        const auto moves = solution();
        ASSERT_FALSE(moves.empty()) << "no solution found";
        rules::Position oneShort = board().position();
        for (size_t i = 0; i + 1 < moves.size(); ++i) oneShort = rules::apply(oneShort, moves[i]);
        ASSERT_EQ(board().load(describePosition(oneShort)), "");
        h.settle();
        for (int n = 0; n < static_cast<int>(before); ++n) refusedDrop();
        ASSERT_EQ(board().snapshot().moves, before);
        move(moves.back().from, moves.back().to);
    }

    // Spends the whole undo budget as a player does: a move and its undo, until none is left.
    void spendUndoBudget() {
        for (int tries = 0; tries < 2 * tuning::kUndoBudget && board().snapshot().undoBudget > 0; ++tries) {
            const auto moves = solution();
            ASSERT_FALSE(moves.empty()) << "no move to take back";
            move(moves.front().from, moves.front().to);
            press("Canvas/BottomBar/Undo");
            h.settle();
        }
        ASSERT_EQ(board().snapshot().undoBudget, 0);
    }

    int logCount(const std::string& line) {
        const auto& l = platform::Log::lines();
        return static_cast<int>(std::count(l.begin(), l.end(), line));
    }
};

}  // namespace bowlful::testing
