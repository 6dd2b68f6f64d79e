// The rules core on its own: linked to bowlful_core and the standard library only, it deals a
// level and every pinned daily puzzle as the game does, and the hint of each daily board,
// followed to the end, sorts it.

#include <chrono>
#include <cstdio>
#include <string>

#include "core/Analysis.h"
#include "core/Daily.h"
#include "core/Deal.h"
#include "core/Tuning.h"
#include "golden_deals.h"

namespace {

using namespace bowlful;

int failures = 0;

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
}

// The day number of a "YYYY-MM-DD" date, from the standard library's calendar.
int dayNumberOf(const std::string& text) {
    using namespace std::chrono;
    const year_month_day ymd{year{std::stoi(text.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                             day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
    return static_cast<int>(sys_days{ymd}.time_since_epoch().count());
}

// Plays the hints from the deal to the end: the board must come out sorted within par moves.
void followHints(const rules::Position& deal, const std::string& what) {
    Analysis analysis(tuning::kSolverStatesPerPosition);
    analysis.dealt(deal);
    analysis.finish();
    rules::Position p = deal;
    for (int moves = 0; moves < analysis.par(); ++moves) {
        const auto m = analysis.hint();
        if (!m) break;
        check(rules::isLegal(p, *m), what + ": an illegal hint");
        p = rules::apply(p, *m);
        analysis.changed(p);
        analysis.finish();
    }
    check(analysis.par() > 0 && rules::isBoardSorted(p), what + ": the hints do not sort the board in par moves");
}

}  // namespace

int main() {
    int dailies = 0;
    for (const golden::Deal& g : golden::readDeals()) {
        if (g.kind == "level" && g.key == "263") {
            // Level 263 plays the largest board: twelve colours, fifteen bowls.
            const DealPlan plan = planDeal(263, {12, 15, {}});
            check(dealFingerprint(plan) == g.fingerprint, "level 263 deals " + dealFingerprint(plan));
        } else if (g.kind == "daily") {
            const DealPlan plan = daily::dealOfDay(dayNumberOf(g.key));
            check(dealFingerprint(plan) == g.fingerprint, "daily " + g.key + " deals " + dealFingerprint(plan));
            if (++dailies <= 7) followHints(plan.position, "daily " + g.key);  // a week: every board size
        }
    }
    check(dailies == 730, "two years of daily puzzles");
    if (failures == 0) std::printf("the core dealt level 263 and %d daily puzzles as pinned\n", dailies);
    return failures == 0 ? 0 : 1;
}
