#include "profile/Replica.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "platform/calendar.h"
#include "platform/runtime.h"
#include "profile/Daily.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "profile/Milestones.h"
#include "profile/Statistics.h"

namespace bowlful {

using platform::PrefStore;
using replica::Device;
using replica::Save;

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool validName(std::string_view s) {
    if (s.empty() || s.size() > replica::kMaxNameLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    });
}

// --- Reading keys --------------------------------------------------------------------------

std::optional<int> intOf(const std::optional<PrefStore::Value>& v) {
    if (!v) return std::nullopt;
    if (const int* i = std::get_if<int>(&*v)) return *i;
    return std::nullopt;
}

int intAt(const PrefStore& store, const std::string& key, int fallback, int lo, int hi) {
    return std::clamp(intOf(store.value(key)).value_or(fallback), lo, hi);
}

std::optional<std::string> textAt(const PrefStore& store, const std::string& key) {
    const auto v = store.value(key);
    if (!v) return std::nullopt;
    if (const std::string* s = std::get_if<std::string>(&*v)) return *s;
    return std::nullopt;
}

// The number after `prefix` in `key`: decimal, no sign or leading zero, within lo..hi.
std::optional<int> numberAfter(std::string_view key, std::string_view prefix, int lo, int hi) {
    if (!key.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    long long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<int>(n);
}

// The days won as the keys list them, as the value keeps them. An older game marked no late
// win: every day after the stored streak's last day was won late.
std::map<int, replica::DayWon> daysOf(const PrefStore& store) {
    std::string bad;
    const auto listed = daily::parseDays(textAt(store, keys::kDailyDays).value_or(""), bad);
    std::optional<int> last;
    if (const auto text = textAt(store, keys::kDailyLastWon); text && !text->empty()) {
        std::string error;
        if (const auto d = platform::parseDate(*text, error)) last = platform::dayNumber(*d);
    }
    std::map<int, replica::DayWon> days;
    for (const auto& [day, how] : listed) days[day] = {!how.late && last && day <= *last, how.inPar};
    return days;
}

constexpr const char* kPurchasePrefixes[] = {keys::kItemIsPurchased, keys::kBowlIsPurchased, keys::kThemeIsPurchased};

std::set<int>& ownedSet(Save& s, int which) { return which == 0 ? s.balls : which == 1 ? s.bowls : s.backgrounds; }
const std::set<int>& ownedSet(const Save& s, int which) { return ownedSet(const_cast<Save&>(s), which); }

// Keys of the device, not of the progress: they never name an older save's history.
bool deviceKey(std::string_view key) {
    return key == keys::kScore || key == keys::kIsSound || key == keys::kIsVibrate || key == keys::kIsReducedMotion ||
           key == keys::kLanguage || key == keys::kReplica;
}

// --- Writing keys --------------------------------------------------------------------------

int clampInt(std::int64_t v, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi)); }

// Writes a key that holds something, or that the save has already; a value at the key's default
// on a save that never had the key stays unwritten, so an older reader sees what it saw.
void setInt(PrefStore& store, const std::string& key, int v, int fallback) {
    if (v != fallback || store.value(key)) store.setInt(key, v);
}
void setText(PrefStore& store, const std::string& key, const std::string& v) {
    if (!v.empty() || store.value(key)) store.setString(key, v);
}

template <class T>
void writeChoice(PrefStore& store, const char* key, const replica::Latest<T>& l) {
    if (!l.chosen()) return;
    if constexpr (std::is_same_v<T, std::string>)
        store.setString(key, l.value);
    else
        store.setInt(key, static_cast<int>(l.value));
}

int coinsShown(const Save& s) { return clampInt(replica::spendable(s), Game::kCoinCeiling); }

// --- Keeping the value in step ---------------------------------------------------------------

struct Kept {
    Device me;
    Save value;
};

// What a commit's writes tell beyond each key: the coins, the reward and what paid them.
struct CommitSeen {
    std::optional<int> coinsBefore, pendingBefore, levelCurrentBefore;
    bool coinsChanged = false, pendingChanged = false, streakRewarded = false, levelsWonChanged = false;
    bool dailyWonChanged = false;
    std::set<int> newDays;
};

