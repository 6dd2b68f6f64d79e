#pragma once
// A player's progress as a value that any two copies of it can be merged into, with nothing
// lost: what the player owns and has done, kept on every device that plays and on the server.
// The merge is commutative, associative and idempotent, so copies meet in any order, any
// number of times, and agree. Each part merges by what it means:
//
// - Coins: each device counts what it earned and what it spent, and only ever counts up; a
//   merge keeps the higher of each device's two counts. A reward that may pay once only (the
//   day's puzzle, a milestone, the first week-long streak) is not counted by the device that
//   paid it but kept by what paid it ("daily:2027-01-04", "milestone:200", "streak7"), so the
//   same day won on two devices pays once. Two devices that spent offline may merge below
//   zero: the wallet shows 0 and buys nothing until earnings cover it; nothing owned goes.
// - Owned items and the bests: owned is the union; the highest level the max; the fewest moves
//   of a level the min; won in par, once true, stays.
// - Statistics: each device counts its own; the screen shows the sums.
// - The days won: one entry per day, a day won on its own day over one won late, in par over
//   not; the streak and the days won are worked out from it.
// - What is worn, the symbols switch and the level in play: the latest choice, by a hybrid
//   clock (milliseconds and a counter) with the device breaking ties.
// - A pending reward: its device's own until that device pays it.
//
// Sound, vibration, reduced motion, the language and the gift meter are the device's and not
// in here. Neither is a device's identity: a copy of this value carries devices' names only as
// the keys of what each counted.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace bowlful::replica {

// A device's name: 1 to kMaxNameLength of [0-9A-Za-z_-], chosen at random by the device.
using Device = std::string;

// A hybrid clock's reading: wall-clock milliseconds, a counter for readings within one
// millisecond (or behind a clock seen from another device), the device that took it.
struct Stamp {
    std::int64_t ms = 0;
    std::uint32_t counter = 0;
    Device device;  // empty: never chosen
    // Ordered field by field (written out: the page's standard library has no <=> for strings).
    friend bool operator==(const Stamp&, const Stamp&) = default;
    friend bool operator<(const Stamp& a, const Stamp& b) { return std::tie(a.ms, a.counter, a.device) < std::tie(b.ms, b.counter, b.device); }
    friend bool operator>(const Stamp& a, const Stamp& b) { return b < a; }
    friend bool operator<=(const Stamp& a, const Stamp& b) { return !(b < a); }
    friend bool operator>=(const Stamp& a, const Stamp& b) { return !(a < b); }
};

// The latest choice of one thing. Two choices with the same stamp (a device whose clock and
// counter both went back) settle on the greater value, so the merge stays a merge.
template <class T>
struct Latest {
    Stamp stamp;
    T value{};
    bool chosen() const { return !stamp.device.empty(); }
    void choose(T v, Stamp s) {
        if (std::tie(s, v) > std::tie(stamp, value)) stamp = std::move(s), value = std::move(v);
    }
    void merge(const Latest& o) { choose(o.value, o.stamp); }
    friend bool operator==(const Latest&, const Latest&) = default;
};

// One device's coins, each count only growing.
struct Wallet {
    std::int64_t earned = 0;
    std::int64_t spent = 0;
    friend bool operator==(const Wallet&, const Wallet&) = default;
};

// A once-only reward. `inHistory`: paid before rewards were kept by name (an older save read
// in), its coins already inside that device's `earned`; it outranks any amount, so a copy that
// paid it again adds nothing.
struct Reward {
    bool inHistory = false;
    std::int64_t amount = 0;
    friend bool operator==(const Reward&, const Reward&) = default;
    friend bool operator<(const Reward& a, const Reward& b) { return std::tie(a.inHistory, a.amount) < std::tie(b.inHistory, b.amount); }
    friend bool operator>(const Reward& a, const Reward& b) { return b < a; }
    friend bool operator<=(const Reward& a, const Reward& b) { return !(b < a); }
    friend bool operator>=(const Reward& a, const Reward& b) { return !(a < b); }
};

// One device's statistics counters.
struct Counters {
    std::int64_t levelsWon = 0;
    std::int64_t perfectWins = 0;
    std::int64_t totalMoves = 0;
    std::int64_t hintsUsed = 0;
    friend bool operator==(const Counters&, const Counters&) = default;
};

// How a day's puzzle was won: on its own day (over late), in par (over not).
struct DayWon {
    bool onItsDay = false;
    bool inPar = false;
    friend bool operator==(const DayWon&, const DayWon&) = default;
};

// The reward of the board won last, not yet paid. `paysAs` names a once-only reward (a day's
// puzzle); empty for a level's, which pays every win.
struct Pending {
    std::int64_t amount = 0;
    std::string paysAs;
    friend bool operator==(const Pending&, const Pending&) = default;
    friend bool operator<(const Pending& a, const Pending& b) { return std::tie(a.amount, a.paysAs) < std::tie(b.amount, b.paysAs); }
    friend bool operator>(const Pending& a, const Pending& b) { return b < a; }
    friend bool operator<=(const Pending& a, const Pending& b) { return !(b < a); }
    friend bool operator>=(const Pending& a, const Pending& b) { return !(a < b); }
};

// What the boards wear: each choice on its own, so a ball picked on one device and a bowl on
// another both stay. The selections are the shops' catalogue indices.
struct Worn {
    Latest<std::string> ballSheet;   // "strBall"
    Latest<int> ballItem;            // "itemSelected"
    Latest<int> bowlSkin;            // "idBowl"
    Latest<int> bowlItem;            // "bowlSelected"
    Latest<std::string> background;  // "isTheme"
    Latest<int> backgroundItem;      // "themeSelected": chosen only once the shop was used
    Latest<bool> symbols;            // "IsSymbols"
    friend bool operator==(const Worn&, const Worn&) = default;
};

