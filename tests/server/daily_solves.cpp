// Solves of a day's puzzle for the results test to send: the day's deal, its par (the board's
// own search), the solver's way, detours (the way, a few more legal moves, and a way on from
// there), solves with the extra bowl, and cheats the rules refuse. One JSON line per date.
//
// usage: daily_solves SEED DETOURS DATE...

#include <cstdio>
#include <iostream>
#include <random>
#include <string>

#include "core/BoardState.h"
#include "core/Daily.h"
#include "core/Json.h"
#include "core/MoveList.h"
#include "core/Solver.h"
#include "core/Tuning.h"

using namespace bowlful;

namespace {

int dayOf(const std::string& text) {
    int y = 0, m = 0, d = 0;
    std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d);
    // Days since 1970-01-01 (civil calendar).
    y -= m <= 2;
    const int era = y / 400, yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + (yoe * 365 + yoe / 4 - yoe / 100 + doy) - 719468;
}

moves::MoveList asList(const std::vector<rules::Move>& way) {
    moves::MoveList l;
    for (const auto& m : way) l.push_back({false, m});
    return l;
}

// A way on from `p` to a sorted board: the quick depth-first search (long ways, the spread of
// a real day) or the shortest within a budget.
std::optional<std::vector<rules::Move>> wayFrom(const rules::Position& p, bool shortest) {
    const SolveResult r = shortest ? solve(p, {200'000, 0}) : solveAny(p, 200'000);
    if (r.outcome != SolveOutcome::Solved) return std::nullopt;
    return r.moves;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: daily_solves SEED DETOURS DATE...\n";
        return 2;
    }
    std::mt19937 rng(static_cast<unsigned>(std::stoul(argv[1])));
    const int detours = std::stoi(argv[2]);
    for (int a = 3; a < argc; ++a) {
        const int day = dayOf(argv[a]);
        rules::Position deal = daily::dealOfDay(day).position;
        deal.extraBowlOpen = false;
        SolverSearch search(deal, tuning::kSolverStatesPerPosition);
        while (!search.step(tuning::kSolverStatesPerPosition)) {
        }
        const std::vector<rules::Move> way = search.result().moves;
        Json out = jobj();
        out.set("date", jstr(argv[a]));
        out.set("deal", jstr(describePosition(deal)));
        out.set("par", jnum(static_cast<long long>(way.size())));
        Json solves = jarr();
        auto add = [&](const moves::MoveList& l) {
            const auto r = moves::replay(deal, l);
            if (!r.sorted) return;  // never: every way here is the solver's
            Json s = jobj();
            s.set("moves", jstr(moves::toText(l)));
            s.set("count", jnum(r.moves));
            s.set("extraBowl", jbool(r.usedExtraBowl));
            solves.add(std::move(s));
        };
        add(asList(way));
        for (int i = 0; i < detours; ++i) {
            // The way up to a step, then a few legal moves of the player's own (onto the extra
            // bowl too, granted at that step, for every third), then on to the end.
            const int at = std::uniform_int_distribution<int>(0, static_cast<int>(way.size()) - 1)(rng);
            moves::MoveList l = asList({way.begin(), way.begin() + at});
            rules::Position p = moves::replay(deal, l).end;
            if (i % 3 == 2) {
                l.push_back({true, {0, 0}});
                p.extraBowlOpen = true;
            }
            const int extra = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int k = 0; k < extra; ++k) {
                const auto legal = rules::legalMoves(p);
                if (legal.empty()) break;
                const rules::Move m = legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
                l.push_back({false, m});
                p = rules::apply(std::move(p), m);
            }
            if (const auto on = wayFrom(p, i % 2 == 0)) {
                for (const auto& m : *on) l.push_back({false, m});
                add(l);
            }
        }
        out.set("solves", std::move(solves));
        // Cheats: a drop onto another colour and onto a full bowl, made at the first step of
        // the way where the position offers one; the way without its last move.
        Json cheats = jobj();
        rules::Position p = deal;
        for (std::size_t k = 0; k < way.size(); ++k) {
            const int bowls = static_cast<int>(p.bowls.size());
            for (int f = 1; f < bowls; ++f)
                for (int t = 1; t < bowls; ++t) {
                    if (f == t || p.bowls[f].empty() || p.bowls[t].empty()) continue;
                    const bool full = p.bowls[t].size() >= rules::kBowlCapacity;
                    const char* kind = full ? "full" : p.bowls[t].back() != p.bowls[f].back() ? "colour" : nullptr;
                    if (!kind || cheats.field(kind)) continue;
                    moves::MoveList l = asList({way.begin(), way.begin() + static_cast<long>(k)});
                    l.push_back({false, {f, t}});
                    const moves::MoveList rest = asList({way.begin() + static_cast<long>(k), way.end()});
                    l.insert(l.end(), rest.begin(), rest.end());
                    Json c = jobj();
                    c.set("moves", jstr(moves::toText(l)));
                    c.set("step", jnum(static_cast<long long>(k + 1)));
                    c.set("move", jstr(std::to_string(f) + "-" + std::to_string(t)));
                    cheats.set(kind, std::move(c));
                }
            p = rules::apply(std::move(p), way[k]);
        }
        cheats.set("short", jstr(moves::toText(asList({way.begin(), way.end() - 1}))));
        out.set("cheats", std::move(cheats));
        std::cout << toText(out) << "\n";
    }
    return 0;
}
