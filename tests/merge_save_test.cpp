// Two copies of a player's save merged: through the game executable as a player runs it
// (--merge-save), on saves made by playing, and from a save of the release before the merged
// progress existed (tests/fixtures/old-save.sqlite3: two levels won, two bonus ads, a bowl drawn
// and the dailies of 2026-12-23 and 2026-12-24, played by that release's runner).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "core/ReplicatedSave.h"
#include "kill_loop.h"
#include "platform/prefs.h"
#include "platform/save_file.h"
#include "profile/Replica.h"
#include "profile/SaveKeys.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, platform::PrefStore::Value>;

const std::string kOldSave = std::string(BOWLFUL_FIXTURES) + "/old-save.sqlite3";

struct Outcome {
    int code;
    std::string out, err;
};

std::string slurp(const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome game(const TempDir& dir, const std::string& args, const std::string& script = {}) {
    static int n = 0;
    const std::string stem = dir.file("run" + std::to_string(++n));
    std::ofstream(stem + ".txt") << script;
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BOWLFUL_EXE) + " " + args +
                            " < " + stem + ".txt > " + stem + ".out 2> " + stem + ".err";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(stem + ".out"), slurp(stem + ".err")};
}

Entries entriesOf(const std::string& path) {
    std::string error;
    const auto store = platform::PrefStore::open(path, error);
    EXPECT_TRUE(store) << error;
    Entries all;
    if (store)
        for (const std::string& key : store->keys()) all.emplace(key, *store->value(key));
    return all;
}

Entries without(Entries e, const std::string& key) {
    e.erase(key);
    return e;
}

std::string show(const Entries& e) {
    std::string s;
    for (const auto& [key, v] : e) {
        s += key + "=";
        std::visit([&s](const auto& x) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                s += "\"" + x + "\"";
            else
                s += std::to_string(x);
        }, v);
        s += " ";
    }
    return s;
}

int intAt(const Entries& e, const std::string& key) {
    const auto it = e.find(key);
    return it == e.end() ? -1 : std::get<int>(it->second);
}

std::string textAt(const Entries& e, const std::string& key) {
    const auto it = e.find(key);
    return it == e.end() ? "(none)" : std::get<std::string>(it->second);
}

bowlful::replica::Save valueOf(const Entries& e) {
    std::string error;
    auto parsed = bowlful::replica::parse(textAt(e, "replica"), error);
    EXPECT_TRUE(parsed) << error;
    return parsed.value_or(bowlful::replica::Save{});
}

// Keys of what a player owns and has done: what a merge decides.
Entries progressOf(const Entries& e) {
    Entries p;
    for (const auto& [key, v] : e) {
        const bool progress = key == "Coins" || key == "level" || key.starts_with("best") || key.starts_with("inPar") ||
                              key.find("IsPurchased") != std::string::npos ||
                              // a day's solve stays on the device that won it: not progress
                              (key.starts_with("daily") && !key.starts_with("dailySolve")) ||
                              key == "levelsWon" || key == "perfectWins" || key == "totalMoves";
        if (progress) p.emplace(key, v);
    }
    return p;
}

const std::string kNext = "click Canvas/PanelLevelCompleted/Card/NextButton\nframes 2\n";
std::string daily(const char* day) { return std::string("today ") + day + "\ndaily\nplay-solution\n" + kNext; }

// Each copy starts from the old save, on another computer.
struct TwoCopies : ::testing::Test {
    TempDir dir{"merge"};
    std::string a = dir.file("a/prefs.sqlite3"), b = dir.file("b/prefs.sqlite3");

