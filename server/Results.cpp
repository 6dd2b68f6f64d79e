#include "server/Results.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "core/BoardState.h"
#include "core/Daily.h"
#include "core/MoveList.h"
#include "core/Solver.h"
#include "core/Tuning.h"

namespace bowlful::server {

namespace {

using namespace std::chrono;

// Bars of the moves after the first (in par): the chart stays small whatever the spread.
constexpr int kBarsOverPar = 6;
// Days whose boards a process keeps: the window's four and the calendar's recent past.
constexpr std::size_t kDaysKept = 64;

}  // namespace

std::optional<int> dayOfText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t n) -> std::optional<int> {
        int v = 0;
        const char* end = text.data() + at + n;
        auto [p, ec] = std::from_chars(text.data() + at, end, v);
        if (ec != std::errc() || p != end) return std::nullopt;
        return v;
    };
    const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (!y || !m || !d || *y < 1970) return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (!date.ok()) return std::nullopt;
    return static_cast<int>(sys_days(date).time_since_epoch().count());
}

std::string textOfDay(int dayNumber) {
    const year_month_day date{sys_days(days(dayNumber))};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return out;
}

rules::Position DayBoards::deal(int dayNumber) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = days_.find(dayNumber); it != days_.end() && it->second.deal) return *it->second.deal;
    }
    // Dealt outside the lock: two threads may deal one day at once, and get the same board.
    rules::Position p = daily::dealOfDay(dayNumber).position;
    p.extraBowlOpen = false;
    std::lock_guard lock(mutex_);
    if (days_.size() >= kDaysKept && !days_.count(dayNumber)) days_.erase(days_.begin());
    days_[dayNumber].deal = p;
    return p;
}

int DayBoards::par(int dayNumber) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = days_.find(dayNumber); it != days_.end() && it->second.par) return *it->second.par;
    }
    // The board's own search for "Fewest", with its budget: the same par the player saw.
    SolverSearch search(deal(dayNumber), tuning::kSolverStatesPerPosition);
    while (!search.step(tuning::kSolverStatesPerPosition)) {
    }
    const int par = search.result().outcome == SolveOutcome::Solved ? static_cast<int>(search.result().moves.size()) : 0;
    std::lock_guard lock(mutex_);
    days_[dayNumber].par = par;
    return par;
}

CheckedResult checkResult(const Json& item, int today, DayBoards& boards) {
    CheckedResult c;
    if (item.kind != Json::Kind::Object) {
        c.reason = "a result is an object {\"date\", \"moves\", \"hints\"}";
        return c;
    }
    const Json* date = item.field("date");
    if (date && date->kind == Json::Kind::String) c.date = date->text.substr(0, 16);
    // A result says what was played, never what it scored: a par, a score or a count of moves
    // from the device is a forgery, and the whole result goes.
    for (const auto& [key, value] : item.fields)
        if (key != "date" && key != "moves" && key != "hints") {
            c.reason = "a result carries its date, moves and hints only, not \"" + key.substr(0, 32) + "\"";
            return c;
        }
    const Json* moves = item.field("moves");
    const Json* hints = item.field("hints");
    if (!date || date->kind != Json::Kind::String || !moves || moves->kind != Json::Kind::String || !hints ||
        hints->kind != Json::Kind::Bool) {
        c.reason = "a result needs \"date\" and \"moves\" as text and \"hints\" as true or false";
        return c;
    }
    const auto day = dayOfText(date->text);
    if (!day) {
        c.reason = "\"" + c.date + "\" is not a date (YYYY-MM-DD)";
        return c;
    }
    if (*day < today - kDaysBehind || *day > today + kDaysAhead) {
        c.reason = "not a day being played (the server's date is " + textOfDay(today) + ")";
        return c;
    }
    if (moves->text.size() > kMaxMovesText) {
        c.reason = "the move list is too long";
        return c;
    }
    std::string error;
    const auto list = moves::parse(moves->text, error);
    if (!list) {
        c.reason = "the move list does not read: " + error;
        return c;
    }
    const moves::Replayed r = moves::replay(boards.deal(*day), *list);
    if (!r.sorted) {
        c.reason = r.refusal;
        return c;
    }
    c.row.date = textOfDay(*day);
    c.row.moves = r.moves;
    c.row.hints = hints->flag;
    c.row.extraBowl = r.usedExtraBowl;
    c.row.movesText = moves::toText(*list);
    c.endText = describePosition(r.end);
    return c;
}

Json everyone(int dayNumber, const std::vector<ResultRow>& results, const std::string& player, DayBoards& boards) {
    Json out = jobj();
    out.set("date", jstr(textOfDay(dayNumber)));
    out.set("players", jnum(static_cast<long long>(results.size())));
    // Ranked: won with no hint and without the extra bowl. The others won too, and are said.
    std::vector<int> ranked;
    const ResultRow* mine = nullptr;
    for (const ResultRow& r : results) {
        if (!r.hints && !r.extraBowl) ranked.push_back(r.moves);
        if (r.player == player) mine = &r;
    }
    out.set("ranked", jnum(static_cast<long long>(ranked.size())));
    out.set("helped", jnum(static_cast<long long>(results.size() - ranked.size())));
    if (results.empty()) return out;
    const int par = boards.par(dayNumber);
    out.set("par", jnum(par));
    if (!ranked.empty() && par > 0) {
        std::sort(ranked.begin(), ranked.end());
        const long long inPar = std::count_if(ranked.begin(), ranked.end(), [&](int m) { return m <= par; });
        out.set("inPar", jnum(inPar));
        // Shares round down: never "all" for fewer than all.
        out.set("inParShare", jnum(inPar * 100 / static_cast<long long>(ranked.size())));
        // The bars: in par first, then the moves over par in at most kBarsOverPar even spans.
        Json bars = jarr();
        auto bar = [&](int from, int to) {
            Json b = jobj();
            b.set("from", jnum(from));
            b.set("to", jnum(to));
            b.set("players", jnum(std::count_if(ranked.begin(), ranked.end(), [&](int m) { return m >= from && m <= to; })));
            bars.add(std::move(b));
        };
        bar(ranked.front() < par ? ranked.front() : par, par);
        if (ranked.back() > par) {
            const int span = (ranked.back() - par + kBarsOverPar - 1) / kBarsOverPar;
            for (int from = par + 1; from <= ranked.back(); from += span) bar(from, std::min(from + span - 1, ranked.back()));
        }
        out.set("bars", std::move(bars));
    }
    if (mine) {
        Json you = jobj();
        you.set("moves", jnum(mine->moves));
        you.set("hints", jbool(mine->hints));
        you.set("extraBowl", jbool(mine->extraBowl));
        const bool isRanked = !mine->hints && !mine->extraBowl;
        you.set("ranked", jbool(isRanked));
        // The place: the share of the other ranked results that took more moves.
        if (isRanked && par > 0) {
            you.set("inPar", jbool(mine->moves <= par));
            const long long others = static_cast<long long>(ranked.size()) - 1;
            if (others > 0) {
                const long long more = std::count_if(ranked.begin(), ranked.end(), [&](int m) { return m > mine->moves; });
                you.set("beat", jnum(more * 100 / others));
            }
        }
        out.set("you", std::move(you));
    }
    return out;
}

}  // namespace bowlful::server