// One written key taken into the value; false for a key the value does not hold.
bool takeKey(Save& v, const Device& me, std::int64_t now, PrefStore& store, const PrefStore::Change& c,
             CommitSeen& seen) {
    const std::string& key = c.key;
    const auto after = store.value(key);
    const int before = intOf(c.before).value_or(0);
    const std::optional<int> now_ = intOf(after);
    bool held = true;  // a key the value holds
    if (key == keys::kCoins) {
        seen.coinsChanged = true, seen.coinsBefore = intOf(c.before);
    } else if (key == keys::kRewardPending) {
        seen.pendingChanged = true, seen.pendingBefore = intOf(c.before);
    } else if (key == keys::kLevel) {
        if (now_) v.highestLevel = std::max(v.highestLevel, std::clamp(*now_, 1, kLastLevel));
    } else if (key == keys::kLevelCurrent) {
        seen.levelCurrentBefore = intOf(c.before);
        if (now_) v.levelInPlay.choose(std::clamp(*now_, 1, kLastLevel), replica::nextStamp(v, me, now));
    } else if (const auto level = numberAfter(key, keys::kBestMoves, 1, kLastLevel)) {
        if (now_ && *now_ >= 1) {
            auto [it, added] = v.bestMoves.try_emplace(*level, *now_);
            if (!added) it->second = std::min(it->second, *now_);
        }
    } else if (const auto parLevel = numberAfter(key, keys::kInPar, 1, kLastLevel)) {
        if (now_ == 1) v.inPar.insert(*parLevel);
    } else if (key == keys::kStrBall || key == keys::kIsTheme) {
        if (const auto t = textAt(store, key))
            (key == keys::kStrBall ? v.worn.ballSheet : v.worn.background).choose(*t, replica::nextStamp(v, me, now));
    } else if (key == keys::kItemSelected || key == keys::kBowlSelected || key == keys::kThemeSelected ||
               key == keys::kIdBowl) {
        auto& l = key == keys::kItemSelected   ? v.worn.ballItem
                  : key == keys::kBowlSelected ? v.worn.bowlItem
                  : key == keys::kIdBowl       ? v.worn.bowlSkin
                                               : v.worn.backgroundItem;
        if (now_) l.choose(std::clamp(*now_, 0, replica::kMaxIndex), replica::nextStamp(v, me, now));
    } else if (key == keys::kIsSymbols) {
        if (now_) v.worn.symbols.choose(*now_ == 1, replica::nextStamp(v, me, now));
    } else if (key == keys::kLevelsWon || key == keys::kPerfectWins || key == keys::kTotalMoves ||
               key == keys::kHintsUsed) {
        // Counters only grow: what this device added is what it counts.
        replica::Counters& mine = v.statistics[me];
        std::int64_t& count = key == keys::kLevelsWon     ? mine.levelsWon
                              : key == keys::kPerfectWins ? mine.perfectWins
                              : key == keys::kTotalMoves  ? mine.totalMoves
                                                          : mine.hintsUsed;
        if (now_ && *now_ > before) count = std::min(count + (*now_ - before), replica::kMaxCount);
        if (key == keys::kLevelsWon) seen.levelsWonChanged = true;
    } else if (key == keys::kMilestoneBackgrounds) {
        if (now_) v.milestoneBackgrounds = std::max(v.milestoneBackgrounds, std::clamp(*now_, 0, Milestones::kSeriesLength));
    } else if (key == keys::kDailyStreakRewarded) {
        seen.streakRewarded = now_ == 1 && before != 1;
    } else if (key == keys::kDailyDays || key == keys::kDailyLastWon) {
        for (const auto& [day, how] : daysOf(store)) {
            if (day < 0 || day > replica::kMaxDay) continue;
            auto [it, added] = v.days.try_emplace(day, how);
            if (added) seen.newDays.insert(day);
            it->second = {it->second.onItsDay || how.onItsDay, it->second.inPar || how.inPar};
        }
    } else if (key == keys::kDailyWon) {
        seen.dailyWonChanged = true;
    } else if (key == keys::kDailyBestStreak) {
        // Only grows; the value works out a longer one from its days by itself.
        if (now_) v.older.bestStreak = std::max(v.older.bestStreak, std::clamp(*now_, 0, daily::maxDays()));
    } else if (key == keys::kDailyStreak) {
        // Worked out from the days won.
    } else {
        bool owned = false;
        for (int which = 0; which < 3 && !owned; ++which)
            if (const auto index = numberAfter(key, kPurchasePrefixes[which], 0, replica::kMaxIndex)) {
                owned = true;
                if (now_ == 1) ownedSet(v, which).insert(*index);
            }
        held = owned;
    }
    return held;
}

