#include "core/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>

namespace bowlful {

namespace {

using rules::kBowlCapacity;
using rules::Move;

// A bowl packed in 16 bits: four 4-bit balls from the bottom up, each its colour + 1; 0 is
// no ball. Enough for the largest board (12 colours) with room to spare.
class PackedBowl {
public:
    PackedBowl() = default;
    explicit PackedBowl(std::uint16_t bits) : bits_(bits) {}

    std::uint16_t bits() const { return bits_; }
    bool empty() const { return bits_ == 0; }
    int size() const {
        if (bits_ == 0) return 0;
        if (bits_ >> 12) return 4;
        if (bits_ >> 8) return 3;
        return bits_ >> 4 ? 2 : 1;
    }
    int at(int i) const { return (bits_ >> (4 * i)) & 15; }
    int back() const { return at(size() - 1); }
    void push(int colour) { bits_ = static_cast<std::uint16_t>(bits_ | colour << (4 * size())); }
    void pop() { bits_ = static_cast<std::uint16_t>(bits_ & ~(15 << (4 * (size() - 1)))); }
    // Balls from the bottom that share the bottom ball's colour.
    int bottomRun() const {
        const int n = size();
        int run = n > 0 ? 1 : 0;
        while (run < n && at(run) == at(0)) ++run;
        return run;
    }

