// The replicated save's text form: a header line, one line per entry, "end" last (a text cut
// short is never read as a smaller save). It comes from other devices and the network, so
// reading it takes only what this game writes: every token checked, every count bounded,
// nothing twice.
//
//   bowlful-replica 1
//   highest 42
//   milestones 1
//   older 0 0
//   wallet 3f9a 1200 300
//   reward daily:2027-01-04 60            (or "history": paid before rewards had names)
//   ball 3 / bowl 1 / background 2
//   best 17 23
//   par 17
//   stats 3f9a 41 12 980 3
//   day 20822   day 20823+   day 20824*   ("+" won late, "*" in par)
//   worn ballSheet 1799990000000 0 3f9a C
//   play 1799990000000 1 3f9a 42
//   pending 3f9a 1799990000000 2 60 daily:2027-01-04
//   end

#include <charconv>
#include <type_traits>
#include <vector>

#include "core/ReplicatedSave.h"

namespace bowlful::replica {

namespace {

constexpr std::string_view kHeader = "bowlful-replica 1";
// Room to spare: the longest line serialize writes for a save within the limits, a pending reward
// with two 64-character names, has 175 characters.
constexpr std::size_t kMaxLineLength = 512;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// No set of allowed characters used below holds a space or a line break, so a name that passes
// stays one token on one line and serialize can write it without quotes or escapes. The empty name
// is refused, which matters for devices, where empty means never chosen.
template <class Allowed>
bool isName(std::string_view s, Allowed allowed) {
    if (s.empty() || s.size() > kMaxNameLength) return false;
    for (char c : s)
        if (!allowed(c)) return false;
    return true;
}
bool isDevice(std::string_view s) {
    return isName(s, [](char c) { return isDigit(c) || isLetter(c) || c == '_' || c == '-'; });
}
// Lower case only, unlike a device's name, and with the colon that dailyReward and milestoneReward
// put in their names.
bool isRewardId(std::string_view s) {
    return isName(s, [](char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || c == ':' || c == '_' || c == '-'; });
}
// Takes what a device's name takes, and the dot as well.
bool isWornName(std::string_view s) {
    return isName(s, [](char c) { return isDigit(c) || isLetter(c) || c == '_' || c == '.' || c == '-'; });
}

template <class T>
bool within(T v, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int64_t>(v) >= lo && static_cast<std::int64_t>(v) <= hi;
}

// Gives what is wrong with one choice, or an empty string. The caller works out valueOk even for a
// choice never made, so that case has to be settled first: an unchosen level in play holds 0,
// which is below the lowest level and still accepted because it equals the default.
template <class T>
std::string registerProblem(const Latest<T>& r, const char* what, bool valueOk) {
    const std::string name = what;
    // serialize leaves out what was never chosen, so a value or a clock reading left in such an
    // entry would be lost on the way through the text.
    if (!r.chosen()) return r == Latest<T>{} ? "" : name + " holds a value no device chose";
    if (!isDevice(r.stamp.device)) return name + " is stamped by no device";
    if (!within(r.stamp.ms, 0, kMaxMs)) return name + "'s clock is out of range";
    if (!valueOk) return name + " is out of range";
    return "";
}

// The text's tokens, split on single spaces: empty tokens (two spaces, a space at either end)
// are refused by the caller through their count and shape.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> t;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = line.find(' ', start);
        // For the last token `space` is npos and the length comes out huge; substr cuts it to the
        // rest of the line. "a  b" gives "a", "" and "b", and an empty line gives one empty token,
        // so a caller may read the first token without a test.
        t.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) return t;
        start = space + 1;
    }
}