// The commit's coins: a pending reward paid, a gift paid once, the rest earned or spent here.
void takeCoins(Save& v, const Device& me, std::int64_t now, PrefStore& store, const CommitSeen& seen) {
    // Days won before the oldest the value lists, as the record counts them.
    if (seen.dailyWonChanged)
        if (const auto won = intOf(store.value(keys::kDailyWon)))
            v.older.daysWon = std::max<std::int64_t>(v.older.daysWon, std::clamp(*won, 0, daily::maxDays()) -
                                                                          static_cast<std::int64_t>(v.days.size()));

    std::int64_t delta = 0;
    if (seen.coinsChanged) delta = static_cast<std::int64_t>(intAt(store, keys::kCoins, 0, 0, Game::kCoinCeiling)) -
                              std::clamp(seen.coinsBefore.value_or(0), 0, Game::kCoinCeiling);
    if (seen.pendingChanged) {
        const int pending = intAt(store, keys::kRewardPending, 0, 0, Game::kCoinCeiling);
        if (seen.pendingBefore.value_or(0) > 0 && pending == 0 && delta > 0) {
            const auto it = v.pending.find(me);
            const std::int64_t owed = it == v.pending.end() ? 0 : it->second.value.amount;
            replica::payPending(v, me, now);
            delta -= std::min<std::int64_t>(delta, owed);
        } else if (pending > 0) {
            // A day's puzzle won in the same commit pays as that day, once on every device.
            std::string paysAs = seen.newDays.empty() ? std::string() : replica::dailyReward(*seen.newDays.rbegin());
            replica::setPending(v, me, {pending, std::move(paysAs)}, now);
        } else if (const auto it = v.pending.find(me); it != v.pending.end() && it->second.value.amount > 0) {
            replica::setPending(v, me, {}, now);
        }
    }
    if (delta > 0 && seen.streakRewarded) {
        const std::int64_t gift = std::min<std::int64_t>(delta, Milestones::kGiftCoins);
        replica::payOnce(v, replica::kStreakReward, gift);
        delta -= gift;
    }
    if (delta > 0 && seen.levelsWonChanged && seen.levelCurrentBefore && *seen.levelCurrentBefore > 0 &&
        *seen.levelCurrentBefore % Milestones::kLevelsApart == 0) {
        const std::int64_t gift = std::min<std::int64_t>(delta, Milestones::kGiftCoins);
        replica::payOnce(v, replica::milestoneReward(*seen.levelCurrentBefore), gift);
        delta -= gift;
    }
    if (delta > 0) replica::earn(v, me, delta);
    if (delta < 0 && !replica::spend(v, me, -delta))
        platform::Log::write("The wallet spent " + std::to_string(-delta) + " coins beyond what the save holds; kept at " +
                             std::to_string(coinsShown(v)));
}

// What one commit's writes mean for the value. `store` holds the values after them.
bool apply(Kept& k, PrefStore& store, const std::vector<PrefStore::Change>& changes) {
    const std::int64_t now = nowMs();
    bool touched = false;
    CommitSeen seen;
    for (const PrefStore::Change& c : changes) touched = takeKey(k.value, k.me, now, store, c, seen) || touched;
    takeCoins(k.value, k.me, now, store, seen);
    return touched;
}