    // Iteration over the balls, so the rules' templates read packed bowls as they read tags.
    struct Iterator {
        const PackedBowl* bowl;
        int i;
        int operator*() const { return bowl->at(i); }
        Iterator& operator++() {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return i != o.i; }
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    std::uint16_t bits_ = 0;
};

constexpr int kMaxBowls = 16;

struct State {
    std::array<PackedBowl, kMaxBowls> bowls{};
};

// Bowls are interchangeable, so a position's key must not depend on their order: it is the
// sum, over its bowls, of two independent 64-bit scrambles of each bowl's code. Two different
// positions share a key with odds of about 2^-128; a move updates the key from its two bowls.
struct Key {
    std::uint64_t a = 0, b = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

std::uint64_t scramble(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct BowlKeys {
    std::array<std::uint64_t, 1 << 16> a, b;
    BowlKeys() {
        for (std::uint64_t code = 0; code < a.size(); ++code) {
            a[code] = scramble(code);
            b[code] = scramble(code ^ 0xD6E8FEB86659FD93ull);
        }
    }
};

const BowlKeys& bowlKeys() {
    static const BowlKeys keys;
    return keys;
}

Key keyOf(const State& s, int n) {
    const BowlKeys& t = bowlKeys();
    Key k;
    for (int i = 0; i < n; ++i) {
        k.a += t.a[s.bowls[static_cast<size_t>(i)].bits()];
        k.b += t.b[s.bowls[static_cast<size_t>(i)].bits()];
    }
    return k;
}

// The key after a move changed bowl `was` into `now`.
void rekey(Key& k, PackedBowl was, PackedBowl now) {
    const BowlKeys& t = bowlKeys();
    k.a += t.a[now.bits()] - t.a[was.bits()];
    k.b += t.b[now.bits()] - t.b[was.bits()];
}

std::uint64_t hashOf(const Key& k) { return k.a ^ (k.b >> 7); }

// Positions seen, by key: open addressing, so a search costs a few flat arrays.
class SeenTable {
public:
    SeenTable() { resize(1 << 12); }

    // The value stored for k, or nullptr.
    int* find(const Key& k) {
        for (size_t i = hashOf(k) & mask_;; i = (i + 1) & mask_) {
            if (values_[i] < 0) return nullptr;
            if (keys_[i] == k) return &values_[i];
        }
    }
    void insert(const Key& k, int value) {
        if ((count_ + 1) * 4 > keys_.size() * 3) resize(keys_.size() * 2);
        place(k, value);
        ++count_;
    }

private:
    void place(const Key& k, int value) {
        size_t i = hashOf(k) & mask_;
        while (values_[i] >= 0) i = (i + 1) & mask_;
        keys_[i] = k;
        values_[i] = value;
    }
    void resize(size_t capacity) {
        std::vector<Key> keys = std::move(keys_);
        std::vector<int> values = std::move(values_);
        keys_.assign(capacity, Key{});
        values_.assign(capacity, -1);
        mask_ = capacity - 1;
        for (size_t i = 0; i < keys.size(); ++i)
            if (values[i] >= 0) place(keys[i], values[i]);
    }

    std::vector<Key> keys_;
    std::vector<int> values_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// A position in the solver's terms: the bowls in play, packed, and their bowl numbers.
struct Packed {
    State start;
    int n = 0;
    std::vector<int> bowlNumber;  // state index -> bowl number
    bool ok = false;              // false: more colours or bowls than the packing holds
};

Packed pack(const rules::Position& p) {
    Packed out;
    std::map<rules::Tag, int> colours;
    for (int k = 0; k < static_cast<int>(p.bowls.size()); ++k) {
        if (!rules::inPlay(p, k)) continue;
        const auto& tags = p.bowls[static_cast<size_t>(k)];
        if (out.n == kMaxBowls || static_cast<int>(tags.size()) > kBowlCapacity) return out;
        PackedBowl bowl;
        for (const auto& tag : tags) {
            const int c = colours.emplace(tag, static_cast<int>(colours.size()) + 1).first->second;
            if (c > 15) return out;
            bowl.push(c);
        }
        out.start.bowls[static_cast<size_t>(out.n)] = bowl;
        out.bowlNumber.push_back(k);
        ++out.n;
    }
    out.ok = true;
    return out;
}

// Fewest moves still needed, never more than the truth: every ball with another colour
// somewhere beneath it must move, and of the bowls whose floor holds one colour all but one
// must be emptied of it. Zero exactly on a sorted board.
int lowerBound(const State& s, int n) {
    int above = 0;
    std::array<int, 16> runSum{}, runMax{};
    for (int i = 0; i < n; ++i) {
        const PackedBowl& b = s.bowls[static_cast<size_t>(i)];
        if (b.empty()) continue;
        const int run = b.bottomRun();
        above += b.size() - run;
        const auto c = static_cast<size_t>(b.at(0));
        runSum[c] += run;
        runMax[c] = std::max(runMax[c], run);
    }
    int h = above;
    for (size_t c = 0; c < runSum.size(); ++c) h += runSum[c] - runMax[c];
    return h;
}

// The longest bottom run of colour c in any bowl.
int longestRun(const State& s, int n, int c) {
    int best = 0;
    for (int i = 0; i < n; ++i) {
        const PackedBowl& b = s.bowls[static_cast<size_t>(i)];
        if (!b.empty() && b.at(0) == c) best = std::max(best, b.bottomRun());
    }
    return best;
}

// The moves worth trying from a position. The drop rule decides what is legal; on top of it,
// a full sorted bowl is left alone, a bowl of one colour never moves house into an empty bowl,
// and one empty bowl stands for all of them.
template <class Visit>
void forEachMove(const State& s, int n, Visit visit) {
    // Each bowl read once: its size and top ball (what the drop rule asks), and whether it
    // holds one colour only. Then, per colour, the bowls a ball of it may drop on, as bits.
    struct Summary {
        int count = 0, top = 0;
        bool oneColour = false;
        bool empty() const { return count == 0; }
        int size() const { return count; }
        int back() const { return top; }
    };
    std::array<Summary, kMaxBowls> bowl;
    std::array<std::uint32_t, 16> takes{};  // by colour: non-empty bowls the drop rule lets it onto
    std::uint32_t empties = 0;
    for (int i = 0; i < n; ++i) {
        const PackedBowl& b = s.bowls[static_cast<size_t>(i)];
        const int count = b.size();
        Summary& sum = bowl[static_cast<size_t>(i)];
        sum = {count, count ? b.back() : 0, b.bottomRun() == count};
        if (sum.empty())
            empties |= 1u << i;
        else if (rules::canDrop(sum, sum.top))
            takes[static_cast<size_t>(sum.top)] |= 1u << i;
    }
    const std::uint32_t firstEmpty = empties & (0u - empties);  // one empty bowl stands for all
    for (int from = 0; from < n; ++from) {
        const Summary& a = bowl[static_cast<size_t>(from)];
        if (a.empty() || (a.count == kBowlCapacity && a.oneColour)) continue;
        std::uint32_t targets = takes[static_cast<size_t>(a.top)] & ~(1u << from);
        if (!a.oneColour) targets |= firstEmpty;
        for (; targets; targets &= targets - 1) visit(from, std::countr_zero(targets));
    }
}

State applied(State s, int from, int to) {
    const int top = s.bowls[static_cast<size_t>(from)].back();
    s.bowls[static_cast<size_t>(from)].pop();
    s.bowls[static_cast<size_t>(to)].push(top);
    return s;
}

bool sorted(const State& s, int n) {
    for (int i = 0; i < n; ++i)
        if (!rules::isBowlSorted(s.bowls[static_cast<size_t>(i)])) return false;
    return true;
}

}  // namespace

// --- best first ------------------------------------------------------------------------

struct SolverSearch::Impl {
    rules::Position position;
    Packed packed;
    long budget;
    long used = 0;
    SolveResult result;
    bool done = false;

    // Two passes. A quick one (f = g + 2h) finds a good answer in a few hundred positions; the
    // exact one (f = g + h) then looks only for shorter ones, and proves the answer fewest
    // when none is left to look at.
    bool exact = false;
    std::vector<Move> incumbent;
    bool haveIncumbent = false;
    struct Node {
        State s;
        Key key;
        int parent;
        std::uint16_t g;
        std::uint8_t h, from, to;
        bool superseded;  // a shorter way to this position was found later
    };
    std::vector<Node> nodes;
    SeenTable seen;
    // Open nodes by priority, a stack per value: the newest (deepest) of the best comes first.
    std::vector<std::vector<int>> buckets;
    size_t lowest = 0;
    size_t openCount = 0;

    Impl(const rules::Position& p, long maxStates) : position(p), packed(pack(p)), budget(maxStates) {
        if (!packed.ok) {
            done = true;
            return;
        }
        begin(false);
    }

    size_t priority(int g, int h) const { return static_cast<size_t>(exact ? g + h : g + 2 * h); }

    void push(int id) {
        const Node& node = nodes[static_cast<size_t>(id)];
        const size_t f = priority(node.g, node.h);
        if (f >= buckets.size()) buckets.resize(f + 1);
        buckets[f].push_back(id);
        lowest = std::min(lowest, f);
        ++openCount;
    }

    int pop() {
        while (buckets[lowest].empty()) ++lowest;
        const int id = buckets[lowest].back();
        buckets[lowest].pop_back();
        --openCount;
        return id;
    }

    void begin(bool exactPass) {
        exact = exactPass;
        nodes.clear();
        seen = SeenTable();
        buckets.clear();
        lowest = 0;
        openCount = 0;
        const Key k = keyOf(packed.start, packed.n);
        nodes.push_back({packed.start, k, -1, 0, static_cast<std::uint8_t>(lowerBound(packed.start, packed.n)), 0, 0, false});
        seen.insert(k, 0);
        push(0);
    }

    std::vector<Move> pathTo(int goal) const {
        std::vector<Move> moves;
        for (int at = goal; nodes[static_cast<size_t>(at)].parent >= 0; at = nodes[static_cast<size_t>(at)].parent) {
            const Node& node = nodes[static_cast<size_t>(at)];
            moves.push_back({packed.bowlNumber[node.from], packed.bowlNumber[node.to]});
        }
        std::reverse(moves.begin(), moves.end());
        return moves;
    }

    void finish(SolveOutcome outcome, std::vector<Move> moves = {}, bool shortest = false) {
        done = true;
        result.outcome = outcome;
        result.states = used;
        result.moves = std::move(moves);
        result.shortest = shortest;
    }

    // Out of positions to look at, or of budget: what is known is the answer.
    void finishWithIncumbent(bool proven) {
        if (haveIncumbent)
            finish(SolveOutcome::Solved, incumbent, proven);
        else
            finish(proven ? SolveOutcome::Unsolvable : SolveOutcome::Unknown);
    }

    bool step(long quota) {
        while (!done && quota-- > 0) {
            if (openCount == 0) {
                // Every position was looked at: the quick pass saw no win at all, or the exact
                // one none shorter than the answer in hand.
                finishWithIncumbent(true);
                break;
            }
            if (used >= budget) {
                finishWithIncumbent(false);
                break;
            }
            if (!exact && used >= budget / 4) {  // the quick pass runs long: look exactly instead
                begin(true);
                continue;
            }
            const int at = pop();
            if (nodes[static_cast<size_t>(at)].superseded) continue;
            ++used;
            const Node node = nodes[static_cast<size_t>(at)];
            if (node.h == 0 && sorted(node.s, packed.n)) {
                if (exact) {
                    finish(SolveOutcome::Solved, pathTo(at), true);
                    break;
                }
                incumbent = pathTo(at);
                haveIncumbent = true;
                result.firstLength = static_cast<int>(incumbent.size());
                begin(true);
                continue;
            }
            const int g = node.g + 1;
            forEachMove(node.s, packed.n, [&](int from, int to) {
                const State next = applied(node.s, from, to);
                // Only the moved ball's colour can change its longest run.
                const int c = next.bowls[static_cast<size_t>(to)].back();
                const int h = node.h + longestRun(node.s, packed.n, c) - longestRun(next, packed.n, c);
                if (exact && haveIncumbent && g + h >= static_cast<int>(incumbent.size())) return;  // cannot beat it
                Key k = node.key;
                rekey(k, node.s.bowls[static_cast<size_t>(from)], next.bowls[static_cast<size_t>(from)]);
                rekey(k, node.s.bowls[static_cast<size_t>(to)], next.bowls[static_cast<size_t>(to)]);
                const int id = static_cast<int>(nodes.size());
                if (int* known = seen.find(k)) {
                    // Reached again by a shorter way: a new node, so paths through the old
                    // one keep their own bowl order.
                    if (nodes[static_cast<size_t>(*known)].g <= g) return;
                    nodes[static_cast<size_t>(*known)].superseded = true;
                    *known = id;
                } else {
                    seen.insert(k, id);
                }
                nodes.push_back({next, k, at, static_cast<std::uint16_t>(g), static_cast<std::uint8_t>(h),
                                 static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), false});
                push(id);
            });
        }
        return done;
    }
};

SolverSearch::SolverSearch(const rules::Position& start, long maxStates)
    : impl_(std::make_unique<Impl>(start, maxStates)) {}
SolverSearch::~SolverSearch() = default;
SolverSearch::SolverSearch(SolverSearch&&) noexcept = default;
SolverSearch& SolverSearch::operator=(SolverSearch&&) noexcept = default;

bool SolverSearch::step(long states) { return impl_->step(states); }
const SolveResult& SolverSearch::result() const { return impl_->result; }
void SolverSearch::stop() {
    if (!impl_->done) impl_->finishWithIncumbent(false);
}
const rules::Position& SolverSearch::start() const { return impl_->position; }

SolveResult solve(const rules::Position& p, SolveBudget budget) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(budget.seconds));
    SolverSearch search(p, budget.states);
    while (!search.step(2048))
        if (budget.seconds > 0 && Clock::now() >= deadline) {
            search.stop();
            break;
        }
    return search.result();
}

// --- depth first -----------------------------------------------------------------------

// A frame of the depth-first walk: a position and the moves still to try from it, a range of
// the shared move list (most promising first).
struct AnySearch::Impl {
    struct Frame {
        State s;
        Key key;
        std::uint32_t next, end;  // the untried moves: moves[next, end)
    };
    struct Step {
        std::uint8_t from, to;
    };