// A whole number in decimal: digits only, no sign, no leading zero.
bool number(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // Eighteen digits cannot overflow 64 bits, so the result of from_chars needs no look, and the
    // 16 digits of kMaxCount still fit. Refusing "007" leaves each number a single spelling.
    if (s.empty() || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out >= lo && out <= hi;
}

// Builds the save one line at a time. A method that refuses leaves the reason in `error` and
// returns false, so checks chain with || and the first failure ends the line. The save then still
// holds the lines before it, and parse drops it whole.
struct Reader {
    Save save;
    std::string error;
    std::set<std::string> singletons;  // lines that come once: "highest", "worn ballSheet", ...

    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
    // These lines have no map or set to clash in, so their names are remembered here; without that
    // a second "highest" line would silently replace the first.
    bool once(std::string what) {
        if (singletons.insert(what).second) return true;
        return fail("\"" + what + "\" twice");
    }
    template <class T>
    bool add(std::set<T>& into, T v, std::string_view what) {
        if (into.insert(v).second) return true;
        return fail(std::string(what) + " " + std::to_string(v) + " twice");
    }
    template <class K, class V>
    bool put(std::map<K, V>& into, K k, V v, std::string_view what) {
        // The key is copied into the map, not moved, because the message below still needs it.
        if (into.emplace(k, std::move(v)).second) return true;
        if constexpr (std::is_same_v<K, std::string>)
            return fail(std::string(what) + " \"" + k + "\" twice");
        else
            return fail(std::string(what) + " " + std::to_string(k) + " twice");
    }

    // `s` is written only once all three parts have passed. The counter may use the full 32-bit
    // range and no more, so the cast below loses nothing.
    bool stamp(std::string_view ms, std::string_view counter, std::string_view device, Stamp& s) {
        std::int64_t m = 0, c = 0;
        if (!number(ms, 0, kMaxMs, m)) return fail("a clock's milliseconds out of range");
        if (!number(counter, 0, UINT32_MAX, c)) return fail("a clock's counter out of range");
        if (!isDevice(device)) return fail("\"" + std::string(device) + "\" is no device's name");
        s = {m, static_cast<std::uint32_t>(c), std::string(device)};
        return true;
    }

    // The checks common to the seven choices run first; then the choice's name decides what the
    // last token must be. "worn ballItem 1799990000000 0 3f9a 12" ends up in `index`, which stores
    // 12 together with its stamp.
    bool worn(const std::vector<std::string_view>& t) {
        if (t.size() != 6) return fail("\"worn\" takes a choice, a clock, a device and a value");
        Stamp s;
        if (!once("worn " + std::string(t[1])) || !stamp(t[2], t[3], t[4], s)) return false;
        const std::string_view v = t[5];
        std::int64_t n = 0;
        auto name = [&](Latest<std::string>& r) {
            if (!isWornName(v)) return fail("\"" + std::string(v) + "\" is no name of a skin");
            r = {std::move(s), std::string(v)};
            return true;
        };
        auto index = [&](Latest<int>& r) {
            if (!number(v, 0, kMaxIndex, n)) return fail("\"" + std::string(v) + "\" is no catalogue index");
            r = {std::move(s), static_cast<int>(n)};
            return true;
        };
        Worn& w = save.worn;
        if (t[1] == "ballSheet") return name(w.ballSheet);
        if (t[1] == "ballItem") return index(w.ballItem);
        if (t[1] == "bowlSkin") return index(w.bowlSkin);
        if (t[1] == "bowlItem") return index(w.bowlItem);
        if (t[1] == "background") return name(w.background);
        if (t[1] == "backgroundItem") return index(w.backgroundItem);
        if (t[1] == "symbols") {
            if (v != "0" && v != "1") return fail("the symbols switch is 0 or 1");
            w.symbols = {std::move(s), v == "1"};
            return true;
        }
        return fail("\"" + std::string(t[1]) + "\" is nothing worn");
    }

    // Handles one line other than the header and "end", which parse keeps to itself. Each branch
    // tests the number of tokens before anything else, because the later tests index into them
    // without looking.
    bool line(std::string_view text) {
        const std::vector<std::string_view> t = tokens(text);
        const std::string_view kind = t[0];
        std::int64_t a = 0, b = 0, c = 0, d = 0;
        auto args = [&](std::size_t n) {
            if (t.size() == n + 1) return true;
            return fail("\"" + std::string(kind) + "\" takes " + std::to_string(n) + " values");
        };
        auto count = [&](std::string_view s, std::int64_t hi, std::int64_t& out) {
            if (number(s, 0, hi, out)) return true;
            return fail("\"" + std::string(s) + "\" is no count up to " + std::to_string(hi));
        };
        auto device = [&](std::string_view s) {
            if (isDevice(s)) return true;
            return fail("\"" + std::string(s) + "\" is no device's name");
        };
        auto level = [&](std::string_view s, std::int64_t& out) {
            if (number(s, 1, kMaxLevel, out)) return true;
            return fail("\"" + std::string(s) + "\" is no level");
        };

        if (kind == "highest") {
            if (!args(1) || !once("highest") || !level(t[1], a)) return false;
            save.highestLevel = static_cast<int>(a);
            return true;
        }
        if (kind == "milestones") {
            if (!args(1) || !once("milestones") || !count(t[1], kMaxIndex, a)) return false;
            save.milestoneBackgrounds = static_cast<int>(a);
            return true;
        }
        if (kind == "older") {
            // kMaxDay + 1 is the number of days from 0 to kMaxDay, so neither the days won nor a
            // streak can exceed it.
            if (!args(2) || !once("older") || !count(t[1], kMaxDay + 1, a) || !count(t[2], kMaxDay + 1, b)) return false;
            save.older = {a, static_cast<int>(b)};
            return true;
        }
        if (kind == "wallet") {
            if (!args(3) || !device(t[1]) || !count(t[2], kMaxCount, a) || !count(t[3], kMaxCount, b)) return false;
            return put(save.wallets, std::string(t[1]), Wallet{a, b}, "wallet");
        }
        if (kind == "reward") {
            if (!args(2)) return false;
            if (!isRewardId(t[1])) return fail("\"" + std::string(t[1]) + "\" names no reward");
            // The word "history" takes the place of the amount, which then stays 0; "reward
            // daily:2027-01-04 60" gives an ordinary reward of 60.
            Reward r{t[2] == "history", 0};
            if (!r.inHistory && !count(t[2], kMaxReward, r.amount)) return false;
            return put(save.rewards, std::string(t[1]), r, "reward");
        }
        if (kind == "ball" || kind == "bowl" || kind == "background") {
            if (!args(1)) return false;
            if (!number(t[1], 0, kMaxIndex, a)) return fail("\"" + std::string(t[1]) + "\" is no catalogue index");
            std::set<int>& owned = kind == "ball" ? save.balls : kind == "bowl" ? save.bowls : save.backgrounds;
            return add(owned, static_cast<int>(a), kind);
        }
        if (kind == "best") {
            if (!args(2) || !level(t[1], a) || !count(t[2], kMaxLevel, b)) return false;
            return put(save.bestMoves, static_cast<int>(a), static_cast<int>(b), "best of level");
        }
        if (kind == "par") {
            if (!args(1) || !level(t[1], a)) return false;
            return add(save.inPar, static_cast<int>(a), "par of level");
        }
        if (kind == "stats") {
            if (!args(5) || !device(t[1])) return false;
            std::int64_t e = 0;
            if (!count(t[2], kMaxCount, a) || !count(t[3], kMaxCount, b) || !count(t[4], kMaxCount, c) ||
                !count(t[5], kMaxCount, e))
                return false;
            d = e;
            return put(save.statistics, std::string(t[1]), Counters{a, b, c, d}, "statistics of");
        }
        if (kind == "day") {
            if (!args(1)) return false;
            std::string_view day = t[1];
            DayWon how{true, false};
            // The marks come off in the reverse of the order serialize adds them: "20824+*" loses
            // the star, then the plus, and leaves day 20824 won late and in par. "20824*+" still
            // has its star when it reaches number and is refused.
            if (day.ends_with('*')) how.inPar = true, day.remove_suffix(1);
            if (day.ends_with('+')) how.onItsDay = false, day.remove_suffix(1);
            if (!number(day, 0, kMaxDay, a)) return fail("\"" + std::string(t[1]) + "\" is no day won");
            return put(save.days, static_cast<int>(a), how, "day");
        }
        if (kind == "worn") return worn(t);
        if (kind == "play") {
            Stamp s;
            if (!args(4) || !once("play") || !stamp(t[1], t[2], t[3], s) || !level(t[4], a)) return false;
            save.levelInPlay = {std::move(s), static_cast<int>(a)};
            return true;
        }
        if (kind == "pending") {
            if (t.size() != 5 && t.size() != 6) return fail("\"pending\" takes a device, a clock, an amount and maybe a reward");
            Stamp s;
            // The device stands once in the line but is used twice, in the stamp and as the map's
            // key, so the two agree as problem demands.
            if (!stamp(t[2], t[3], t[1], s) || !count(t[4], kMaxReward, a)) return false;
            Pending p{a, t.size() == 6 ? std::string(t[5]) : std::string()};
            if (t.size() == 6 && !isRewardId(p.paysAs)) return fail("\"" + p.paysAs + "\" names no reward");
            return put(save.pending, std::string(t[1]), Latest<Pending>{std::move(s), std::move(p)}, "pending of");
        }
        return fail("\"" + std::string(kind) + "\" is nothing a save holds");
    }
};

// Milliseconds, counter, device: the order in which "worn" and "play" lines are read back. A
// "pending" line puts the device first, as its key, and so is written without this.
void appendStamp(std::string& out, const Stamp& s) {
    out += std::to_string(s.ms) + ' ' + std::to_string(s.counter) + ' ' + s.device;
}

}  // namespace