// Keys written by a game that kept no value (an older version, played on this save since the
// value was last written): what they hold beyond the value is taken in as this device's doing,
// as if written now, so the value loses none of it and the wallet none of its coins.
void takeInKeysWrittenElsewhere(Kept& k, PrefStore& store) {
    const auto projected = PrefStore::inMemory();
    writeKeys(*projected, k.value, k.me);
    std::set<std::string> names;
    for (const std::string& key : store.keys()) names.insert(key);
    for (const std::string& key : projected->keys()) names.insert(key);
    std::vector<PrefStore::Change> changes;
    for (const std::string& key : names) {
        if (deviceKey(key)) continue;
        auto was = projected->value(key);
        if (was != store.value(key)) changes.push_back({key, std::move(was)});
    }
    const Save before = k.value;
    if (changes.empty() || !apply(k, store, changes) || k.value == before) return;
    platform::Log::write("The save holds " + std::to_string(changes.size()) +
                         " keys its merged progress does not; taken in as this device's");
}

}  // namespace

// --- Device --------------------------------------------------------------------------------

Device deviceFor(const std::string& savePath) {
    const std::string path = savePath + keys::kDeviceIdSuffix;
    {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && validName(id)) return id;
        if (in) platform::Log::write("The device name in " + path + " cannot be read; the device takes a new one");
    }
    // The system's randomness (getrandom on Linux, the browser's crypto in the page).
    Device id;
    try {
        std::random_device random;
        for (int i = 0; i < 4; ++i) {
            char word[9];
            std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(random()));
            id += word;
        }
    } catch (const std::exception& e) {
        platform::Log::write(std::string("No randomness for a device name: ") + e.what());
        return "";
    }
    // Made whole beside it, then renamed into place: never half a name.
    const std::string partial = path + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string line = id + "\n";
    const bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                         ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written || ::rename(partial.c_str(), path.c_str()) != 0) {
        ::unlink(partial.c_str());
        platform::Log::write("Cannot keep the device name in " + path + ": " + std::strerror(errno));
        return "";
    }
    return id;
}

void forgetDevice(const std::string& savePath) { ::unlink((savePath + keys::kDeviceIdSuffix).c_str()); }

// --- Reading and writing the keys ------------------------------------------------------------