    void SetUp() override {
        for (const std::string& p : {a, b}) {
            fs::create_directories(fs::path(p).parent_path());
            fs::copy_file(kOldSave, p);
        }
        // A: level 3 (35 coins) and the daily of 2026-12-25 (35). B: the same daily, the next
        // day's (35), and a bowl drawn with everything it has (300).
        const Outcome played = game(dir, "--script - --prefs " + a, "today 2026-12-25\nplay-solution\n" + kNext +
                                                                            daily("2026-12-25") + "expect prefs.Coins 300\n");
        ASSERT_EQ(played.code, 0) << played.err;
        const std::string shop = "Canvas/PanelShop/Card/Panel2/ShopBowl/";
        const Outcome other = game(dir, "--script - --prefs " + b,
                                      daily("2026-12-25") + daily("2026-12-26") +
                                          "expect prefs.Coins 300\nclick Canvas/TopBar/Shop\nframes 1\n"
                                          "click Canvas/PanelShop/Card/Tab2\nframes 1\nclick " + shop +
                                          "Draw\nframes 2\nclick " + shop + "DrawPanel/Card/Claim\nframes 1\n"
                                          "expect prefs.Coins 0\n");
        ASSERT_EQ(other.code, 0) << other.err;
    }

    std::string copyOf(const std::string& p, const std::string& name) {
        const std::string to = dir.file(name);
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(p, to);
        if (fs::exists(p + ".device-id")) fs::copy_file(p + ".device-id", to + ".device-id");
        return to;
    }
};

}  // namespace