// The sizes are tested before the loops, so an oversized save is refused without walking its
// entries. A merge needs this check because the union can pass a limit that both sides kept: two
// saves with 200 different devices each make 400, over the 256 allowed.
std::string problem(const Save& s) {
    if (s.wallets.size() > kMaxDevices || s.statistics.size() > kMaxDevices || s.pending.size() > kMaxDevices)
        return "more than " + std::to_string(kMaxDevices) + " devices";
    if (s.rewards.size() > kMaxRewards) return "more than " + std::to_string(kMaxRewards) + " rewards";
    if (s.days.size() > kMaxDays) return "more than " + std::to_string(kMaxDays) + " days won";
    if (s.bestMoves.size() > kMaxLevels || s.inPar.size() > kMaxLevels)
        return "more than " + std::to_string(kMaxLevels) + " levels with a best";
    for (const auto& [d, w] : s.wallets)
        if (!isDevice(d) || !within(w.earned, 0, kMaxCount) || !within(w.spent, 0, kMaxCount)) return "a wallet out of range";
    // A history reward must hold 0 coins: its line has no room for an amount, so one would vanish
    // on writing, and until then balance would count those coins a second time.
    for (const auto& [id, r] : s.rewards)
        if (!isRewardId(id) || !within(r.amount, 0, r.inHistory ? 0 : kMaxReward)) return "reward \"" + id + "\" out of range";
    // A set is sorted, so its first and last elements bound all the others. The levels in par and
    // the days won are tested the same way below.
    for (const std::set<int>* owned : {&s.balls, &s.bowls, &s.backgrounds})
        if (!owned->empty() && (*owned->begin() < 0 || *owned->rbegin() > kMaxIndex)) return "an owned item out of range";
    if (!within(s.milestoneBackgrounds, 0, kMaxIndex)) return "the milestone backgrounds out of range";
    if (!within(s.highestLevel, 1, kMaxLevel)) return "the highest level out of range";
    for (const auto& [level, moves] : s.bestMoves)
        if (!within(level, 1, kMaxLevel) || !within(moves, 0, kMaxLevel)) return "a best out of range";
    if (!s.inPar.empty() && (*s.inPar.begin() < 1 || *s.inPar.rbegin() > kMaxLevel)) return "a level in par out of range";
    for (const auto& [d, c] : s.statistics)
        if (!isDevice(d) || !within(c.levelsWon, 0, kMaxCount) || !within(c.perfectWins, 0, kMaxCount) ||
            !within(c.totalMoves, 0, kMaxCount) || !within(c.hintsUsed, 0, kMaxCount))
            return "statistics out of range";
    if (!s.days.empty() && (s.days.begin()->first < 0 || s.days.rbegin()->first > kMaxDay)) return "a day out of range";
    if (!within(s.older.daysWon, 0, kMaxDay + 1) || !within(s.older.bestStreak, 0, kMaxDay + 1))
        return "an older save's days out of range";
    const Worn& w = s.worn;
    auto index = [](const Latest<int>& r) { return within(r.value, 0, kMaxIndex); };
    for (const std::string& p :
         {registerProblem(w.ballSheet, "the ball sheet", isWornName(w.ballSheet.value)),
          registerProblem(w.ballItem, "the ball chosen", index(w.ballItem)),
          registerProblem(w.bowlSkin, "the bowl skin", index(w.bowlSkin)),
          registerProblem(w.bowlItem, "the bowl chosen", index(w.bowlItem)),
          registerProblem(w.background, "the background", isWornName(w.background.value)),
          registerProblem(w.backgroundItem, "the background chosen", index(w.backgroundItem)),
          registerProblem(w.symbols, "the symbols switch", true),
          registerProblem(s.levelInPlay, "the level in play", within(s.levelInPlay.value, 1, kMaxLevel))})
        if (!p.empty()) return p;
    for (const auto& [d, p] : s.pending) {
        // The text writes the device's name once for both uses, so an entry whose key and stamp
        // differ could not be written down and read back the same.
        if (!isDevice(d) || p.stamp.device != d) return "a pending reward not stamped by its device";
        const std::string why = registerProblem(
            p, "a pending reward", within(p.value.amount, 0, kMaxReward) && (p.value.paysAs.empty() || isRewardId(p.value.paysAs)));
        if (!why.empty()) return why;
    }
    return "";
}