Save fromKeys(const PrefStore& store, const Device& pendingDevice) {
    Save s;
    // The history is named by what it holds, so two copies of one older save are one history.
    const Device me = oldSaveDevice(store);
    if (const int coins = intAt(store, keys::kCoins, 0, 0, Game::kCoinCeiling); coins > 0) s.wallets[me].earned = coins;
    s.highestLevel = intAt(store, keys::kLevel, keys::kLevelDefault, 1, kLastLevel);
    for (const std::string& key : store.keys()) {
        const auto v = intOf(store.value(key));
        if (!v) continue;
        if (const auto level = numberAfter(key, keys::kBestMoves, 1, kLastLevel); level && *v >= 1) s.bestMoves[*level] = *v;
        if (const auto level = numberAfter(key, keys::kInPar, 1, kLastLevel); level && *v == 1) s.inPar.insert(*level);
        for (int which = 0; which < 3; ++which)
            if (const auto index = numberAfter(key, kPurchasePrefixes[which], 0, replica::kMaxIndex); index && *v == 1)
                ownedSet(s, which).insert(*index);
    }
    s.milestoneBackgrounds = intAt(store, keys::kMilestoneBackgrounds, 0, 0, Milestones::kSeriesLength);
    const replica::Counters counters{intAt(store, keys::kLevelsWon, 0, 0, Statistics::kCountCeiling),
                                     intAt(store, keys::kPerfectWins, 0, 0, Statistics::kCountCeiling),
                                     intAt(store, keys::kTotalMoves, 0, 0, Statistics::kCountCeiling),
                                     intAt(store, keys::kHintsUsed, 0, 0, Statistics::kCountCeiling)};
    if (counters != replica::Counters{}) s.statistics[me] = counters;

    // The days won, and the days before them a stored streak longer than its listed run counts.
    s.days = daysOf(store);
    const int storedStreak = intAt(store, keys::kDailyStreak, 0, 0, daily::maxDays());
    if (const replica::Streak listed = replica::streakOf(s.days); listed.lastDay && storedStreak > listed.length &&
                                                                   s.days.begin()->first == *listed.lastDay - listed.length + 1)
        for (int day = *listed.lastDay - listed.length; day > *listed.lastDay - storedStreak && day >= 0; --day)
            s.days[day] = {true, false};
    const int won = intAt(store, keys::kDailyWon, 0, 0, daily::maxDays());
    s.older.daysWon = std::max<std::int64_t>(0, won - static_cast<std::int64_t>(s.days.size()));
    s.older.bestStreak = intAt(store, keys::kDailyBestStreak, 0, 0, daily::maxDays());

    // What paid before rewards were kept by name: every day won, every milestone passed, the streak.
    const replica::Reward paid{true, 0};
    for (const auto& [day, how] : s.days) s.rewards[replica::dailyReward(day)] = paid;
    for (int n = Milestones::kLevelsApart; n < s.highestLevel && s.rewards.size() < replica::kMaxRewards;
         n += Milestones::kLevelsApart)
        s.rewards[replica::milestoneReward(n)] = paid;
    if (intAt(store, keys::kDailyStreakRewarded, 0, 0, 1) == 1) s.rewards[replica::kStreakReward] = paid;

    const replica::Stamp old{0, 0, me};
    if (const auto t = textAt(store, keys::kStrBall)) s.worn.ballSheet.choose(*t, old);
    if (const auto t = textAt(store, keys::kIsTheme)) s.worn.background.choose(*t, old);
    if (const auto i = intOf(store.value(keys::kItemSelected))) s.worn.ballItem.choose(std::clamp(*i, 0, replica::kMaxIndex), old);
    if (const auto i = intOf(store.value(keys::kBowlSelected))) s.worn.bowlItem.choose(std::clamp(*i, 0, replica::kMaxIndex), old);
    if (const auto i = intOf(store.value(keys::kIdBowl))) s.worn.bowlSkin.choose(std::clamp(*i, 0, replica::kMaxIndex), old);
    if (const auto i = intOf(store.value(keys::kThemeSelected)))
        s.worn.backgroundItem.choose(std::clamp(*i, 0, replica::kMaxIndex), old);
    if (const auto i = intOf(store.value(keys::kIsSymbols))) s.worn.symbols.choose(*i == 1, old);
    if (const auto i = intOf(store.value(keys::kLevelCurrent))) s.levelInPlay.choose(std::clamp(*i, 1, kLastLevel), old);
    if (const int pending = intAt(store, keys::kRewardPending, 0, 0, Game::kCoinCeiling); pending > 0)
        s.pending[pendingDevice].choose({pending, ""}, {0, 0, pendingDevice});
    return s;
}

std::optional<Save> heldValue(const PrefStore& store, std::string& problem) {
    problem.clear();
    if (!store.value(keys::kReplica)) return std::nullopt;
    const auto text = textAt(store, keys::kReplica);
    if (!text) {
        problem = "it is not text";
        return std::nullopt;
    }
    return replica::parse(*text, problem);
}

namespace {

// The value of a save opened here, and the device's name for it. A save without a sound value
// (an older game's, a new one, a damaged one) holds nothing this device counted: it is read from
// its keys, and the device counts under a new name, so no copy of what it counted before ever
// goes back. What an older game wrote to the keys since is taken in. False when the device can
// have no name.
bool openValue(PrefStore& store, Kept& k) {
    std::string problem;
    std::optional<Save> held = heldValue(store, problem);
    if (!problem.empty())
        platform::Log::write("The save's merged progress cannot be read (" + problem + "); it is made again from its keys");
    if (!held) forgetDevice(store.path());
    k.me = deviceFor(store.path());
    if (k.me.empty()) return false;
    k.value = held ? std::move(*held) : fromKeys(store, k.me);
    takeInKeysWrittenElsewhere(k, store);
    return true;
}

}  // namespace

