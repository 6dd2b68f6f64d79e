/*
 * Searches depth first for drops that sort the board. solve turns the tags into small numbers,
 * then Search plays one move at a time on a single shared state, takes it back when it leads
 * nowhere, and remembers the positions it has met. The first way found is returned, so it need not
 * be the shortest.
 */
#include "board/Solver.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

namespace bowlful {

namespace {

using Bowl = std::vector<int>;

struct Search {
    int capacity;
    int firstBowl;
    long budget;
    std::unordered_set<std::string> seen;
    std::vector<SolverMove> path;

    // True for an empty bowl too: all_of then makes no call, so front is not touched.
    static bool uniform(const Bowl& b) {
        return std::all_of(b.begin(), b.end(), [&](int t) { return t == b.front(); });
    }

    bool done(const std::vector<Bowl>& s) const {
        for (const Bowl& b : s)
            if (!b.empty() && (static_cast<int>(b.size()) != capacity || !uniform(b))) return false;
        return true;
    }

    // Bowls are interchangeable for the search: the key sorts them.
    std::string key(const std::vector<Bowl>& s) const {
        // Bowls {1, 0}, {} and {0} become BA, an empty part and A, sorted and joined as |A|BA|.
        // The bar after each part keeps neighbouring bowls apart.
        std::vector<std::string> parts;
        for (size_t i = static_cast<size_t>(firstBowl); i < s.size(); ++i) {
            std::string p;
            for (int t : s[i]) p.push_back(static_cast<char>('A' + t));
            parts.push_back(p);
        }
        std::sort(parts.begin(), parts.end());
        std::string k;
        for (auto& p : parts) k += p + '|';
        return k;
    }

    bool dfs(std::vector<Bowl>& s) {
        if (done(s)) return true;
        // Repeated positions are charged too, because this comes before the lookup. Once the
        // budget is spent, unsolved positions fail at once, so false does not prove that the board
        // has no solution.
        if (--budget < 0) return false;
        if (!seen.insert(key(s)).second) return false;
        const int n = static_cast<int>(s.size());
        // Most promising moves first: onto a bowl of one colour, then onto any match, then
        // into an empty bowl. Short answers make better hints.
        struct Candidate {
            int rank, from, to;
        };
        std::vector<Candidate> candidates;
        for (int from = firstBowl; from < n; ++from) {
            const Bowl& a = s[static_cast<size_t>(from)];
            if (a.empty()) continue;
            if (static_cast<int>(a.size()) == capacity && uniform(a)) continue;  // already sorted
            bool triedEmpty = false;
            for (int to = firstBowl; to < n; ++to) {
                if (to == from) continue;
                const Bowl& b = s[static_cast<size_t>(to)];
                if (b.empty()) {
                    // A bowl of one colour gains nothing by moving house; one empty target is enough.
                    if (uniform(a) || triedEmpty) continue;
                    triedEmpty = true;
                    candidates.push_back({2, from, to});
                } else if (b.back() == a.back() && static_cast<int>(b.size()) < capacity) {
                    candidates.push_back({uniform(b) ? 0 : 1, from, to});
                }
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.rank < y.rank; });
        for (const Candidate& c : candidates) {
            // These references survive the recursion, which changes bowls but neither adds nor
            // removes one. A failed try is undone in full, so the next candidate starts from the
            // same state; a successful one leaves path as it is.
            Bowl& a = s[static_cast<size_t>(c.from)];
            Bowl& b = s[static_cast<size_t>(c.to)];
            const int top = a.back();
            a.pop_back();
            b.push_back(top);
            path.push_back({c.from, c.to});
            if (dfs(s)) return true;
            path.pop_back();
            b.pop_back();
            a.push_back(top);
        }
        return false;
    }
};

}  // namespace

bool isSolved(const TagBoard& board, int capacity) {
    for (const auto& b : board) {
        if (b.empty()) continue;
        if (static_cast<int>(b.size()) != capacity) return false;
        for (const auto& t : b)
            if (t != b.front()) return false;
    }
    return true;
}

std::optional<std::vector<SolverMove>> solve(const TagBoard& board, SolverOptions options) {
    std::map<std::string, int> ids;
    std::vector<Bowl> state;
    for (const auto& bowl : board) {
        Bowl b;
        // emplace keeps the number a tag already has, so red, blue, red becomes 0, 1, 0.
        for (const auto& tag : bowl) b.push_back(ids.emplace(tag, static_cast<int>(ids.size())).first->second);
        state.push_back(std::move(b));
    }
    Search search{options.capacity, options.useBowl0 ? 0 : 1, options.maxStates, {}, {}};
    // Balls already in bowl 0 may have to move, so a filled bowl 0 joins the search whatever the
    // option says.
    if (!options.useBowl0 && !state.empty() && !state[0].empty()) search.firstBowl = 0;
    if (search.dfs(state)) return search.path;
    return std::nullopt;
}

}  // namespace bowlful
