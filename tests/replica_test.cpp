// The replicated save: the merge laws over thousands of seeded random saves, what two devices
// that played apart hold once merged (checked against a ledger the test keeps itself), the
// streak against the daily record's own rule, and the text form with the texts it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "core/ReplicatedSave.h"
#include "platform/calendar.h"
#include "profile/Daily.h"

namespace bowlful::replica {
namespace {

// Three tests run this many rounds, each from its own fixed seed, so a failing case comes back on
// the next run. Adding, removing or reordering a draw in the generators changes every later case
// from that seed, and another standard library may turn the same seed into other cases.
constexpr int kCases = 3000;
// anyDevice picks index 0 to 2, so a fourth name here needs a wider range there.
const Device kDevices[] = {"phone", "laptop", "tablet"};
// Days are counted from 1970-01-01; ADayWonOnTwoCopiesPaysOnce pins the date through the name
// dailyReward gives this day.
constexpr int kFirstDay = 20'822;  // 2027-01-04

// Both ends are included: pick(rng, 0, 2) can return 0, 1 or 2.
int pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }
const Device& anyDevice(std::mt19937& rng) { return kDevices[pick(rng, 0, 2)]; }

// Small ranges, so that two saves often hold the same keys, days, stamps and even the same
// stamp with different values.
Stamp anyStamp(std::mt19937& rng) {
    // Only 4 * 3 * 3 = 36 different stamps can come out. When two saves hold the same stamp with
    // different values, merge must settle the tie alike in either order, or the commutative count
    // rises above 0.
    return {pick(rng, 0, 3), static_cast<std::uint32_t>(pick(rng, 0, 2)), anyDevice(rng)};
}

// Draws a stamp and then a value into a choice about seven times in ten, and otherwise leaves it
// unmade, so merges also meet a choice that only one side has. The value comes as a callable so
// that nothing is drawn for it when the choice is skipped.
template <class T, class Make>
void maybeChoose(std::mt19937& rng, Latest<T>& r, Make value) {
    if (chance(rng, 0.7)) r = {anyStamp(rng), value()};
}

// Draws each part of a save on its own, with no regard for whether play could lead there: the
// merge laws have to hold for such saves too. The ranges must still stay within what problem()
// accepts, because the text test asserts that merged random saves have no problem.
Save randomSave(std::mt19937& rng) {
    Save s;
    for (const Device& d : kDevices) {
        if (chance(rng, 0.6)) s.wallets[d] = {pick(rng, 0, 100), pick(rng, 0, 100)};
        if (chance(rng, 0.6)) s.statistics[d] = {pick(rng, 0, 9), pick(rng, 0, 9), pick(rng, 0, 99), pick(rng, 0, 9)};
        // The stamp carries the same device as the key, and the reward names come from the same
        // four days as the rewards below, so a reward can be pending in one save and paid in
        // another.
        if (chance(rng, 0.4)) s.pending[d] = {{pick(rng, 0, 3), static_cast<std::uint32_t>(pick(rng, 0, 2)), d},
                                              {pick(rng, 0, 3), chance(rng, 0.5) ? dailyReward(kFirstDay + pick(rng, 0, 3)) : ""}};
    }
    for (int i = 0; i < 6; ++i) {
        if (!chance(rng, 0.4)) continue;
        // Indexes 0 to 3 give four daily rewards, 4 the milestone and 5 the streak.
        const std::string id = i < 4 ? dailyReward(kFirstDay + i) : i == 4 ? milestoneReward(100) : kStreakReward;
        // The first form, with true and no amount, is the one used further down for a reward whose
        // coins already sit in a device's count. The same reward can thus be in one save with an
        // amount and in the other without, and merge has to order the two.
        s.rewards[id] = chance(rng, 0.2) ? Reward{true, 0} : Reward{false, pick(rng, 0, 3) * 10};
    }
    for (int i = 0; i < 8; ++i) {
        if (chance(rng, 0.3)) s.balls.insert(i);
        if (chance(rng, 0.3)) s.bowls.insert(i);
        if (chance(rng, 0.3)) s.backgrounds.insert(i);
        // Levels start at 1, as the refusal of "highest 0" below shows, while catalogue indexes
        // start at 0; hence i + 1 for levels only.
        if (chance(rng, 0.3)) s.bestMoves[i + 1] = pick(rng, 5, 9);
        if (chance(rng, 0.3)) s.inPar.insert(i + 1);
    }
    s.milestoneBackgrounds = pick(rng, 0, 3);
    s.highestLevel = pick(rng, 1, 10);
    // Half the days are missing, which leaves short runs and gaps that differ from save to save.
    for (int day = kFirstDay; day < kFirstDay + 20; ++day)
        if (chance(rng, 0.5)) s.days[day] = {chance(rng, 0.8), chance(rng, 0.4)};
    s.older = {pick(rng, 0, 3), pick(rng, 0, 3)};
    auto name = [&] { return std::string(1, static_cast<char>('A' + pick(rng, 0, 2))); };
    auto index = [&] { return pick(rng, 0, 3); };
    maybeChoose(rng, s.worn.ballSheet, name);
    maybeChoose(rng, s.worn.ballItem, index);
    maybeChoose(rng, s.worn.bowlSkin, index);
    maybeChoose(rng, s.worn.bowlItem, index);
    maybeChoose(rng, s.worn.background, name);
    maybeChoose(rng, s.worn.backgroundItem, index);
    maybeChoose(rng, s.worn.symbols, [&] { return chance(rng, 0.5); });
    maybeChoose(rng, s.levelInPlay, [&] { return pick(rng, 1, 10); });
    return s;
}

// Devices may exchange copies in any order and more than once, so the result must not depend on
// order, grouping or repetition. Each comparison adds 1 when the two saves differ; counting
// instead of failing inside the loop gives one figure per law rather than thousands of messages.
TEST(ReplicatedSave, MergeIsCommutativeAssociativeAndIdempotent) {
    std::mt19937 rng(20270104);
    int commutative = 0, associative = 0, idempotent = 0, absorbs = 0;
    for (int i = 0; i < kCases; ++i) {
        const Save a = randomSave(rng), b = randomSave(rng), c = randomSave(rng);
        const Save ab = merge(a, b);
        commutative += ab != merge(b, a);
        associative += merge(ab, c) != merge(a, merge(b, c));
        idempotent += merge(a, a) != a;
        absorbs += merge(ab, b) != ab;  // merging a copy in again changes nothing
    }
    std::printf("%d cases: %d not commutative, %d not associative, %d not idempotent, %d changed by a second merge\n",
                kCases, commutative, associative, idempotent, absorbs);
    EXPECT_EQ(commutative, 0);
    EXPECT_EQ(associative, 0);
    EXPECT_EQ(idempotent, 0);
    EXPECT_EQ(absorbs, 0);
}

// What a copy did, as the test counts it, apart from the value.
struct Ledger {
    std::int64_t earned = 0, spent = 0, wins = 0, totalMoves = 0;
    std::map<std::string, std::int64_t> once;  // once-only reward -> the most one copy paid
    std::set<int> balls, daysOnItsDay, daysWon;
    std::map<int, int> best;