void writeKeys(PrefStore& store, const Save& s, const Device& me) {
    platform::PrefGroup group(store);
    setInt(store, keys::kCoins, coinsShown(s), keys::kCoinsDefault);
    setInt(store, keys::kLevel, std::clamp(s.highestLevel, 1, kLastLevel), keys::kLevelDefault);
    writeChoice(store, keys::kLevelCurrent, s.levelInPlay);
    const auto pending = s.pending.find(me);
    setInt(store, keys::kRewardPending, pending == s.pending.end() ? 0 : clampInt(pending->second.value.amount, Game::kCoinCeiling),
           keys::kRewardPendingDefault);
    for (const auto& [level, moves] : s.bestMoves) store.setInt(keys::indexed(keys::kBestMoves, level), moves);
    for (int level : s.inPar) store.setInt(keys::indexed(keys::kInPar, level), 1);
    for (int which = 0; which < 3; ++which)
        for (int index : ownedSet(s, which)) store.setInt(keys::indexed(kPurchasePrefixes[which], index), 1);
    writeChoice(store, keys::kStrBall, s.worn.ballSheet);
    writeChoice(store, keys::kItemSelected, s.worn.ballItem);
    writeChoice(store, keys::kIdBowl, s.worn.bowlSkin);
    writeChoice(store, keys::kBowlSelected, s.worn.bowlItem);
    writeChoice(store, keys::kIsTheme, s.worn.background);
    writeChoice(store, keys::kThemeSelected, s.worn.backgroundItem);
    writeChoice(store, keys::kIsSymbols, s.worn.symbols);

    const replica::Counters t = replica::totals(s);
    setInt(store, keys::kLevelsWon, clampInt(t.levelsWon, Statistics::kCountCeiling), 0);
    setInt(store, keys::kPerfectWins, clampInt(t.perfectWins, Statistics::kCountCeiling), 0);
    setInt(store, keys::kTotalMoves, clampInt(t.totalMoves, Statistics::kCountCeiling), 0);
    setInt(store, keys::kHintsUsed, clampInt(t.hintsUsed, Statistics::kCountCeiling), 0);
    setInt(store, keys::kMilestoneBackgrounds,
           std::min(Milestones::kSeriesLength, std::max(s.milestoneBackgrounds, replica::milestonesReached(s))), 0);
    setInt(store, keys::kDailyStreakRewarded, s.rewards.contains(replica::kStreakReward) ? 1 : 0, 0);

    // The daily record: the newest days the keys keep; the value keeps them all.
    std::map<int, daily::DayWon> newest;
    for (auto it = s.days.rbegin(); it != s.days.rend() && newest.size() < static_cast<std::size_t>(daily::kDaysKept); ++it)
        newest[it->first] = {it->second.inPar, !it->second.onItsDay};
    const replica::Streak streak = replica::streakOf(s.days);
    setInt(store, keys::kDailyWon, clampInt(replica::daysWon(s), daily::maxDays()), 0);
    setInt(store, keys::kDailyStreak, streak.length, 0);
    setInt(store, keys::kDailyBestStreak, std::min(replica::bestStreak(s), daily::maxDays()), 0);
    setText(store, keys::kDailyDays, daily::daysText(newest));
    setText(store, keys::kDailyLastWon, streak.lastDay ? platform::dateText(platform::dateOfDay(*streak.lastDay)) : "");
    store.setString(keys::kReplica, replica::serialize(s));
}

// --- Playing ---------------------------------------------------------------------------------