    rules::Position position;
    Packed packed;
    long budget;
    SolveResult result;
    bool done = false;
    SeenTable seen;
    std::vector<Frame> stack;
    std::vector<Step> moves;

    Impl(const rules::Position& p, long maxStates) : position(p), packed(pack(p)), budget(maxStates) {
        if (!packed.ok) {
            done = true;
            return;
        }
        const Key k = keyOf(packed.start, packed.n);
        seen.insert(k, 0);
        push(packed.start, k);
        result.states = 1;
        if (sorted(packed.start, packed.n)) finish(SolveOutcome::Solved);
    }

    // Onto a bowl of one colour first, then onto any match, then into an empty bowl; in the
    // order the moves come within each.
    void push(const State& s, const Key& k) {
        std::array<Step, kMaxBowls * kMaxBowls> ranked[3];
        std::size_t count[3] = {0, 0, 0};
        forEachMove(s, packed.n, [&](int from, int to) {
            const PackedBowl& b = s.bowls[static_cast<size_t>(to)];
            const int rank = b.empty() ? 2 : b.bottomRun() == b.size() ? 0 : 1;
            ranked[rank][count[rank]++] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        });
        const auto first = static_cast<std::uint32_t>(moves.size());
        for (int r = 0; r < 3; ++r) moves.insert(moves.end(), ranked[r].begin(), ranked[r].begin() + static_cast<long>(count[r]));
        stack.push_back({s, k, first, static_cast<std::uint32_t>(moves.size())});
    }