// What a save older than this value held beyond what the value can list: days won before the
// oldest day it kept, and its best streak. Each only grows.
struct Older {
    std::int64_t daysWon = 0;
    int bestStreak = 0;
    friend bool operator==(const Older&, const Older&) = default;
};

struct Save {
    std::map<Device, Wallet> wallets;
    std::map<std::string, Reward> rewards;  // once-only rewards by what paid them
    std::set<int> balls, bowls, backgrounds;  // owned catalogue indices
    int milestoneBackgrounds = 0;             // unlocked, as an older save counted them
    int highestLevel = 1;
    std::map<int, int> bestMoves;  // level -> fewest moves it was won in
    std::set<int> inPar;           // levels won in par
    std::map<Device, Counters> statistics;
    std::map<int, DayWon> days;  // day number (0 for 1970-01-01) -> how it was won
    Older older;
    Worn worn;
    Latest<int> levelInPlay;                     // "levelCurrent"
    std::map<Device, Latest<Pending>> pending;   // each stamped by its own device
    friend bool operator==(const Save&, const Save&) = default;
};

Save merge(const Save& a, const Save& b);

// --- Coins ---------------------------------------------------------------------------------
// Earned less spent over every device, plus every once-only reward: may be below zero.
std::int64_t balance(const Save& s);
// What the wallet shows and may spend: the balance, or 0 below zero.
std::int64_t spendable(const Save& s);
void earn(Save& s, const Device& d, std::int64_t amount);
// False (and nothing spent) when the spendable coins do not cover it.
bool spend(Save& s, const Device& d, std::int64_t amount);
// A once-only reward: true when it paid, false when `id` had paid already.
bool payOnce(Save& s, const std::string& id, std::int64_t amount);
// The reward of the board `d` won last, to pay later (`nowMs`: the device's wall clock).
void setPending(Save& s, const Device& d, Pending p, std::int64_t nowMs);
// The device's pending reward paid (into its wallet, or once-only by its name) and cleared;
// returns the coins that came in.
std::int64_t payPending(Save& s, const Device& d, std::int64_t nowMs);
// The names of once-only rewards.
std::string dailyReward(int dayNumber);  // "daily:2027-01-04"
std::string milestoneReward(int level);  // "milestone:200"
inline constexpr const char* kStreakReward = "streak7";
// Milestones reached, by their once-only rewards (levels and the streak).
int milestonesReached(const Save& s);

// --- Statistics and the days won -----------------------------------------------------------
Counters totals(const Save& s);
std::int64_t daysWon(const Save& s);
// Days in a row won on their own day, as of the newest day won on its own day (none: 0).
struct Streak {
    int length = 0;
    std::optional<int> lastDay;
    friend bool operator==(const Streak&, const Streak&) = default;
};
Streak streakOf(const std::map<int, DayWon>& days);
// The streak as the player sees it on `today`: 0 once a whole day went by unwon after it.
int currentStreak(const std::map<int, DayWon>& days, int today);
// The longest run of days won on their own day, or an older save's best when longer.
int bestStreak(const Save& s);

// What a merge brought in, for the line that tells the player ("+3 levels, +420 coins, +2
// skins, +5 days"): `after` less `before`. Coins may come in below zero (spent elsewhere).
struct Gained {
    int levels = 0;
    std::int64_t coins = 0;
    int items = 0;  // balls, bowls and backgrounds owned
    std::int64_t days = 0;
    friend bool operator==(const Gained&, const Gained&) = default;
};
Gained gained(const Save& before, const Save& after);

// --- Clock ---------------------------------------------------------------------------------
// The stamp for a choice made now on `d`: after every stamp the save holds, so a choice made
// after a merge wins over what came in, whatever the device's wall clock says.
Stamp nextStamp(const Save& s, const Device& d, std::int64_t nowMs);

// --- Text form -----------------------------------------------------------------------------
// Limits of a save this game takes, far beyond any real play.
inline constexpr std::size_t kMaxTextBytes = 8u << 20;
inline constexpr std::size_t kMaxNameLength = 64;
inline constexpr std::size_t kMaxDevices = 256;
inline constexpr std::size_t kMaxRewards = 200'000;
inline constexpr std::size_t kMaxDays = 100'000;
inline constexpr std::size_t kMaxLevels = 100'000;  // levels with a best or in par
inline constexpr int kMaxIndex = 9'999;             // catalogue index, bowl skin
inline constexpr int kMaxLevel = 1'000'000'000;
inline constexpr int kMaxDay = 2'932'896;  // 9999-12-31
inline constexpr std::int64_t kMaxCount = 1'000'000'000'000'000;  // a device's counter
inline constexpr std::int64_t kMaxReward = 1'000'000'000;          // a reward's coins
inline constexpr std::int64_t kMaxMs = 253'402'300'799'999;        // 9999-12-31, the last ms

// Empty when the value is within every limit; else what is not, the first found. A merge of
// two valid saves can pass a count limit: check the merged value before keeping it.
std::string problem(const Save& s);

// "bowlful-replica 1", a line per entry, "end": text only this game writes.
std::string serialize(const Save& s);
// The value of a text; nothing and the reason (with its line) when the text is not one this
// game writes or the value is out of bounds.
std::optional<Save> parse(std::string_view text, std::string& error);

}  // namespace bowlful::replica