void keepReplica(PrefStore& store) {
    if (store.path().empty()) return;
    auto kept = std::make_shared<Kept>();
    if (!openValue(store, *kept)) {
        platform::Log::write("The save's merged progress is not kept: this device has no name");
        return;
    }
    store.setWriteHook([kept](PrefStore& s, const std::vector<PrefStore::Change>& changes) {
        // A merge wrote every key from a merged value: that value is the one kept from now on,
        // and the keys it moved are nobody's doing here.
        for (const PrefStore::Change& c : changes)
            if (c.key == keys::kReplica) {
                std::string problem;
                if (auto held = heldValue(s, problem)) kept->value = std::move(*held);
                return;
            }
        if (!apply(*kept, s, changes)) return;
        // A reward another copy paid already pays nothing here: the wallet shows what the value holds.
        const int shown = coinsShown(kept->value);
        if (intOf(s.value(keys::kCoins)).value_or(0) != shown && (shown != 0 || s.value(keys::kCoins))) {
            s.setInt(keys::kCoins, shown);
            if (Game::Instance) Game::Instance->Coins = shown;
        }
        if (const std::string bad = replica::problem(kept->value); !bad.empty()) {
            platform::Log::write("The save's merged progress is out of bounds (" + bad + "); not written");
            return;
        }
        s.setString(keys::kReplica, replica::serialize(kept->value));
    });
}

// --- Merging ---------------------------------------------------------------------------------

Device oldSaveDevice(const PrefStore& store) {
    std::vector<std::string> names = store.keys();
    std::sort(names.begin(), names.end());
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a, over every entry in key order
    auto mix = [&h](std::string_view bytes) {
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xff) * 1099511628211ull;
    };
    for (const std::string& key : names) {
        if (deviceKey(key)) continue;
        mix(key);
        const auto v = store.value(key);
        mix(std::to_string(v->index()));
        std::visit([&](const auto& x) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                mix(x);
            else
                mix(std::to_string(x));
        }, *v);
    }
    char text[24];
    std::snprintf(text, sizeof text, "old-%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool mergeSaves(PrefStore& into, const PrefStore& incoming, replica::Gained& gained, std::string& error) {
    std::string problem;
    Save theirs;
    if (auto held = heldValue(incoming, problem)) {
        theirs = std::move(*held);
    } else if (!problem.empty()) {
        error = "its merged progress cannot be read: " + problem;
        return false;
    } else {
        theirs = fromKeys(incoming, oldSaveDevice(incoming));  // its pending reward is not this device's to pay
    }
    return mergeValue(into, theirs, gained, error);
}

bool mergeValue(PrefStore& into, const Save& theirs, replica::Gained& gained, std::string& error) {
    Kept mine;
    if (!openValue(into, mine)) {
        error = "this device has no name to count its own progress by (see the log)";
        return false;
    }
    const Save merged = replica::merge(mine.value, theirs);
    if (const std::string bad = replica::problem(merged); !bad.empty()) {
        error = "the two saves together go beyond what a save holds: " + bad;
        return false;
    }
    gained = replica::gained(mine.value, merged);
    writeKeys(into, merged, mine.me);
    // The wallet holds its balance in memory: it shows the merged one now.
    if (Game::Instance) Game::Instance->Coins = coinsShown(merged);
    return true;
}

bool mergeIntoPlaying(PrefStore& store, const PrefStore& incoming, replica::Gained& gained, std::string& error) {
    // The merge's writes are not this device's play: the value kept while playing must not count them.
    store.setWriteHook(nullptr);
    const bool merged = mergeSaves(store, incoming, gained, error);
    keepReplica(store);
    if (merged && Game::Instance) Game::Instance->Coins = intOf(store.value(keys::kCoins)).value_or(keys::kCoinsDefault);
    return merged;
}

std::string gainedText(const replica::Gained& g) {
    // A form for one and a form for any other number; a language with more forms words both so
    // that they read well with any number ("уровни: +3").
    std::string s;
    auto part = [&s](std::int64_t n, const char* one, const char* many) {
        if (n == 0) return;
        if (!s.empty()) s += ", ";
        s += platform::tr(n == 1 || n == -1 ? one : many, {(n > 0 ? "+" : "") + std::to_string(n)});
    };
    part(g.levels, platform::english("{} level"), platform::english("{} levels"));
    part(g.coins, platform::english("{} coin"), platform::english("{} coins"));
    part(g.items, platform::english("{} skin"), platform::english("{} skins"));
    part(g.days, platform::english("{} day"), platform::english("{} days"));
    return s.empty() ? platform::tr("nothing new") : s;
}

}  // namespace bowlful
