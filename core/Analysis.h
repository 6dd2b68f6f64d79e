#pragma once
// What the board knows about the position on screen, worked out a slice per frame: the way to
// a win (the hint's next move), whether the position is lost (and whether the extra bowl
// would save it), and the fewest moves of the deal (par). Pure: positions in, answers out.

#include <optional>
#include <vector>

#include "core/Rules.h"
#include "core/Solver.h"

namespace bowlful {

class Analysis {
public:
    explicit Analysis(long statesPerPosition);

    // A fresh deal: par and the plan come from it.
    void dealt(const rules::Position& p);
    // A deal whose fewest moves are known already (a retry): `way` is a shortest way from it.
    void dealt(const rules::Position& p, const std::vector<rules::Move>& way);
    // The position changed (a move, an undo, the extra bowl). A position on the current plan
    // keeps the plan, so following hints plays exactly the par moves.
    void changed(const rules::Position& p);

    // Something is left to work out.
    bool thinking() const { return parSearch_ || search_ || rescue_; }
    // Thinks for up to `states` positions; true when nothing is left to work out.
    bool step(long states);
    // Works everything out now (the runner and tests, which need the answer at once).
    void finish();

    // The next move of a shortest way from the position, once known.
    std::optional<rules::Move> hint() const;
    // Proven: no sequence of moves wins from here without the extra bowl (or with it, once it
    // has been granted).
    bool deadEnd() const { return deadEnd_; }
    // On a dead end with the extra bowl not yet granted: it would make the position winnable.
    bool extraBowlWouldSave() const { return extraSaves_; }
    // Fewest moves from the deal to a win, once known (0 before).
    int par() const { return par_; }
    // A way from the deal in par moves, once par is known.
    const std::vector<rules::Move>& parWay() const { return parWay_; }

private:
    // What a finished search of the position on screen means for the plan and the notice.
    void searched(const SolveResult& r);
    void planFrom(const rules::Position& base, const std::vector<rules::Move>& moves);

    long budget_;
    rules::Position now_;
    // The plan: positions along a shortest way, and the moves between them.
    std::vector<rules::Position> planPositions_;
    std::vector<rules::Move> planMoves_;
    int planAt_ = -1;  // index of the position on screen in the plan; -1: off the plan

    std::optional<SolverSearch> parSearch_;   // the deal, until par is known
    std::optional<SolverSearch> search_;      // the position on screen
    std::optional<SolverSearch> rescue_;      // a lost position, with the extra bowl open
    int par_ = 0;
    std::vector<rules::Move> parWay_;
    bool deadEnd_ = false;
    bool extraSaves_ = false;
};

}  // namespace bowlful
