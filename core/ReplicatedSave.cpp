/*
 * Merges two copies of a player's save and works out coins, streaks and clock stamps from one.
 * Merging goes field by field, keeping the higher count, the fewer moves or the later choice. The
 * balance is not stored but summed from wallets and rewards on each call, and the streaks are read
 * off the map of days. A won board's coins wait under setPending until payPending moves them into
 * a wallet or a named reward; both first ask nextStamp for a stamp later than those already in the
 * save.
 */
#include "core/ReplicatedSave.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bowlful::replica {

namespace {

// A key held by one side only is taken as it is; mergeValue runs just for keys both sides hold and
// changes the first value in place.
template <class K, class V, class F>
void mergeMap(std::map<K, V>& into, const std::map<K, V>& from, F mergeValue) {
    for (const auto& [k, v] : from) {
        const auto [it, added] = into.try_emplace(k, v);
        if (!added) mergeValue(it->second, v);
    }
}

std::int64_t capped(std::int64_t v) { return std::min(v, kMaxCount); }

}  // namespace

Save merge(const Save& a, const Save& b) {
    Save m = a;
    // The counts only grow, so the higher is the newer: 120 earned and 30 spent meeting 100 and 50
    // gives 120 and 50. Adding them would count the same coins twice.
    mergeMap(m.wallets, b.wallets, [](Wallet& w, const Wallet& o) {
        w.earned = std::max(w.earned, o.earned);
        w.spent = std::max(w.spent, o.spent);
    });
    mergeMap(m.rewards, b.rewards, [](Reward& r, const Reward& o) { r = std::max(r, o); });
    m.balls.insert(b.balls.begin(), b.balls.end());
    m.bowls.insert(b.bowls.begin(), b.bowls.end());
    m.backgrounds.insert(b.backgrounds.begin(), b.backgrounds.end());
    m.milestoneBackgrounds = std::max(a.milestoneBackgrounds, b.milestoneBackgrounds);
    m.highestLevel = std::max(a.highestLevel, b.highestLevel);
    mergeMap(m.bestMoves, b.bestMoves, [](int& best, int o) { best = std::min(best, o); });
    m.inPar.insert(b.inPar.begin(), b.inPar.end());
    mergeMap(m.statistics, b.statistics, [](Counters& c, const Counters& o) {
        c.levelsWon = std::max(c.levelsWon, o.levelsWon);
        c.perfectWins = std::max(c.perfectWins, o.perfectWins);
        c.totalMoves = std::max(c.totalMoves, o.totalMoves);
        c.hintsUsed = std::max(c.hintsUsed, o.hintsUsed);
    });
    mergeMap(m.days, b.days, [](DayWon& d, const DayWon& o) {
        d.onItsDay = d.onItsDay || o.onItsDay;
        d.inPar = d.inPar || o.inPar;
    });
    m.older.daysWon = std::max(a.older.daysWon, b.older.daysWon);
    m.older.bestStreak = std::max(a.older.bestStreak, b.older.bestStreak);
    m.worn.ballSheet.merge(b.worn.ballSheet);
    m.worn.ballItem.merge(b.worn.ballItem);
    m.worn.bowlSkin.merge(b.worn.bowlSkin);
    m.worn.bowlItem.merge(b.worn.bowlItem);
    m.worn.background.merge(b.worn.background);
    m.worn.backgroundItem.merge(b.worn.backgroundItem);
    m.worn.symbols.merge(b.worn.symbols);
    m.levelInPlay.merge(b.levelInPlay);
    mergeMap(m.pending, b.pending, [](Latest<Pending>& p, const Latest<Pending>& o) { p.merge(o); });
    return m;
}

// --- Coins ---------------------------------------------------------------------------------

std::int64_t balance(const Save& s) {
    // Far inside 64 bits for any value within the limits (and a merge of two): 512 devices of
    // 10^15 and 200 000 rewards of 10^9 stay under 10^18.
    std::int64_t sum = 0;
    for (const auto& [device, w] : s.wallets) sum += w.earned - w.spent;
    // A reward marked as history adds nothing here: its amount is 0 and its coins are already in a
    // wallet's earned count.
    for (const auto& [id, r] : s.rewards) sum += r.amount;
    return sum;
}

std::int64_t spendable(const Save& s) { return std::max<std::int64_t>(0, balance(s)); }

void earn(Save& s, const Device& d, std::int64_t amount) {
    if (amount <= 0) return;
    Wallet& w = s.wallets[d];
    w.earned = capped(w.earned + std::min(amount, kMaxCount));
}

// The test is against the coins of all devices, so a device that earned nothing can spend what
// another earned: of 100 earned elsewhere it may spend 80, and its own wallet then reads 0 and 80.
bool spend(Save& s, const Device& d, std::int64_t amount) {
    if (amount < 0 || amount > spendable(s)) return false;
    Wallet& w = s.wallets[d];
    w.spent = capped(w.spent + amount);
    return true;
}

bool payOnce(Save& s, const std::string& id, std::int64_t amount) {
    return s.rewards.try_emplace(id, Reward{false, std::clamp<std::int64_t>(amount, 0, kMaxReward)}).second;
}