// A save of the release before: opened and played on, every key it had reads as before, and
// the progress it held is the history of one device.
TEST(OldSave, OpensWithEveryKeyAsBeforeAndItsProgressKept) {
    TempDir dir("old");
    const std::string save = dir.file("prefs.sqlite3");
    fs::copy_file(kOldSave, save);
    const Entries before = entriesOf(kOldSave);
    ASSERT_EQ(intAt(before, "Coins"), 230);
    ASSERT_EQ(before.count("replica"), 0u);

    // Opened, looked at, closed: nothing written.
    Outcome r = game(dir, "--script - --prefs " + save, "frames 2\nexpect prefs.Coins 230\nexpect prefs.dailyStreak 2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(show(entriesOf(save)), show(before));

    // A change of a setting is no progress: still nothing of the value.
    r = game(dir, "--script - --prefs " + save, "set IsSound int 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(show(without(entriesOf(save), "IsSound")), show(before));

    // Played on: what the game changed changed, every other key as it was, the value beside.
    r = game(dir, "--script - --prefs " + save,
                "today 2026-12-25\nplay-solution\n" + kNext + "expect prefs.Coins 265\nexpect prefs.level 4\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const Entries after = entriesOf(save);
    for (const auto& [key, v] : before) {
        if (key == "Coins" || key == "level" || key == "levelCurrent" || key == "levelsWon" || key == "perfectWins" ||
            key == "totalMoves" || key == "score")
            continue;
        EXPECT_EQ(after.count(key) ? show({{key, after.at(key)}}) : "missing", show({{key, v}}));
    }
    const bowlful::replica::Save value = valueOf(after);
    EXPECT_EQ(bowlful::replica::spendable(value), 265);
    EXPECT_EQ(value.highestLevel, 4);
    EXPECT_EQ(value.bowls, (std::set<int>{2}));
    EXPECT_EQ(bowlful::replica::daysWon(value), 2);
    EXPECT_EQ(bowlful::replica::totals(value).levelsWon, 3);
    // The days it won paid before rewards were kept by name: another copy's win of them pays nothing.
    EXPECT_TRUE(value.rewards.at("daily:2026-12-24").inHistory);
}

// Merged either way, the two copies agree, and hold what the rules say: each copy's coins
// earned and spent, the day both won paid once, the union of what they own, the highest level,
// the best moves, every day won.
TEST_F(TwoCopies, MergedEitherWayGiveWhatTheRulesPredict) {
    const std::string a2 = copyOf(a, "a2/prefs.sqlite3"), b2 = copyOf(b, "b2/prefs.sqlite3");
    const Outcome ab = game(dir, "--merge-save " + b + " --prefs " + a);
    ASSERT_EQ(ab.code, 0) << ab.err;
    EXPECT_NE(ab.out.find(": -265 coins, +1 skin, +1 day\n"), std::string::npos) << ab.out;
    const Outcome ba = game(dir, "--merge-save " + a2 + " --prefs " + b2);
    ASSERT_EQ(ba.code, 0) << ba.err;
    EXPECT_NE(ba.out.find(": +1 level, +35 coins\n"), std::string::npos) << ba.out;

    const Entries merged = entriesOf(a);
    EXPECT_EQ(show(progressOf(merged)), show(progressOf(entriesOf(b2))));
    // 230 of the old save, A's level 35, 2026-12-25 once (35), 2026-12-26 (35), B's draw (300).
    EXPECT_EQ(intAt(merged, "Coins"), 230 + 35 + 35 + 35 - 300);
    EXPECT_EQ(intAt(merged, "level"), 4);
    EXPECT_EQ(intAt(merged, "best3"), intAt(entriesOf(a2), "best3"));
    int bowlsOwned = 0;
    for (const auto& [key, v] : merged) bowlsOwned += key.starts_with("bowlIsPurchased");
    EXPECT_EQ(bowlsOwned, 2);  // the old save's and B's draw
    EXPECT_EQ(textAt(merged, "dailyDays"), "2026-12-23* 2026-12-24* 2026-12-25* 2026-12-26*");
    EXPECT_EQ(intAt(merged, "dailyWon"), 4);
    EXPECT_EQ(intAt(merged, "dailyStreak"), 4);
    EXPECT_EQ(textAt(merged, "dailyLastWon"), "2026-12-26");
    EXPECT_EQ(intAt(merged, "levelsWon"), 2 + 1 + 0);  // the old save's two, A's one (dailies count none)
    EXPECT_EQ(bowlful::replica::problem(valueOf(merged)), "");
    // The merged save plays on: the next day's puzzle extends the streak, and pays.
    const Outcome on = game(dir, "--script - --prefs " + a,
                               daily("2026-12-27") + "expect prefs.dailyStreak 5\nexpect prefs.Coins 70\n");
    EXPECT_EQ(on.code, 0) << on.err;
}

// The same file merged twice, a save merged with a copy of itself, and an old save's file merged
// twice (its history goes by what it holds): nothing changes the second time.
TEST_F(TwoCopies, MergingTwiceOrWithItselfChangesNothing) {
    ASSERT_EQ(game(dir, "--merge-save " + b + " --prefs " + a).code, 0);
    const Entries once = entriesOf(a);
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {{"the same file again", b}, {"a copy of itself", copyOf(a, "self/prefs.sqlite3")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome again = game(dir, "--merge-save " + c.file + " --prefs " + a);
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_NE(again.out.find(": nothing new\n"), std::string::npos) << again.out;
        EXPECT_EQ(show(entriesOf(a)), show(once));
    }

    // An old save merged into a fresh one, twice: counted once.
    const std::string fresh = dir.file("fresh/prefs.sqlite3");
    ASSERT_EQ(game(dir, "--script - --prefs " + fresh, "set Coins int 10\n").code, 0);
    const Outcome first = game(dir, "--merge-save " + kOldSave + " --prefs " + fresh);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find(": +2 levels, +230 coins, +1 skin, +2 days\n"), std::string::npos) << first.out;
    const Entries oldOnce = entriesOf(fresh);
    const Outcome second = game(dir, "--merge-save " + kOldSave + " --prefs " + fresh);
    EXPECT_NE(second.out.find(": nothing new\n"), std::string::npos) << second.out;
    EXPECT_EQ(show(entriesOf(fresh)), show(oldOnce));
    EXPECT_EQ(intAt(oldOnce, "Coins"), 240);
}

// A file that is no save, or one whose merged progress is damaged, is refused with the save as
// it was; --import-save still replaces, and the device then counts under a new name.
TEST_F(TwoCopies, RefusedFilesLeaveTheSaveAndAnImportStillReplaces) {
    const Entries before = entriesOf(a);
    const std::string junk = dir.file("junk.sqlite3");
    std::ofstream(junk) << "not a save";
    const std::string damaged = copyOf(b, "damaged/prefs.sqlite3");
    {
        std::string error;
        auto store = platform::PrefStore::open(damaged, error);
        ASSERT_TRUE(store) << error;
        store->setString("replica", "bowlful-replica 1\nwallet x -5 0\nend\n");
    }
    for (const std::string& file : {junk, damaged, a}) {
        SCOPED_TRACE(file);
        const Outcome r = game(dir, "--merge-save " + file + " --prefs " + a);
        EXPECT_EQ(r.code, 3) << r.out;
        EXPECT_NE(r.err.find("bowlful: the save was left as it was"), std::string::npos) << r.err;
        EXPECT_EQ(show(entriesOf(a)), show(before));
    }

    const std::string idFile = a + ".device-id";
    const std::string device = slurp(idFile);
    ASSERT_FALSE(device.empty());
    ASSERT_EQ(game(dir, "--import-save " + b + " --prefs " + a).code, 0);
    EXPECT_EQ(show(without(entriesOf(a), "replica")), show(without(entriesOf(b), "replica")));
    ASSERT_EQ(game(dir, "--script - --prefs " + a, "set Coins int 5\n").code, 0);
    EXPECT_NE(slurp(idFile), device) << "an imported save counts under a new name";
}

// A merge killed at each write leaves the save whole: as it was, or merged. A merge writes the
// checked copy, the backup and the save: far more than one action of play.
constexpr int kMergeWrites = 400;
TEST_F(TwoCopies, AMergeKilledAtEveryWriteLeavesEitherSaveWhole) {
    const Entries mine = entriesOf(a);
    const std::string merged = copyOf(a, "merged/prefs.sqlite3");
    ASSERT_EQ(game(dir, "--merge-save " + b + " --prefs " + merged).code, 0);
    const Entries whole = entriesOf(merged);
    const std::string path = dir.file("killed/prefs.sqlite3");
    fs::create_directories(fs::path(path).parent_path());
    const std::string device = slurp(a + ".device-id");
    auto merge = [&](platform::PrefStore& into, const platform::PrefStore& incoming, std::string& error) {
        bowlful::replica::Gained gained;
        return bowlful::mergeSaves(into, incoming, gained, error);
    };
    const int kills = bowlful::testing::killAtEachWrite(
        path,
        [&](std::unique_ptr<platform::PrefStore> store, int n) {
            {
                platform::PrefGroup fill(*store);
                for (const auto& [key, v] : mine) std::visit([&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, int>) store->setInt(key, x);
                    else if constexpr (std::is_same_v<T, float>) store->setFloat(key, x);
                    else store->setString(key, x);
                }, v);
            }
            store.reset();
            std::ofstream(path + ".device-id") << device;  // the same device as A's
            platform::storage_faults::killAtWrite(n);
            platform::SaveChange done;
            std::string error;
            return platform::mergeSave(path, b, bowlful::checkSavedEntry, merge, done, error) ? 0 : 1;
        },
        [&](platform::PrefStore& store, bool) {
            Entries now;
            for (const std::string& key : store.keys()) now.emplace(key, *store.value(key));
            const std::string seen = show(now);
            EXPECT_TRUE(seen == show(mine) || seen == show(whole)) << seen;
        },
        kMergeWrites);
    EXPECT_GT(kills, 0);
    std::cout << "the merge was killed at each of its first " << kills << " writes\n";
}

// An older game played on the save since (it writes the keys, not the merged progress): what it
// wrote is kept, and taken into the progress that merges.
TEST_F(TwoCopies, WhatAnOlderGameWroteSinceIsTakenIn) {
    {
        std::string error;
        auto older = platform::PrefStore::open(a, error);  // no merged progress kept in step
        ASSERT_TRUE(older) << error;
        older->setInt("Coins", 400);
        older->setInt("best1", 3);
        older->setInt("itemIsPurchased4", 1);
    }
    const Outcome r = game(dir, "--script - --prefs " + a, "set IsSymbols int 1\nexpect prefs.Coins 400\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const bowlful::replica::Save value = valueOf(entriesOf(a));
    EXPECT_EQ(bowlful::replica::spendable(value), 400);
    EXPECT_EQ(value.bestMoves.at(1), 3);
    EXPECT_TRUE(value.balls.contains(4));
    EXPECT_TRUE(value.worn.symbols.value);
}

// A damaged merged progress is made again from the keys, nothing of them lost, and the device
// counts on under a new name (what it counted before is not in the save any more).
TEST_F(TwoCopies, ADamagedMergedProgressIsMadeAgainFromTheKeys) {
    const std::string device = slurp(a + ".device-id");
    {
        std::string error;
        auto store = platform::PrefStore::open(a, error);
        ASSERT_TRUE(store) << error;
        store->setString("replica", "bowlful-replica 1\nhighest -3\nend\n");
    }
    const Entries before = without(entriesOf(a), "replica");
    const Outcome r = game(dir, "--script - --prefs " + a, "set IsSymbols int 1\ndump\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("The save's merged progress cannot be read"), std::string::npos) << r.out;
    EXPECT_EQ(show(without(without(entriesOf(a), "replica"), "IsSymbols")), show(before));
    const bowlful::replica::Save value = valueOf(entriesOf(a));
    EXPECT_EQ(bowlful::replica::spendable(value), 300);
    EXPECT_EQ(value.highestLevel, 4);
    EXPECT_NE(slurp(a + ".device-id"), device);
}

// The hundredth level won on two copies: each copy's level reward counts, the milestone's gift
// once.
TEST(MilestoneOnTwoCopies, PaysItsGiftOnce) {
    TempDir dir("milestone");
    const std::string copies[] = {dir.file("a/prefs.sqlite3"), dir.file("b/prefs.sqlite3")};
    for (const std::string& p : copies) {
        fs::create_directories(fs::path(p).parent_path());
        fs::copy_file(kOldSave, p);
        const Outcome won = game(dir, "--script - --prefs " + p,
                                 "set level int 100\nset levelCurrent int 100\nplay-solution\n" + kNext +
                                     "expect prefs.milestoneBackgrounds 1\nexpect prefs.Coins 365\n");
        ASSERT_EQ(won.code, 0) << won.err;
    }
    const Outcome merged = game(dir, "--merge-save " + copies[1] + " --prefs " + copies[0]);
    ASSERT_EQ(merged.code, 0) << merged.err;
    const Entries e = entriesOf(copies[0]);
    EXPECT_EQ(intAt(e, "Coins"), 230 + 35 + 35 + 100);
    EXPECT_EQ(intAt(e, "milestoneBackgrounds"), 1);
}

// Writes that wait on a full disk and get through later count once in the merged progress.
TEST(MergedProgress, CountsWritesRetriedAfterAFullDiskOnce) {
    TempDir dir("retry");
    const std::string save = dir.file("prefs.sqlite3");
    const Outcome r = game(dir, "--script - --prefs " + save,
                           "set Coins int 100\ndisk full\nset Coins int 135\nset Coins int 150\nexpect unsaved 2\n"
                           "disk ok\nset IsSymbols int 1\nexpect unsaved 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const Entries e = entriesOf(save);
    EXPECT_EQ(intAt(e, "Coins"), 150);
    EXPECT_EQ(bowlful::replica::spendable(valueOf(e)), 150);
}

// A merge whose commit the disk refuses is refused whole: the save stays as it was, also after
// the store has closed.
TEST_F(TwoCopies, AMergeTheDiskRefusesLeavesTheSaveAsItWas) {
    platform::storage_faults::install();
    const Entries before = entriesOf(a);
    platform::SaveChange done;
    std::string error;
    const bool merged = platform::mergeSave(
        a, b, bowlful::checkSavedEntry,
        [](platform::PrefStore& into, const platform::PrefStore& incoming, std::string& why) {
            bowlful::replica::Gained gained;
            platform::storage_faults::failWrites(true);
            const bool ok = bowlful::mergeSaves(into, incoming, gained, why);
            platform::storage_faults::failWrites(false);
            return ok;
        },
        done, error);
    EXPECT_FALSE(merged);
    EXPECT_NE(error.find("(nothing was changed): database or disk is full"), std::string::npos) << error;
    EXPECT_EQ(show(entriesOf(a)), show(before));
}
