#pragma once
// Finds the fewest moves that sort a position, or proves that none does. Pure: it knows the
// rules (core/Rules.h) and nothing of scenes.
//
// A search can run to its end in one call, or a slice at a time (step) so that a board can
// spread it over frames: its budget counts positions, so the same position gives the same
// answer on every machine.

#include <chrono>
#include <memory>
#include <vector>

#include "core/Rules.h"

namespace bowlful {

enum class SolveOutcome {
    Solved,      // moves lead to a sorted board
    Unsolvable,  // proven: no sequence of moves sorts it
    Unknown,     // the budget ran out first
};

struct SolveBudget {
    long states = 3'000'000;  // positions examined, at most
    double seconds = 0;       // wall-clock limit for solve(); 0: none (the answer is then the same everywhere)
};

struct SolveResult {
    SolveOutcome outcome = SolveOutcome::Unknown;
    std::vector<rules::Move> moves;  // when solved: from the position to a sorted board
    bool shortest = false;           // proven fewest (false when the budget ran out first)
    long states = 0;                 // positions examined
    // How long the quick pass's answer was, before the exact pass looked for shorter ones (0
    // when it found none).
    int firstLength = 0;
};

// A search in progress: a quick weighted pass finds a good answer, then an exact pass looks
// for shorter ones and proves the answer fewest when none is left. A budget that runs out
// leaves the best answer found, not proven fewest.
class SolverSearch {
public:
    explicit SolverSearch(const rules::Position& start, long maxStates = SolveBudget{}.states);
    ~SolverSearch();
    SolverSearch(SolverSearch&&) noexcept;
    SolverSearch& operator=(SolverSearch&&) noexcept;

    // Examines up to `states` more positions; true once the search has an outcome.
    bool step(long states);
    const SolveResult& result() const;
    // Ends the search now, as a spent budget does: the best answer so far, not proven fewest.
    void stop();
    const rules::Position& start() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole search in one call.
SolveResult solve(const rules::Position& p, SolveBudget budget = {});

// Any solution or a proof that none exists, depth first: quick on the deals a player meets.
// Used where only "can it be won" matters (the fair deal); the budget counts positions only.
// Like SolverSearch it runs a slice at a time, and slices of any size reach the same answer.
class AnySearch {
public:
    AnySearch(const rules::Position& start, long maxStates);
    ~AnySearch();
    AnySearch(AnySearch&&) noexcept;
    AnySearch& operator=(AnySearch&&) noexcept;

    // Examines up to `states` more positions; true once the search has an outcome.
    bool step(long states);
    const SolveResult& result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole depth-first search in one call.
SolveResult solveAny(const rules::Position& p, long maxStates = 5'000'000);

}  // namespace bowlful