// Maps and sets are walked in key order and the other lines have a fixed place, so two equal saves
// give the same text. Nothing is checked here: a save that problem objects to may come out as text
// that parse refuses.
std::string serialize(const Save& s) {
    std::string out(kHeader);
    out += '\n';
    auto line = [&out](const std::string& l) { out += l, out += '\n'; };
    line("highest " + std::to_string(s.highestLevel));
    line("milestones " + std::to_string(s.milestoneBackgrounds));
    line("older " + std::to_string(s.older.daysWon) + ' ' + std::to_string(s.older.bestStreak));
    for (const auto& [d, w] : s.wallets) line("wallet " + d + ' ' + std::to_string(w.earned) + ' ' + std::to_string(w.spent));
    for (const auto& [id, r] : s.rewards) line("reward " + id + ' ' + (r.inHistory ? "history" : std::to_string(r.amount)));
    for (int i : s.balls) line("ball " + std::to_string(i));
    for (int i : s.bowls) line("bowl " + std::to_string(i));
    for (int i : s.backgrounds) line("background " + std::to_string(i));
    for (const auto& [level, moves] : s.bestMoves) line("best " + std::to_string(level) + ' ' + std::to_string(moves));
    for (int level : s.inPar) line("par " + std::to_string(level));
    for (const auto& [d, c] : s.statistics)
        line("stats " + d + ' ' + std::to_string(c.levelsWon) + ' ' + std::to_string(c.perfectWins) + ' ' +
             std::to_string(c.totalMoves) + ' ' + std::to_string(c.hintsUsed));
    for (const auto& [day, how] : s.days)
        line("day " + std::to_string(day) + (how.onItsDay ? "" : "+") + (how.inPar ? "*" : ""));
    auto worn = [&](const char* name, const auto& r, const std::string& value) {
        // No line is written for a choice never made; the reader then leaves the default in place,
        // which is what the save held.
        if (!r.chosen()) return;
        out += "worn ";
        out += name;
        out += ' ';
        appendStamp(out, r.stamp);
        line(' ' + value);
    };
    const Worn& w = s.worn;
    worn("ballSheet", w.ballSheet, w.ballSheet.value);
    worn("ballItem", w.ballItem, std::to_string(w.ballItem.value));
    worn("bowlSkin", w.bowlSkin, std::to_string(w.bowlSkin.value));
    worn("bowlItem", w.bowlItem, std::to_string(w.bowlItem.value));
    worn("background", w.background, w.background.value);
    worn("backgroundItem", w.backgroundItem, std::to_string(w.backgroundItem.value));
    worn("symbols", w.symbols, w.symbols.value ? "1" : "0");
    if (s.levelInPlay.chosen()) {
        out += "play ";
        appendStamp(out, s.levelInPlay.stamp);
        line(' ' + std::to_string(s.levelInPlay.value));
    }
    for (const auto& [d, p] : s.pending) {
        if (!p.chosen()) continue;
        // An empty reward name leaves out its space too. A space at the end of the line would be
        // read as an empty sixth token, which isRewardId refuses.
        line("pending " + d + ' ' + std::to_string(p.stamp.ms) + ' ' + std::to_string(p.stamp.counter) + ' ' +
             std::to_string(p.value.amount) + (p.value.paysAs.empty() ? "" : ' ' + p.value.paysAs));
    }
    line("end");
    return out;
}

