// The board and game time: scenes opened, frames run, the board's solution, hint and
// position, and a deal's fingerprint.
#include <limits>
#include <ostream>

#include "core/Daily.h"
#include "core/Deal.h"
#include "core/Solver.h"
#include "platform/physics.h"
#include "runner/commands.h"
#include "scenes/BoardScene.h"

namespace bowlful::runner {

namespace {

// Lets a script open scenes, run game time, and question or change the active board. Time passes
// only through the harness, while the solving and hint commands work from the board's current
// position. Playing a solution joins the two: it solves the position once, then taps out each
// move, lets the balls settle and compares the board with what the rules predict. The deal command
// stands apart, computing its fingerprint from a level number or a date without any scene.
std::string tagsText(const std::vector<std::string>& tags) {
    Json a = jarr();
    for (const auto& t : tags) a.add(jstr(t));
    return toText(a);
}

// A move from bowl 3 to bowl 0 reads "3>0".
std::string moveText(rules::Move m) { return std::to_string(m.from) + ">" + std::to_string(m.to); }

void load(Runner& r, const Args& a) { r.open(a[0]); }

void frames(Runner& r, const Args& a) {
    r.scene();
    r.harness().frames(Runner::toInt(a[0], "the frame count", 0, 1'000'000));
}

void settle(Runner& r, const Args& a) {
    const int cap = a.empty() ? 600 : Runner::toInt(a[0], "the frame cap", 1, 1'000'000);
    r.scene();
    const int ran = r.harness().settle(cap);
    // Reaching the cap is not enough to report: the balls may have come to rest on the very last
    // frame allowed, so the physics is asked as well.
    if (ran >= cap && !r.scene().physics().atRest()) r.out() << "settle: balls still moving after " << ran << " frames\n";
}

void wait(Runner& r, const Args& a) {
    r.scene();
    r.harness().runFor(Runner::toFloat(a[0], "the game time", 0, 3600));
}

void solveBoard(Runner& r, const Args&) {
    const SolveResult s = solve(boardOf(r.scene()).position());
    if (s.outcome == SolveOutcome::Unsolvable) {
        r.out() << "solution: none, no moves lead to a win\n";
        return;
    }
    // Running out of budget proves nothing about the board, so it is kept apart from the
    // unsolvable case above.
    if (s.outcome == SolveOutcome::Unknown) {
        r.out() << "solution: unknown, the search ran out of budget\n";
        return;
    }
    r.out() << "solution (" << s.moves.size() << " moves" << (s.shortest ? ", fewest" : "") << "):";
    for (const rules::Move& m : s.moves) r.out() << " " << moveText(m);
    r.out() << "\n";
}

void hint(Runner& r, const Args&) {
    Board& b = boardOf(r.scene());
    // The answers below come from the board's analysis, so the thinking is done first instead of
    // being left to later frames.
    b.thinkNow();
    if (const auto m = b.analysis().hint())
        r.out() << "hint: " << moveText(*m) << "\n";
    else if (b.analysis().deadEnd())
        r.out() << "hint: none, no moves lead to a win" << (b.analysis().extraBowlWouldSave() ? " (the extra bowl would)" : "")
                << "\n";
    else
        r.out() << "hint: none\n";
}

void position(Runner& r, const Args& a) {
    Board& b = boardOf(r.scene());
    if (a.empty()) {
        r.out() << b.snapshot().position << "\n";
        return;
    }
    // The position contains blanks and arrives split into words, so it is joined again before
    // loading. A non-empty result is the reason the board refused it.
    const std::string why = b.load(joinWords(a, 0));
    if (!why.empty()) throw RunnerError("position: " + why);
}

// One move of the solution as taps, settled, checked to land where the move says.
void playMove(Runner& r, Board& b, rules::Move m, const std::string& which, rules::Position& expected) {
    // The first tap lifts the ball and the second drops it, so the order matters; a refused tap
    // stops the whole run.
    for (int bowl : {m.from, m.to})
        if (!r.harness().press(slotOf(b, bowl)))
            throw RunnerError(which + ": the slot of bowl " + std::to_string(bowl) + " ignored the tap");
    r.harness().settle();
    // Settling runs frames that may replace the scene. Comparing addresses comes before any
    // further use of b, which could otherwise refer to a board that is gone.
    if (activeBoard(r.scene()) != &b) throw RunnerError(which + ": the scene changed");
    expected = rules::apply(expected, m);
    const rules::Position now = b.position();
    // All bowls are compared, though the message shows only the two the move touched.
    if (now.bowls != expected.bowls)
        throw RunnerError(which + " did not land as expected: bowl " + std::to_string(m.to) + " holds " +
                          tagsText(now.bowls[static_cast<size_t>(m.to)]) + ", bowl " + std::to_string(m.from) + " holds " +
                          tagsText(now.bowls[static_cast<size_t>(m.from)]));
}

void playSolution(Runner& r, const Args&) {
    // With a ball already lifted, the first tap of the solution would act on that ball instead of
    // lifting its own.
    if (boardOf(r.scene()).snapshot().lifted) throw RunnerError("a ball is lifted; tap a bowl to put it down first");
    r.harness().settle();
    // Fetched again after settling, since those frames could have changed the scene.
    Board& b = boardOf(r.scene());
    rules::Position expected = b.position();
    const SolveResult s = solve(expected);
    // This covers both an unsolvable board and a search that ran out of budget.
    if (s.outcome != SolveOutcome::Solved) throw RunnerError("no solution found for this board");
    const int total = static_cast<int>(s.moves.size());
    for (int i = 0; i < total; ++i) {
        const rules::Move m = s.moves[static_cast<size_t>(i)];
        playMove(r, b, m,
                 "move " + std::to_string(i + 1) + " of " + std::to_string(total) + " (bowl " + std::to_string(m.from) +
                     " to bowl " + std::to_string(m.to) + ")",
                 expected);
    }
    r.out() << "played " << total << " moves\n";
}

// A deal's fingerprint, with no board loaded: the golden deals are pinned with it on every build.
void deal(Runner& r, const Args& a) {
    if (a[0] == "level") {
        const int level = Runner::toInt(a[1], "the level", 1, std::numeric_limits<int>::max());
        r.out() << "deal: level " << level << " " << dealFingerprint(planDeal(level, dealShapeForLevel(level))) << "\n";
    } else if (a[0] == "daily") {
        const platform::Date day = dateArg("deal", a[1]);
        r.out() << "deal: daily " << platform::dateText(day) << " " << dealFingerprint(daily::dealOfDay(platform::dayNumber(day)))
                << "\n";
    } else {
        throw RunnerError("deal: level or daily, not " + quoted(a[0]));
    }
}

// The two numbers bound the word count, which is why load, frames, wait and deal index their words
// unchecked. The flag is false just for load and deal, the commands that need no open scene.
constexpr Runner::Row kCommands[] = {
    {"load", "load <Scene>", 1, 1, false, load},
    {"frames", "frames <N>", 1, 1, true, frames},
    {"settle", "settle [max frames]", 0, 1, true, settle},
    {"wait", "wait <seconds>", 1, 1, true, wait},
    {"solve", "solve", 0, 0, true, solveBoard},
    {"hint", "hint", 0, 0, true, hint},
    {"position", "position [<bowl 0> / <bowl 1> / ...]", 0, Runner::kAnyCount, true, position},
    {"play-solution", "play-solution", 0, 0, true, playSolution},
    {"deal", "deal level <N> | deal daily <YYYY-MM-DD>", 2, 2, false, deal},
};

}  // namespace

void addBoardCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