    // Joins what another copy did to this ledger. Counts add up, because each ledger covers
    // different turns, but a once-only reward keeps the larger amount: 40 on the phone and 60 on
    // the laptop for one day make 60, not 100. The two ledgers must not cover the same turns, or
    // their counts double.
    void add(const Ledger& o) {
        earned += o.earned, spent += o.spent, wins += o.wins, totalMoves += o.totalMoves;
        for (const auto& [id, amount] : o.once) once[id] = std::max(once[id], amount);
        balls.insert(o.balls.begin(), o.balls.end());
        daysOnItsDay.insert(o.daysOnItsDay.begin(), o.daysOnItsDay.end());
        daysWon.insert(o.daysWon.begin(), o.daysWon.end());
        // The contains check is needed because best[level] would create a 0 for a new level, and
        // no number of moves could beat that.
        for (const auto& [level, moves] : o.best) best[level] = best.contains(level) ? std::min(best[level], moves) : moves;
    }
    // Can go below zero, when two copies each spent the coins they had in common.
    std::int64_t coins() const {
        std::int64_t sum = earned - spent;
        for (const auto& [id, amount] : once) sum += amount;
        return sum;
    }
};

// A device plays a while: levels with rewards and bests, purchases, daily puzzles (the last
// few days overlap between devices).
void play(std::mt19937& rng, Save& s, const Device& d, Ledger& l) {
    // The turn number counts down and also serves as the clock below, so within one call the time
    // handed to setPending and payPending falls from turn to turn. Pays must go through
    // regardless.
    for (int turn = pick(rng, 0, 30); turn > 0; --turn) {
        switch (pick(rng, 0, 3)) {
        case 0: {
            const int reward = pick(rng, 1, 50), level = pick(rng, 1, 8), moves = pick(rng, 5, 30);
            earn(s, d, reward), l.earned += reward;
            Counters& c = s.statistics[d];
            ++c.levelsWon, c.totalMoves += moves, ++l.wins, l.totalMoves += moves;
            // try_emplace leaves an existing best alone, so the min on the next line compares with
            // the old value; for a new level it compares moves with itself.
            auto [it, added] = s.bestMoves.try_emplace(level, moves);
            it->second = std::min(it->second, moves);
            l.best[level] = l.best.contains(level) ? std::min(l.best[level], moves) : moves;
            break;
        }
        case 1: {
            const int item = pick(rng, 0, 7), price = pick(rng, 10, 120);
            // The ledger follows only when spend agrees. Buying a ball already owned costs coins
            // again on both sides and leaves both sets as they were.
            if (spend(s, d, price)) s.balls.insert(item), l.spent += price, l.balls.insert(item);
            break;
        }
        default: {
            // Two devices can draw different amounts for the same day, which is what puts the
            // larger-amount rule of the ledger to the test.
            const int day = kFirstDay + pick(rng, 0, 40), amount = pick(rng, 1, 3) * 20;
            const bool onItsDay = chance(rng, 0.85);
            DayWon& how = s.days[day];
            // Once a day was won on its day, a later win of it that came late must not take that
            // away.
            how.onItsDay = how.onItsDay || onItsDay;
            if (onItsDay) l.daysOnItsDay.insert(day);
            l.daysWon.insert(day);
            // The day's reward waits on the completion card, then pays by its name.
            setPending(s, d, {amount, dailyReward(day)}, 1000 + turn);
            // Pays 0 when this copy already had the day's reward, perhaps from the shared base,
            // and the ledger then keeps its earlier amount. Otherwise it books the amount offered,
            // not the amount paid, so a wrong payout shows up as a difference in the balance.
            const std::int64_t paid = payPending(s, d, 1000 + turn);
            if (paid > 0) l.once[dailyReward(day)] = std::max(l.once[dailyReward(day)], std::int64_t{amount});
            break;
        }
        }
    }
}

// The streak as of its last day, counted plainly: the newest day won on its own day, and how
// many days before it in a row were too.
int referenceStreak(const std::set<int>& onItsDay) {
    // An empty set has no last element to read.
    if (onItsDay.empty()) return 0;
    const int last = *onItsDay.rbegin();
    int n = 0;
    while (onItsDay.contains(last - n)) ++n;
    return n;
}

// Counts each run once, from its first day: in {1, 2, 3, 7, 8} only 1 and 7 have no day before
// them, giving runs of 3 and 2, so the best is 3.
int referenceBest(const std::set<int>& onItsDay) {
    int best = 0;
    for (int first : onItsDay) {
        if (onItsDay.contains(first - 1)) continue;
        int n = 0;
        while (onItsDay.contains(first + n)) ++n;
        best = std::max(best, n);
    }
    return best;
}

TEST(ReplicatedSave, TwoDevicesThatPlayedApartMergeIntoEverythingEachDid) {
    std::mt19937 rng(532);
    int failures = 0;
    for (int i = 0; i < kCases; ++i) {
        Ledger before, phoneDid, laptopDid;
        Save base;
        // Both copies start from this shared history, so merging must count it once. Each then
        // plays under its own device name, because wallets and statistics are kept per device.
        play(rng, base, "tablet", before);
        Save phone = base, laptop = base;
        play(rng, phone, "phone", phoneDid);
        play(rng, laptop, "laptop", laptopDid);
        const Save m = merge(phone, laptop);

        // The shared history goes in once, although both copies contain it.
        Ledger all = before;
        all.add(phoneDid), all.add(laptopDid);
        std::set<int> days;
        for (const auto& [day, how] : m.days) days.insert(day);
        // The value's answers are held against the ledger's. Late wins count among the days won
        // but not in the streaks, so the two are checked against different sets.
        const bool ok = balance(m) == all.coins() && spendable(m) == std::max<std::int64_t>(0, all.coins()) &&
                        totals(m).levelsWon == all.wins && totals(m).totalMoves == all.totalMoves &&
                        m.balls == all.balls && m.bestMoves == all.best && days == all.daysWon &&
                        daysWon(m) == static_cast<std::int64_t>(all.daysWon.size()) &&
                        streakOf(m.days).length == referenceStreak(all.daysOnItsDay) &&
                        bestStreak(m) == referenceBest(all.daysOnItsDay);
        // Only the first three failures are written out; the rest are still counted, since
        // failures++ runs for each case that is not ok.
        if (!ok && failures++ < 3)
            ADD_FAILURE() << "case " << i << ": coins " << balance(m) << " (ledger " << all.coins() << "), days "
                          << m.days.size() << " (" << all.daysWon.size() << "), streak " << streakOf(m.days).length
                          << " (" << referenceStreak(all.daysOnItsDay) << ")";
    }
    std::printf("%d merges of two devices: %d not what the devices did\n", kCases, failures);
    EXPECT_EQ(failures, 0);
}

TEST(ReplicatedSave, ADayWonOnTwoCopiesPaysOnce) {
    const std::string day = dailyReward(kFirstDay);
    EXPECT_EQ(day, "daily:2027-01-04");
    Save phone, laptop;
    earn(phone, "phone", 10);
    // The pairs hold pointers because the list copies its elements; with Save values the loop
    // would change copies only.
    for (auto [s, d] : {std::pair<Save*, Device>{&phone, "phone"}, std::pair<Save*, Device>{&laptop, "laptop"}}) {
        s->days[kFirstDay] = {true, false};
        setPending(*s, d, {60, day}, 5);
        // Paid while the device's clock had gone back: paid all the same, and only once.
        EXPECT_EQ(payPending(*s, d, 3), 60);
        EXPECT_EQ(payPending(*s, d, 4), 0) << "paid, the reward is no longer pending";
    }
    // The phone's 10 plus the day's 60, counted once though both devices were paid it.
    EXPECT_EQ(balance(merge(phone, laptop)), 70);
    // A level's reward pays every win, once per win, the clock gone back or not.
    setPending(phone, "phone", {25, ""}, 9);
    EXPECT_EQ(payPending(phone, "phone", 2), 25);
    EXPECT_EQ(payPending(phone, "phone", 3), 0);
    EXPECT_EQ(balance(merge(phone, laptop)), 95);
    laptop.balls.insert(4);
    EXPECT_EQ(gained(phone, merge(phone, laptop)), (Gained{0, 0, 1, 0})) << "the laptop's day brings nothing in";
    // The laptop alone holds the 60 of the day. Merged it holds 95, so the phone brings 35: its 10
    // earned and the 25 of the level.
    EXPECT_EQ(gained(laptop, merge(laptop, phone)), (Gained{0, 35, 0, 0}));

    // The same day paid in an older save's history: its coins are in the old device's count.
    Save old;
    earn(old, "old", 60);
    old.rewards[day] = {true, 0};
    // 60 and not 120: the old save marks the day as already counted, so the laptop's amount for it
    // must not be added to the old device's 60.
    EXPECT_EQ(balance(merge(old, laptop)), 60);
    // Once merged, the day pays nothing more on the device that knew it late.
    Save both = merge(old, laptop);
    EXPECT_FALSE(payOnce(both, day, 60));
}

TEST(ReplicatedSave, CoinsSpentOnTwoDevicesMergeBelowZeroAndTheWalletWaits) {
    Save base;
    // Earned before the copies part, so both carry the same 100 and the merge must not make 200 of
    // it.
    earn(base, "phone", 100);
    Save phone = base, laptop = base;
    ASSERT_TRUE(spend(phone, "phone", 80));
    ASSERT_TRUE(spend(laptop, "laptop", 90));
    phone.balls.insert(2), laptop.bowls.insert(1);
    Save m = merge(phone, laptop);
    // 100 - 80 - 90 = -70. Each purchase was covered on its own copy, and the merge keeps both.
    EXPECT_EQ(balance(m), -70);
    EXPECT_EQ(spendable(m), 0);
    EXPECT_FALSE(spend(m, "phone", 1));
    EXPECT_EQ(m.balls, std::set<int>{2}) << "nothing bought is taken away";
    EXPECT_EQ(m.bowls, std::set<int>{1});
    // New earnings fill the debt first: -70 + 75 = 5, so 5 can be spent and then not 1 more.
    earn(m, "laptop", 75);
    EXPECT_EQ(spendable(m), 5);
    EXPECT_TRUE(spend(m, "laptop", 5));
    EXPECT_FALSE(spend(m, "laptop", 1));
}

TEST(ReplicatedSave, TheLatestChoiceWinsWhateverTheClocks) {
    Save phone, laptop;
    phone.worn.ballSheet.choose("C", nextStamp(phone, "phone", 5'000));
    // The laptop's clock is behind, but it chose after it saw the phone's choice.
    laptop = merge(laptop, phone);
    // The merge before this is what lets nextStamp see the phone's stamp in the save it is given.
    // The new stamp has to outrank the one made at 5'000 although this clock reads 1'000.
    laptop.worn.ballSheet.choose("D", nextStamp(laptop, "laptop", 1'000));
    laptop.worn.bowlSkin.choose(4, nextStamp(laptop, "laptop", 1'001));
    phone.worn.background.choose("Back2", nextStamp(phone, "phone", 5'002));
    const Save m = merge(phone, laptop);
    EXPECT_EQ(m.worn.ballSheet.value, "D");
    EXPECT_EQ(m.worn.bowlSkin.value, 4);
    EXPECT_EQ(m.worn.background.value, "Back2") << "a choice of one thing leaves the others' choices";
    // Neither device chose this, and merging must not turn a default into a choice.
    EXPECT_FALSE(m.worn.backgroundItem.chosen());
}

// The streak, the best and the days won agree with the daily record's own rule when the
// record and the value see the same wins, day after day, some of yesterday's won late.
TEST(ReplicatedSave, TheStreakFollowsTheDailyRecordsRule) {
    std::mt19937 rng(7);
    int disagreements = 0;
    for (int i = 0; i < 300; ++i) {
        daily::Record record;
        std::map<int, DayWon> days;
        // The chance of a win runs from 0.3 to 0.84 over ten runs, so that both broken and long
        // streaks come up.
        const double often = 0.3 + 0.6 * (i % 10) / 10.0;
        for (int today = kFirstDay; today < kFirstDay + 200; ++today) {
            // Yesterday's late win comes before today's, and only if yesterday has no win yet, so
            // the assignment below cannot overwrite one made on its day.
            if (chance(rng, 0.3) && !days.contains(today - 1)) {
                const bool inPar = chance(rng, 0.5);
                daily::recordWin(record, platform::dateOfDay(today - 1), platform::dateOfDay(today), inPar);
                days[today - 1] = {false, inPar};
            }
            if (chance(rng, often)) {
                const bool inPar = chance(rng, 0.5);
                daily::recordWin(record, platform::dateOfDay(today), platform::dateOfDay(today), inPar);
                DayWon& how = days[today];
                how = {true, how.inPar || inPar};
            }
            Save s;
            s.days = days;
            const Streak streak = streakOf(days);
            // Compared after each day, with a win or without. Asking for the current streak one
            // and two days ahead also checks that both rules let a streak lapse at the same time.
            const bool same = streak.length == record.streak && streak.lastDay == record.lastStreakDay &&
                              bestStreak(s) == record.best && daysWon(s) == record.won &&
                              currentStreak(days, today + 1) == daily::currentStreak(record, platform::dateOfDay(today + 1)) &&
                              currentStreak(days, today + 2) == daily::currentStreak(record, platform::dateOfDay(today + 2));
            if (!same && disagreements++ < 3)
                ADD_FAILURE() << "run " << i << ", day " << today << ": streak " << streak.length << " / " << record.streak
                              << ", best " << bestStreak(s) << " / " << record.best;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

// --- text form -----------------------------------------------------------------------------

TEST(ReplicatedSaveText, EverySaveReadsBackAsItWas) {
    std::mt19937 rng(11);
    int different = 0;
    for (int i = 0; i < kCases; ++i) {
        // Merged saves are used so that what merge produces is itself shown to be writable.
        const Save s = merge(randomSave(rng), randomSave(rng));
        ASSERT_EQ(problem(s), "");
        std::string error;
        const std::optional<Save> back = parse(serialize(s), error);
        // back must be tested first: reading an empty optional is undefined.
        if (!back || *back != s) {
            if (different++ < 3) ADD_FAILURE() << error << "\n" << serialize(s);
        }
    }
    EXPECT_EQ(different, 0);
    std::string error;
    EXPECT_EQ(parse(serialize(Save{}), error), Save{}) << error;
}

TEST(ReplicatedSaveText, RefusesWhatThisGameDoesNotWrite) {
    // A correct first line, so that the cases built on it are refused for what follows it.
    const std::string head = "bowlful-replica 1\n";
    std::string manyDevices = head;
    // The <= writes one device more than the limit, d0 to d256 for 256, and the "end" after it
    // leaves the number of devices as the only fault.
    for (int i = 0; i <= static_cast<int>(kMaxDevices); ++i) manyDevices += "wallet d" + std::to_string(i) + " 1 0\n";
    manyDevices += "end\n";
    struct Case {
        std::string text;
        std::string says;  // a piece of the error
    };
    // Each text has one thing wrong, and several sit just past an edge: 4294967296 is 2^32, one
    // more than the 32-bit counter of a stamp holds, and day 2932897 is 10000-01-01, the first
    // with a five-digit year. A new kind of line in the text form deserves its own rows here.
    const Case cases[] = {
        {"", "empty"},
        {"bowlful-replica 2\nend\n", "not a save of this game's"},
        {head, "cut short"},
        {head + "highest 3\n", "cut short"},
        {head + "end", "no end of line"},
        {head + "end\nhighest 3\n", "after \"end\""},
        {head + "highest 3\r\nend\n", "no level"},
        {head + "highest 03\nend\n", "no level"},
        {head + "highest 0\nend\n", "no level"},
        {head + "highest -4\nend\n", "no level"},
        {head + "highest 99999999999999999999\nend\n", "no level"},
        {head + "highest 3\nhighest 4\nend\n", "twice"},
        {head + "highest  3\nend\n", "takes 1 values"},
        {head + "highest 3 \nend\n", "takes 1 values"},
        {head + "wallet ph/one 1 0\nend\n", "no device's name"},
        {head + "wallet phone 1000000000000001 0\nend\n", "no count"},
        {head + "wallet phone 1 0\nwallet phone 2 0\nend\n", "twice"},
        {head + "reward daily:2027-01-04 1000000001\nend\n", "no count"},
        {head + "reward Daily!;drop 5\nend\n", "names no reward"},
        {head + "day 20822\nday 20822*\nend\n", "twice"},
        {head + "day 20822*+\nend\n", "no day won"},
        {head + "day 2932897\nend\n", "no day won"},
        {head + "ball 10000\nend\n", "no catalogue index"},
        {head + "worn hat 1 0 phone A\nend\n", "nothing worn"},
        {head + "worn symbols 1 0 phone 2\nend\n", "0 or 1"},
        {head + "worn ballSheet 1 0 phone A;B\nend\n", "no name of a skin"},
        {head + "worn ballSheet 1 4294967296 phone A\nend\n", "counter"},
        {head + "pending phone 1 0 60 daily:2027-01-04 extra\nend\n", "takes a device"},
        {head + "coins 5\nend\n", "nothing a save holds"},
        {head + std::string(600, 'x') + "\nend\n", "longer than"},
        {std::string(kMaxTextBytes + 1, '\n'), "more than"},
        {manyDevices, "more than 256 devices"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the one before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.text.substr(0, 80);
        // Being refused is not enough: the message must name the expected reason, or a case could
        // pass because of some other fault. The text is cut to 80 characters since one case is
        // longer than kMaxTextBytes.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text.substr(0, 80) << " said: " << error;
    }
}

}  // namespace
}  // namespace bowlful::replica