// Splits the text into lines, insists on the header first and "end" last, gives the lines between
// to the Reader, and lets problem judge the result as a whole. A refusal at any stage returns
// nothing and sets `error`; success clears it.
std::optional<Save> parse(std::string_view text, std::string& error) {
    // Tested before anything is read, so it bounds the work and the memory of all that follows.
    if (text.size() > kMaxTextBytes)
        return error = "the save is " + std::to_string(text.size()) + " bytes, more than " + std::to_string(kMaxTextBytes),
               std::nullopt;
    Reader r;
    std::size_t start = 0, number = 0;
    bool ended = false;
    while (start < text.size()) {
        ++number;
        const std::size_t newline = text.find('\n', start);
        // The last line needs its line break too. A text cut inside "best 17 23" after the 2 fails
        // here and is not taken for a best of 2 moves.
        if (newline == std::string_view::npos) return error = "line " + std::to_string(number) + ": no end of line", std::nullopt;
        const std::string_view l = text.substr(start, newline - start);
        start = newline + 1;
        auto refuse = [&](const std::string& why) { return error = "line " + std::to_string(number) + ": " + why, std::nullopt; };
        if (l.size() > kMaxLineLength) return refuse("longer than " + std::to_string(kMaxLineLength) + " characters");
        // Even a blank line after "end" is refused.
        if (ended) return refuse("after \"end\"");
        if (number == 1) {
            if (l != kHeader) return refuse("not a save of this game's (\"" + std::string(kHeader) + "\" expected)");
            continue;
        }
        if (l == "end") {
            ended = true;
            continue;
        }
        if (!r.line(l)) return refuse(r.error);
    }
    if (number == 0) return error = "the save is empty", std::nullopt;
    if (!ended) return error = "the save is cut short (no \"end\")", std::nullopt;
    // The Reader checked each value as it came but not how many there are, so the limits on
    // devices, rewards, days and levels are first applied here.
    if (const std::string why = problem(r.save); !why.empty()) return error = why, std::nullopt;
    error.clear();
    return std::move(r.save);
}

}  // namespace bowlful::replica