    // Where the top frame's moves begin in the shared list: where the frame below ends.
    std::uint32_t frameBegin() const {
        return stack.size() < 2 ? 0 : stack[stack.size() - 2].end;
    }

    void finish(SolveOutcome outcome) {
        done = true;
        result.outcome = outcome;
        if (outcome != SolveOutcome::Solved) return;
        // The way here: the move each frame below the top last tried.
        for (size_t i = 0; i + 1 < stack.size(); ++i) {
            const Step m = moves[stack[i].next - 1];
            result.moves.push_back({packed.bowlNumber[m.from], packed.bowlNumber[m.to]});
        }
    }

    bool step(long quota) {
        while (!done) {
            if (stack.empty()) {
                finish(SolveOutcome::Unsolvable);
                break;
            }
            Frame& top = stack.back();
            if (top.next == top.end) {
                moves.resize(frameBegin());
                stack.pop_back();
                continue;
            }
            const Step m = moves[top.next++];
            const State next = applied(top.s, m.from, m.to);
            Key k = top.key;
            rekey(k, top.s.bowls[m.from], next.bowls[m.from]);
            rekey(k, top.s.bowls[m.to], next.bowls[m.to]);
            if (seen.find(k)) continue;
            if (result.states >= budget) {
                finish(SolveOutcome::Unknown);
                break;
            }
            if (quota-- <= 0) {
                --top.next;  // this move again, next slice
                break;
            }
            ++result.states;
            seen.insert(k, 0);
            push(next, k);
            if (sorted(next, packed.n)) {
                finish(SolveOutcome::Solved);
                break;
            }
        }
        return done;
    }
};

AnySearch::AnySearch(const rules::Position& start, long maxStates) : impl_(std::make_unique<Impl>(start, maxStates)) {}
AnySearch::~AnySearch() = default;
AnySearch::AnySearch(AnySearch&&) noexcept = default;
AnySearch& AnySearch::operator=(AnySearch&&) noexcept = default;
bool AnySearch::step(long states) { return impl_->step(states); }
const SolveResult& AnySearch::result() const { return impl_->result; }

SolveResult solveAny(const rules::Position& p, long maxStates) {
    AnySearch search(p, maxStates);
    search.step(maxStates);
    return search.result();
}

}  // namespace bowlful