void setPending(Save& s, const Device& d, Pending p, std::int64_t nowMs) {
    const Stamp now = nextStamp(s, d, nowMs);
    s.pending[d].choose(std::move(p), now);
}

std::int64_t payPending(Save& s, const Device& d, std::int64_t nowMs) {
    const auto it = s.pending.find(d);
    if (it == s.pending.end() || it->second.value.amount <= 0) return 0;
    // Copied before the clearing below overwrites it. The cleared entry stays in the map with its
    // newer stamp, so merging in an older copy does not bring the reward back.
    const Pending p = it->second.value;
    // Cleared by a stamp after every other, whatever the wall clock says: it never pays twice.
    it->second.choose({}, nextStamp(s, d, nowMs));
    if (!p.paysAs.empty()) return payOnce(s, p.paysAs, p.amount) ? p.amount : 0;
    earn(s, d, p.amount);
    return p.amount;
}

std::string dailyReward(int dayNumber) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{dayNumber}}};
    char text[32];
    std::snprintf(text, sizeof text, "daily:%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

std::string milestoneReward(int level) { return "milestone:" + std::to_string(level); }

int milestonesReached(const Save& s) {
    int n = s.rewards.contains(kStreakReward) ? 1 : 0;
    const std::string prefix = "milestone:";
    // Names are sorted, so those with the prefix stand together and the walk ends at the first
    // other one.
    for (auto it = s.rewards.lower_bound(prefix); it != s.rewards.end() && it->first.starts_with(prefix); ++it) ++n;
    return n;
}

// --- Statistics and the days won -----------------------------------------------------------

Counters totals(const Save& s) {
    Counters t;
    for (const auto& [device, c] : s.statistics) {
        t.levelsWon += c.levelsWon;
        t.perfectWins += c.perfectWins;
        t.totalMoves += c.totalMoves;
        t.hintsUsed += c.hintsUsed;
    }
    return t;
}

std::int64_t daysWon(const Save& s) { return s.older.daysWon + static_cast<std::int64_t>(s.days.size()); }

Streak streakOf(const std::map<int, DayWon>& days) {
    // A day won late carries no streak: the streak's last day is the newest won on its own
    // day, and it runs back over the days before it that were too.
    auto it = days.rbegin();
    while (it != days.rend() && !it->second.onItsDay) ++it;
    if (it == days.rend()) return {};
    // The length starts at 0 so that the first test below matches the last day itself. Days 10, 11
    // and 12 won on their day and 13 won late give a last day of 12 and a length of 3.
    Streak s{0, it->first};
    while (it != days.rend() && it->second.onItsDay && it->first == *s.lastDay - s.length) ++s.length, ++it;
    return s;
}

int currentStreak(const std::map<int, DayWon>& days, int today) {
    const Streak s = streakOf(days);
    return s.lastDay && *s.lastDay >= today - 1 ? s.length : 0;
}

int bestStreak(const Save& s) {
    int best = s.older.bestStreak, run = 0;
    std::optional<int> previous;
    for (const auto& [day, how] : s.days) {
        // Days 5 and 6 won on their day, 7 late and 8 on its day give runs of 1, 2, 0 and 1, so
        // the best is 2.
        run = !how.onItsDay ? 0 : previous && *previous == day - 1 ? run + 1 : 1;
        previous = how.onItsDay ? std::optional<int>(day) : std::nullopt;
        best = std::max(best, run);
    }
    return best;
}

Gained gained(const Save& before, const Save& after) {
    auto owned = [](const Save& s) { return static_cast<int>(s.balls.size() + s.bowls.size() + s.backgrounds.size()); };
    return {after.highestLevel - before.highestLevel, balance(after) - balance(before), owned(after) - owned(before),
            daysWon(after) - daysWon(before)};
}

// --- Clock ---------------------------------------------------------------------------------

Stamp nextStamp(const Save& s, const Device& d, std::int64_t nowMs) {
    Stamp latest;
    // Every stamped field has to pass through here: one left out could hold a later stamp than the
    // one handed out, and a new choice for it would lose.
    auto see = [&latest](const Stamp& st) { latest = std::max(latest, st); };
    see(s.worn.ballSheet.stamp), see(s.worn.ballItem.stamp), see(s.worn.bowlSkin.stamp);
    see(s.worn.bowlItem.stamp), see(s.worn.background.stamp), see(s.worn.backgroundItem.stamp);
    see(s.worn.symbols.stamp), see(s.levelInPlay.stamp);
    for (const auto& [device, p] : s.pending) see(p.stamp);
    Stamp next{std::clamp<std::int64_t>(nowMs, 0, kMaxMs), 0, d};
    // With the newest stamp at 1500 ms and counter 2, a clock reading 2000 gives 2000 and 0, while
    // one reading 1000 gives 1500 and 3.
    if (next.ms > latest.ms) return next;
    next.ms = latest.ms;
    if (latest.counter < UINT32_MAX) {
        next.counter = latest.counter + 1;
    } else if (next.ms < kMaxMs) {
        ++next.ms;
    }
    return next;
}

}  // namespace bowlful::replica
