#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/storage_faults.h"
#include "as_player.h"

namespace fs = std::filesystem;
using platform::PlayerPrefs;
using platform::PrefStore;

namespace {

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("bowlful-prefs-") + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& relative) const { return (path_ / relative).string(); }

private:
    fs::path path_;
};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool nonEmpty(const std::string& path) { return fs::exists(path) && fs::file_size(path) > 0; }

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::unique_ptr<PrefStore> openOrFail(const std::string& path) {
    std::string error;
    auto store = PrefStore::open(path, error);
    EXPECT_TRUE(store) << error;
    return store;
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// `key` holds exactly `want`: its own getter returns it, the other two give their fallbacks.
void expectHolds(const PrefStore& store, const std::string& key, const PrefStore::Value& want) {
    SCOPED_TRACE("key \"" + key + "\"");
    constexpr int kIntFallback = -424242;
    constexpr float kFloatFallback = -4.25e7f;
    const std::string kTextFallback = "<fallback>";
    const auto stored = store.value(key);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->index(), want.index());

    const int* i = std::get_if<int>(&want);
    EXPECT_EQ(store.getInt(key, kIntFallback), i ? *i : kIntFallback);
    const float* f = std::get_if<float>(&want);
    EXPECT_EQ(bits(store.getFloat(key, kFloatFallback)), bits(f ? *f : kFloatFallback));
    const std::string* s = std::get_if<std::string>(&want);
    EXPECT_EQ(store.getString(key, kTextFallback), s ? *s : kTextFallback);
}

void set(PrefStore& store, const std::string& key, const PrefStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) store.setInt(key, *i);
    if (const float* f = std::get_if<float>(&v)) store.setFloat(key, *f);
    if (const std::string* s = std::get_if<std::string>(&v)) store.setString(key, *s);
}

TEST(PrefStore, MissingKeysGiveFallbacks) {
    TempDir dir;
    auto file = openOrFail(dir.file("prefs.sqlite3"));
    ASSERT_TRUE(file);
    auto memory = PrefStore::inMemory();
    for (PrefStore* store : {file.get(), memory.get()}) {
        EXPECT_EQ(store->getInt("coins", 50), 50);
        EXPECT_EQ(store->getFloat("volume", 0.5f), 0.5f);
        EXPECT_EQ(store->getString("skin", "plain"), "plain");
        EXPECT_FALSE(store->value("coins").has_value());
    }
}

TEST(PrefStore, ValuesRoundTripExactlyAndSurviveReopen) {
    const std::vector<std::pair<std::string, PrefStore::Value>> values = {
        {"zero", 0},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.max", std::numeric_limits<int>::max()},
        {"volume", 0.85f},
        {"negative.zero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"nan", std::bit_cast<float>(0x7fc01234u)},
        {"empty", std::string()},
        {"utf8", std::string("Böwl 🎱")},
        {"embedded.nul", std::string("a\0b", 3)},
        {"long", std::string(100000, 'x')},
        {"", std::string("the empty key")},
    };
    TempDir dir;
    // The nested folders do not exist yet: opening makes them.
    const std::string path = dir.file("data/bowlful/prefs.sqlite3");
    {
        auto memory = PrefStore::inMemory();
        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        for (const auto& [key, v] : values) {
            set(*memory, key, v);
            set(*store, key, v);
            expectHolds(*memory, key, v);
            expectHolds(*store, key, v);
        }
    }
    auto reopened = openOrFail(path);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->movedAsidePath().empty());
    for (const auto& [key, v] : values) expectHolds(*reopened, key, v);
}

TEST(PrefStore, OverwritingWithAnotherTypeReplacesTheOldType) {
    struct Case {
        PrefStore::Value first, second;
    };
    const std::vector<Case> cases = {
        {3, std::string("three")},
        {std::string("half"), 0.5f},
        {0.25f, 7},
        {std::bit_cast<float>(0u), -0.0f},  // same number, other bits: still a change
    };
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    {
        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const std::string key = "k" + std::to_string(n);
            set(*store, key, cases[n].first);
            expectHolds(*store, key, cases[n].first);
            set(*store, key, cases[n].second);
            expectHolds(*store, key, cases[n].second);
        }
    }
    auto reopened = openOrFail(path);
    ASSERT_TRUE(reopened);
    for (std::size_t n = 0; n < cases.size(); ++n) expectHolds(*reopened, "k" + std::to_string(n), cases[n].second);
}

TEST(PrefStore, RowsThatDoNotFitTheirTypeAreIgnored) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    openOrFail(path).reset();  // lays down the table

    // Rows as a hand edit or a newer game might leave them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr),
              SQLITE_OK);
    struct Row {
        const char* key;
        int type;
        std::optional<sqlite3_int64> number;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"good.int", 0, 5, nullptr},
        {"unknown.type", 9, 1, nullptr},
        {"int.as.text", 0, std::nullopt, "12"},
        {"int.out.of.range", 0, sqlite3_int64{1} << 40, nullptr},
        {"float.bits.negative", 1, -1, nullptr},
        {"text.as.number", 2, 5, nullptr},
        {"null.value", 2, std::nullopt, nullptr},
    };
    for (const Row& row : rows) {
        sqlite3_bind_text(insert, 1, row.key, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, row.type);
        if (row.number) {
            sqlite3_bind_int64(insert, 3, *row.number);
        } else if (row.text) {
            sqlite3_bind_text(insert, 3, row.text, -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_null(insert, 3);
        }
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);

    auto store = openOrFail(path);
    ASSERT_TRUE(store);
    expectHolds(*store, "good.int", 5);
    for (std::size_t n = 1; n < rows.size(); ++n) EXPECT_FALSE(store->value(rows[n].key)) << rows[n].key;
}

// --- damaged files ---

struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// A store with some levels saved, then `bytes` written over it at `offset`.
void overwriteSavedStore(const std::string& path, std::streamoff offset, const std::string& bytes) {
    {
        std::string error;
        auto store = PrefStore::open(path, error);
        ASSERT_TRUE(store) << error;
        for (int i = 0; i < 50; ++i) store->setInt("level." + std::to_string(i), i);
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PrefStoreDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(PrefStoreDamage, IsMovedAsideAndTheGameStartsEmpty) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    platform::Log::setEcho(false);
    std::vector<std::string> movedTo;
    // Twice: a second damaged file in the same second must not overwrite the first one's copy.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GetParam().apply(path);
        std::vector<std::pair<std::string, std::string>> original;  // suffix, bytes
        for (const char* suffix : {"", "-wal"}) {
            if (fs::exists(path + suffix)) original.emplace_back(suffix, readBytes(path + suffix));
        }
        platform::Log::clear();

        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        const std::string moved = store->movedAsidePath();
        ASSERT_FALSE(moved.empty());
        EXPECT_NE(moved, path);
        EXPECT_FALSE(store->value("coins"));
        EXPECT_FALSE(store->value("level.0"));
        EXPECT_EQ(store->getInt("coins", 50), 50);
        for (const auto& [suffix, bytes] : original) {
            EXPECT_EQ(readBytes(moved + suffix), bytes) << "moved copy of " << path << suffix;
        }
        ASSERT_EQ(platform::Log::lines().size(), 1u);
        const std::string& line = platform::Log::lines()[0];
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(moved), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;

        // The fresh store is a working one.
        store->setInt("coins", 80);
        store.reset();
        auto reopened = openOrFail(path);
        ASSERT_TRUE(reopened);
        EXPECT_TRUE(reopened->movedAsidePath().empty());
        EXPECT_EQ(reopened->getInt("coins", 0), 80);
        movedTo.push_back(moved);
    }
    ASSERT_EQ(movedTo.size(), 2u);
    EXPECT_NE(movedTo[0], movedTo[1]);
    EXPECT_TRUE(fs::exists(movedTo[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefStoreDamage,
    ::testing::Values(
        Damage{"GarbageWithWal",
               [](const std::string& path) {
                   writeBytes(path, std::string(5000, 'G') + "not a database");
                   writeBytes(path + "-wal", std::string(3000, 'W') + "not a log either");
               }},
        // Real stores with a damaged inside: the header reads fine, so only the first
        // read of the table (an error) or the check itself (a report) finds them.
        Damage{"DamagedTablePage",
               [](const std::string& path) { overwriteSavedStore(path, 4096, std::string(4096, '\xff')); }},
        Damage{"WrongFreePageCount",
               [](const std::string& path) { overwriteSavedStore(path, 36, std::string("\0\0\0\5", 4)); }}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// --- unusable paths ---

TEST(PrefStore, UnusablePathsFailWithAReason) {
    TempDir dir;
    fs::create_directories(dir.file("a-folder"));
    writeBytes(dir.file("a-file"), "x");
    struct Case {
        std::string path;
        std::string mentioned;  // the error names this
    };
    const std::vector<Case> cases = {
        {dir.file("a-folder"), dir.file("a-folder")},
        {dir.file("a-file/prefs.sqlite3"), dir.file("a-file")},
        {"", "no path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        std::string error;
        EXPECT_FALSE(PrefStore::open(c.path, error));
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
    }
    // Nothing in the way was taken for a damaged store and moved.
    EXPECT_TRUE(fs::is_directory(dir.file("a-folder")));
    EXPECT_EQ(readBytes(dir.file("a-file")), "x");
}

// --- one game at a time ---

// The lock follows the file, not its name: every other way to the same store is refused too.
TEST(PrefStore, SecondOpenIsRefusedByAnyPathUntilTheFirstCloses) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    auto first = openOrFail(path);
    ASSERT_TRUE(first);
    first->setInt("coins", 10);
    fs::create_symlink(path, dir.file("symlink.sqlite3"));
    fs::create_hard_link(path, dir.file("hardlink.sqlite3"));
    fs::create_directories(dir.file("elsewhere"));
    fs::create_directory_symlink(dir.file(""), dir.file("elsewhere/again"));
    fs::remove(path + ".lock");  // where an older game kept its lock

    for (const std::string& other : {path, dir.file("symlink.sqlite3"), dir.file("hardlink.sqlite3"),
                                     dir.file("elsewhere/again/prefs.sqlite3")}) {
        SCOPED_TRACE(other);
        std::string error;
        EXPECT_FALSE(PrefStore::open(other, error));
        EXPECT_NE(error.find("already in use by another game"), std::string::npos) << error;
        EXPECT_NE(error.find(other), std::string::npos) << error;
    }

    // The refused opens left the first game's store alone: no second write-ahead log either.
    EXPECT_FALSE(fs::exists(dir.file("hardlink.sqlite3-wal")));
    first->setInt("coins", 11);
    first.reset();
    auto again = openOrFail(dir.file("hardlink.sqlite3"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->movedAsidePath().empty());
    EXPECT_EQ(again->getInt("coins", 0), 11);
}

// --- durability ---

bool readInt(int fd, int& out) {
    char buf[sizeof(int)];
    std::size_t got = 0;
    while (got < sizeof buf) {
        const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    std::memcpy(&out, buf, sizeof out);
    return true;
}

// A writer process acknowledges each value after setInt returns; it is killed mid-stream and
// the reopened store must hold at least the last value it acknowledged.
TEST(PrefStore, KilledWriterLosesNoAcknowledgedValue) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    constexpr int kCap = 100000;  // the writer stops by itself here, whatever happens
    int stored = 0;
    for (int killAfter : {1, 40, 400}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " acknowledgements");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            platform::Log::setEcho(false);
            platform::Log::clear();
            std::string error;
            auto store = PrefStore::open(path, error);
            if (!store) ::_exit(2);
            for (int i = stored + 1; i <= stored + kCap; ++i) {
                store->setInt("n", i);
                // A failed save is logged: never acknowledge one.
                if (!platform::Log::lines().empty()) ::_exit(3);
                if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        int acknowledged = 0;
        int seen = 0;
        int v = 0;
        while (seen < killAfter && readInt(fds[0], v)) {
            acknowledged = v;
            ++seen;
        }
        ::kill(child, SIGKILL);
        while (readInt(fds[0], v)) acknowledged = v;  // sent before it died: acknowledged too
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself with code " << WEXITSTATUS(status);
        ASSERT_EQ(seen, killAfter);

        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        stored = store->getInt("n", -1);
        EXPECT_GE(stored, acknowledged);
        EXPECT_LE(stored, acknowledged + 1);  // at most the one write in flight
    }
}

// --- a power cut ---

// The power goes while the game saves: what had not reached the disk by its last sync is lost,
// and the game on the dead machine saves nothing more. Every value the store said it saved
// before the cut is there when the game starts again, the one being saved at the cut is there
// whole or not at all, and the file passes its check. Cut at each write and sync of a few
// saves in turn, then after many (past the log's automatic checkpoints).
TEST(PrefStore, APowerCutLosesNoSavedValue) {
    namespace faults = platform::storage_faults;
    faults::install();
    faults::watchForPowerCut();
    platform::Log::setEcho(false);
    // The n-th value saved: an int, a float or a text, in turn, under 20 keys.
    auto valueOf = [](int n) -> PrefStore::Value {
        if (n % 3 == 0) return n;
        if (n % 3 == 1) return static_cast<float>(n) / 8;
        return "text " + std::to_string(n);
    };
    auto keyOf = [](int n) { return "k" + std::to_string(n % 20); };
    auto cutAndCheck = [&](long long cutAt, int saves) {
        TempDir dir;
        const std::string path = dir.file("prefs.sqlite3");
        platform::Log::clear();
        std::map<std::string, PrefStore::Value> saved;
        std::optional<std::pair<std::string, PrefStore::Value>> inFlight;
        {
            auto store = openOrFail(path);
            if (!store) return false;
            faults::cutPowerAtWrite(cutAt);
            for (int n = 0; n < saves && !faults::powerIsCut(); ++n) {
                set(*store, keyOf(n), valueOf(n));
                if (faults::powerIsCut()) inFlight.emplace(keyOf(n), valueOf(n));
                else saved[keyOf(n)] = valueOf(n);
            }
            faults::cutPowerAtWrite(0);
            faults::cutPower();  // (when the saves all got through first)
        }  // the game dies with the machine: closing it writes nothing
        faults::restorePower();
        auto store = openOrFail(path);
        if (!store) return false;
        for (const auto& [key, value] : saved)
            if (!inFlight || key != inFlight->first) expectHolds(*store, key, value);
        if (inFlight) {
            const auto before = saved.find(inFlight->first);
            const auto now = store->value(inFlight->first);
            EXPECT_TRUE(now == inFlight->second ||
                        (before == saved.end() ? !now.has_value() : now == before->second))
                << "the value being saved at the cut, " << inFlight->first;
        }
        for (const std::string& line : platform::Log::lines())
            EXPECT_EQ(line.find("moved aside"), std::string::npos) << line;
        return !inFlight;
    };
    int cuts = 0;
    for (long long n = 1;; ++n) {
        SCOPED_TRACE("power cut at write " + std::to_string(n));
        ASSERT_LT(n, 200) << "the saves never got through";
        if (cutAndCheck(n, 4)) break;  // all four saved before the cut: every moment was tried
        ++cuts;
    }
    EXPECT_GE(cuts, 8) << "a write and a sync each, for each save";
    SCOPED_TRACE("power cut after 3000 saves");
    cutAndCheck(0, 3000);
}

// --- writes that belong together ---

// A child process writes a group of values and is killed at its n-th write or sync; for
// every n the reopened store holds the whole group or none of it.
TEST(PrefGroup, AKillAtAnyWriteKeepsAllOfTheGroupOrNone) {
    platform::storage_faults::install();
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    {
        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        store->setInt("coins", 1000);
        store->setInt("owned", 0);
    }
    int kills = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::Log::setEcho(false);
            std::string error;
            auto store = PrefStore::open(path, error);
            if (!store) ::_exit(2);
            const int coins = store->getInt("coins", 0);
            platform::storage_faults::killAtWrite(n);
            {
                platform::PrefGroup purchase(*store);
                store->setInt("coins", coins - 100);
                store->setInt("owned", store->getInt("owned", 0) + 1);
                store->setString("note", "bought " + std::to_string(n));
            }
            platform::storage_faults::killAtWrite(0);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        const int coins = store->getInt("coins", -1), owned = store->getInt("owned", -1);
        EXPECT_EQ(coins + 100 * owned, 1000) << coins << " coins, " << owned << " owned";
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(store->getString("note", ""), "bought " + std::to_string(n));
            break;  // the group got through: every write point before it has been struck
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        ASSERT_LT(n, 50) << "the group never got through";
    }
    EXPECT_GE(kills, 2);  // at least the log's frame and its sync
}

TEST(PrefGroup, ReadsSeeTheGroupAtOnceAndNestedGroupsCommitOnceAtTheEnd) {
    platform::storage_faults::install();
    TempDir dir;
    auto store = openOrFail(dir.file("prefs.sqlite3"));
    ASSERT_TRUE(store);
    const long long before = platform::storage_faults::writes();
    {
        platform::PrefGroup outer(*store);
        store->setInt("a", 1);
        {
            platform::PrefGroup inner(*store);
            store->setInt("b", 2);
        }
        EXPECT_EQ(platform::storage_faults::writes(), before) << "the inner group must not commit";
        EXPECT_EQ(store->getInt("b", 0), 2);
        EXPECT_FALSE(store->hasUnsaved()) << "a group still open is not a failure";
    }
    EXPECT_GT(platform::storage_faults::writes(), before);
    store.reset();
    auto reopened = openOrFail(dir.file("prefs.sqlite3"));
    EXPECT_EQ(reopened->getInt("a", 0), 1);
    EXPECT_EQ(reopened->getInt("b", 0), 2);
}

// --- a disk that refuses writes ---

class FailingDisk : public ::testing::Test {
protected:
    FailingDisk() {
        platform::storage_faults::install();
        platform::Log::setEcho(false);
        platform::Log::clear();
        platform::Hooks::clearRecorded();
    }
    ~FailingDisk() override { platform::storage_faults::failWrites(false); }
    int notices(const std::string& text) {
        int n = 0;
        for (const auto& h : platform::Hooks::recorded()) n += h.kind == platform::HookKind::Notice && h.detail == text;
        return n;
    }
    TempDir dir;
};

TEST_F(FailingDisk, AFailedWriteIsNeverTakenForSavedAndIsSavedWhenTheDiskRecovers) {
    const std::string path = dir.file("prefs.sqlite3");
    auto store = openOrFail(path);
    ASSERT_TRUE(store);
    store->setInt("level", 3);
    platform::storage_faults::failWrites(true);
    {
        platform::PrefGroup won(*store);
        store->setInt("level", 4);
        store->setInt("coins", 135);
    }
    store->setInt("level", 4);  // the same value again: still unsaved, still retried
    store->setString("skin", "B");
    EXPECT_TRUE(store->hasUnsaved());
    EXPECT_EQ(store->unsavedCount(), 3u);
    EXPECT_EQ(store->lastError(), "database or disk is full");
    EXPECT_EQ(store->getInt("level", 0), 4) << "the game plays on with what it wrote";
    EXPECT_EQ(notices(platform::kUnsavedNotice), 2) << "told at each write of the game that failed";
    ASSERT_EQ(platform::Log::lines().size(), 1u) << "logged once per run of failures";
    EXPECT_NE(platform::Log::lines()[0].find("database or disk is full"), std::string::npos);
    EXPECT_NE(platform::Log::lines()[0].find(path), std::string::npos);
    EXPECT_FALSE(store->retryUnsaved());

    {
        // Meanwhile the file still holds the last commit that got through, whole.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, "unix"), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), max(value) FROM prefs", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(q, 0), 1);
        EXPECT_EQ(sqlite3_column_int(q, 1), 3);
        sqlite3_finalize(q);
        sqlite3_close(db);
    }

    platform::storage_faults::failWrites(false);
    EXPECT_TRUE(store->retryUnsaved());
    EXPECT_FALSE(store->hasUnsaved());
    EXPECT_TRUE(store->lastError().empty());
    EXPECT_EQ(notices(platform::kSavedAgainNotice), 1);
    store.reset();
    auto reopened = openOrFail(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("level", 0), 4);
    EXPECT_EQ(reopened->getInt("coins", 0), 135);
    EXPECT_EQ(reopened->getString("skin", ""), "B");
}

// The page copies the file to the browser's storage whenever this count moves: it must move
// with every commit that reached the file, and with nothing else.
TEST_F(FailingDisk, CommitCountMovesWithEveryCommitThatReachesTheFile) {
    auto store = openOrFail(dir.file("prefs.sqlite3"));
    ASSERT_TRUE(store);
    const std::uint64_t start = store->commitCount();
    store->setInt("Coins", 10);
    store->setInt("Coins", 20);  // the same size, the same moment: still its own commit
    EXPECT_EQ(store->commitCount(), start + 2);
    store->setInt("Coins", 20);  // no change, no commit
    {
        platform::PrefGroup buy(*store);
        store->setInt("Coins", 5);
        store->setInt("itemIsPurchased2", 1);
    }
    EXPECT_EQ(store->commitCount(), start + 3) << "a group is one commit";
    platform::storage_faults::failWrites(true);
    store->setInt("Coins", 1);
    EXPECT_EQ(store->commitCount(), start + 3) << "a failed commit reached nothing";
    platform::storage_faults::failWrites(false);
    EXPECT_TRUE(store->retryUnsaved());
    EXPECT_EQ(store->commitCount(), start + 4);
}

// --- a save lost under the running game ---

// Files of the folder whose names hold `part` ("replaced-", "corrupt-"); with `storesOnly`,
// without their -wal and -shm companions.
std::vector<std::string> siblingsNamed(const TempDir& dir, const std::string& part, bool storesOnly = true) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(dir.file("")))) {
        const std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos &&
            !(storesOnly && (name.ends_with("-wal") || name.ends_with("-shm"))))
            found.push_back(entry.path().string());
    }
    return found;
}

int notices(const std::string& text) {
    int n = 0;
    for (const auto& h : platform::Hooks::recorded()) n += h.kind == platform::HookKind::Notice && h.detail == text;
    return n;
}

bool logged(const std::string& part) {
    for (const auto& line : platform::Log::lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// What the running game wrote before its file went: every value must reach the new file.
const std::vector<std::pair<std::string, PrefStore::Value>> kHeld = {
    {"level", 3}, {"score", 0.5f}, {"skin", std::string("B")}};

void writeHeld(PrefStore& store) {
    for (const auto& [key, v] : kHeld) set(store, key, v);
}

void expectEveryValue(const std::string& path, int coins) {
    auto reopened = openOrFail(path);
    ASSERT_TRUE(reopened);
    for (const auto& [key, v] : kHeld) expectHolds(*reopened, key, v);
    expectHolds(*reopened, "coins", coins);
    EXPECT_FALSE(reopened->value("theirs")) << "nothing of a file found in the store's place";
}

// Another game's store, closed, with a value of its own: what a player might put in the save's place.
void makeOtherStore(const std::string& path) {
    auto other = openOrFail(path);
    ASSERT_TRUE(other);
    other->setInt("theirs", 1);
}

struct LostFile {
    const char* name;
    void (*lose)(const TempDir& dir, const std::string& path);
    const char* said;    // in the log line
    const char* notice;  // once the values are in a new file
};

void PrintTo(const LostFile& c, std::ostream* os) { *os << c.name; }

class PrefStoreLostFile : public ::testing::TestWithParam<LostFile> {};

TEST_P(PrefStoreLostFile, TheNextWriteSaysSoAndPutsEveryValueInANewFile) {
    platform::Log::setEcho(false);
    platform::Log::clear();
    platform::Hooks::clearRecorded();
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    auto store = openOrFail(path);
    ASSERT_TRUE(store);
    writeHeld(*store);
    GetParam().lose(dir, path);

    store->setInt("coins", 135);
    EXPECT_FALSE(store->hasUnsaved());
    EXPECT_TRUE(store->lastError().empty()) << store->lastError();
    EXPECT_EQ(notices(GetParam().notice), 1);
    EXPECT_EQ(notices(platform::kUnsavedNotice), 0);
    EXPECT_TRUE(logged("The save at " + path + " " + GetParam().said + " while the game ran; writing the 4 values"))
        << ::testing::PrintToString(platform::Log::lines());
    // The new file is this game's as the old one was: a second game is refused.
    std::string error;
    EXPECT_FALSE(PrefStore::open(path, error));
    EXPECT_NE(error.find("already in use by another game"), std::string::npos) << error;

    store->setInt("coins", 136);  // and it is written to as any store
    store.reset();
    expectEveryValue(path, 136);
    EXPECT_TRUE(siblingsNamed(dir, "leftover-", false).empty()) << "an emptied log is not kept aside";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PrefStoreLostFile,
    ::testing::Values(
        LostFile{"DeletedWithItsLogAndIndex",
                 [](const TempDir&, const std::string& path) {
                     for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
                 },
                 "was deleted", platform::kSaveDeletedNotice},
        // Its write-ahead log stays at the path: emptied, it cannot leak into the new file.
        LostFile{"DeletedAlone", [](const TempDir&, const std::string& path) { fs::remove(path); }, "was deleted",
                 platform::kSaveDeletedNotice},
        // Moved by name: the moved file keeps every value written before it went.
        LostFile{"MovedAway",
                 [](const TempDir& dir, const std::string& path) { fs::rename(path, dir.file("moved.sqlite3")); },
                 "was deleted", platform::kSaveDeletedNotice},
        LostFile{"ReplacedByAnotherStore",
                 [](const TempDir& dir, const std::string& path) {
                     makeOtherStore(dir.file("other.sqlite3"));
                     fs::rename(dir.file("other.sqlite3"), path);
                 },
                 "was replaced by another file", platform::kSaveReplacedNotice}),
    [](const ::testing::TestParamInfo<LostFile>& p) { return std::string(p.param.name); });

TEST(PrefStore, AStoreMovedAwayKeepsWhatWasWrittenBeforeItWent) {
    platform::Log::setEcho(false);
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    auto store = openOrFail(path);
    ASSERT_TRUE(store);
    writeHeld(*store);
    fs::rename(path, dir.file("moved.sqlite3"));
    store->setInt("coins", 135);
    store.reset();
    auto moved = openOrFail(dir.file("moved.sqlite3"));
    ASSERT_TRUE(moved);
    for (const auto& [key, v] : kHeld) expectHolds(*moved, key, v);
    EXPECT_FALSE(moved->value("coins"));
}

// Kept as it was, also when the disk was full as the game found it, so the lost file's own log
// could not be emptied: that log goes aside on its own, never into the file found.
TEST(PrefStore, AFileFoundInTheStoresPlaceIsKeptAside) {
    for (const bool fullThen : {false, true}) {
        SCOPED_TRACE(fullThen ? "the disk full when it was found" : "room on the disk");
        platform::storage_faults::install();
        platform::Log::setEcho(false);
        TempDir dir;
        const std::string path = dir.file("prefs.sqlite3");
        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        writeHeld(*store);
        makeOtherStore(dir.file("other.sqlite3"));
        fs::rename(dir.file("other.sqlite3"), path);
        platform::storage_faults::failWrites(fullThen);
        store->setInt("coins", 135);
        EXPECT_EQ(store->hasUnsaved(), fullThen);
        platform::storage_faults::failWrites(false);
        EXPECT_TRUE(store->retryUnsaved());
        store.reset();
        const auto aside = siblingsNamed(dir, ".replaced-");
        ASSERT_EQ(aside.size(), 1u);
        auto kept = openOrFail(aside[0]);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->movedAsidePath().empty()) << "the file kept aside is whole";
        expectHolds(*kept, "theirs", 1);
        EXPECT_FALSE(kept->value("level"));
        kept.reset();
        expectEveryValue(path, 135);
    }
}

// Changed in place under the running game, the same file, the save is handled as a replaced
// one: the file found goes aside as it is, every value of the game goes to a new file, and the
// player is told the same. Written over (another save copied onto it, as cp does), the game's
// write-ahead log goes aside on its own, never folded into what was copied in; committed to by
// another program, the file kept aside holds that commit on top of the game's.
TEST(PrefStore, ASaveChangedInPlaceIsKeptAsideAsAReplacedOneIs) {
    struct Case {
        const char* name;
        void (*change)(const TempDir& dir, const std::string& path);
        const char* said;
        bool keptHoldsTheGames;  // the file kept aside also holds what the game had written
    };
    const Case cases[] = {
        {"another save copied over it",
         [](const TempDir& dir, const std::string& path) {
             makeOtherStore(dir.file("backup.sqlite3"));
             writeBytes(path, readBytes(dir.file("backup.sqlite3")));
         },
         "was written over by another program", false},
        {"another program's commit",
         [](const TempDir&, const std::string& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('theirs', 0, 1)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         "was written to by another program", true},
    };
    platform::Log::setEcho(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Log::clear();
        platform::Hooks::clearRecorded();
        TempDir dir;
        const std::string path = dir.file("prefs.sqlite3");
        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        writeHeld(*store);
        c.change(dir, path);

        store->setInt("coins", 135);
        EXPECT_FALSE(store->hasUnsaved()) << store->lastError();
        EXPECT_EQ(notices(platform::kSaveReplacedNotice), 1);
        EXPECT_TRUE(logged("The save at " + path + " " + c.said + " while the game ran; writing the 4 values"))
            << ::testing::PrintToString(platform::Log::lines());
        store->setInt("coins", 136);
        EXPECT_EQ(notices(platform::kSaveReplacedNotice), 1) << "the new file is the game's own";
        store.reset();

        const auto aside = siblingsNamed(dir, ".replaced-");
        ASSERT_EQ(aside.size(), 1u);
        auto kept = openOrFail(aside[0]);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->movedAsidePath().empty()) << "the file kept aside is whole";
        expectHolds(*kept, "theirs", 1);
        EXPECT_EQ(kept->value("level").has_value(), c.keptHoldsTheGames);
        EXPECT_FALSE(kept->value("coins"));
        kept.reset();
        expectEveryValue(path, 136);
    }
}

// The store cannot write a new file at once: every value waits in memory, the player is told,
// and the first write that gets through saves them all.
struct Blocked {
    const char* name;
    bool needsPermissions;  // root ignores a folder's permissions
    std::function<void(const TempDir&, const std::string& path)> block, unblock;
    const char* why;   // lastError() says this
    const char* said;  // the log line says the file
};

void PrintTo(const Blocked& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<PrefStore> g_otherGame;  // the other game of the case below, while it runs

class PrefStoreLostFileBlocked : public ::testing::TestWithParam<Blocked> {
protected:
    PrefStoreLostFileBlocked() {
        platform::storage_faults::install();
        platform::Log::setEcho(false);
        platform::Log::clear();
        platform::Hooks::clearRecorded();
    }
    ~PrefStoreLostFileBlocked() override {
        platform::storage_faults::failWrites(false);
        g_otherGame.reset();
    }
};

TEST_P(PrefStoreLostFileBlocked, EveryValueWaitsUntilANewFileCanBeWritten) {
    if (GetParam().needsPermissions && ranAsPlayer()) return;
    TempDir dir;
    const std::string path = dir.file("save/prefs.sqlite3");
    auto store = openOrFail(path);
    ASSERT_TRUE(store);
    writeHeld(*store);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    GetParam().block(dir, path);

    store->setInt("coins", 135);
    EXPECT_EQ(store->unsavedCount(), kHeld.size() + 1) << "the new file needs every value, not only the last";
    EXPECT_NE(store->lastError().find(GetParam().why), std::string::npos) << store->lastError();
    EXPECT_EQ(notices(platform::kUnsavedNotice), 1);
    EXPECT_EQ(notices(platform::kSaveDeletedNotice) + notices(platform::kSaveReplacedNotice), 0);
    EXPECT_TRUE(logged("The save at " + path + " " + GetParam().said + " while the game ran"));
    EXPECT_TRUE(logged("Could not save preferences to " + path));
    EXPECT_FALSE(store->retryUnsaved());

    GetParam().unblock(dir, path);
    EXPECT_TRUE(store->retryUnsaved()) << store->lastError();
    EXPECT_FALSE(store->hasUnsaved());
    EXPECT_EQ(notices(platform::kSaveDeletedNotice) + notices(platform::kSaveReplacedNotice), 1);
    store.reset();
    expectEveryValue(path, 135);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, PrefStoreLostFileBlocked,
    ::testing::Values(
        Blocked{"FolderReadOnly", true,
                [](const TempDir&, const std::string& path) {
                    fs::permissions(fs::path(path).parent_path(), fs::perms::owner_write, fs::perm_options::remove);
                },
                [](const TempDir&, const std::string& path) {
                    fs::permissions(fs::path(path).parent_path(), fs::perms::owner_write, fs::perm_options::add);
                },
                "Permission denied", "was deleted"},
        Blocked{"DiskFull", false, [](const TempDir&, const std::string&) { platform::storage_faults::failWrites(true); },
                [](const TempDir&, const std::string&) { platform::storage_faults::failWrites(false); },
                "database or disk is full", "was deleted"},
        // Another game started on the path meanwhile: its file is its own while it runs, and
        // kept aside (not overwritten) once it ends and this game saves there.
        Blocked{"AnotherGameTookThePath", false,
                [](const TempDir&, const std::string& path) {
                    std::string error;
                    g_otherGame = PrefStore::open(path, error);
                    ASSERT_TRUE(g_otherGame) << error;
                    g_otherGame->setInt("theirs", 1);
                },
                [](const TempDir& dir, const std::string&) {
                    EXPECT_FALSE(g_otherGame->value("coins"));
                    g_otherGame.reset();
                    ASSERT_TRUE(fs::exists(dir.file("save")));
                },
                "already in use by another game", "was replaced by another file"}),
    [](const ::testing::TestParamInfo<Blocked>& p) { return std::string(p.param.name); });

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderBytes(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(dir.file(""))))
        files[entry.path().filename().string()] = readBytes(entry.path().string());
    return files;
}

// A save as a game leaves it, with level 3 and 135 coins: closed, or killed before SQLite could
// fold its write-ahead log into the file (the latest values live only in the -wal); or no save.
struct SaveAtStart {
    const char* name;
    bool crashed;
    bool exists;
};

void PrintTo(const SaveAtStart& c, std::ostream* os) { *os << c.name; }

class FullDiskAtStart : public FailingDisk, public ::testing::WithParamInterface<SaveAtStart> {};

TEST_P(FullDiskAtStart, TheGamePlaysOnWhatTheFileHoldsAndSavesOnceThereIsRoom) {
    const std::string path = dir.file("prefs.sqlite3");
    if (GetParam().exists) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            auto store = PrefStore::open(path, error);
            if (!store) ::_exit(2);
            store->setInt("level", 3);
            store->setInt("coins", 135);
            if (GetParam().crashed) ::_exit(0);  // no close, no checkpoint
            store.reset();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (GetParam().crashed) {
            ASSERT_TRUE(nonEmpty(path + "-wal"));
        }
    }
    const auto before = folderBytes(dir);

    platform::storage_faults::failWrites(true);
    std::string error;
    auto store = PrefStore::open(path, error);
    ASSERT_TRUE(store) << error;
    const int level = GetParam().exists ? 3 : 1;
    EXPECT_EQ(store->getInt("level", 1), level);
    EXPECT_EQ(store->getInt("coins", 0), GetParam().exists ? 135 : 0);
    EXPECT_FALSE(store->lastError().empty());
    EXPECT_FALSE(store->hasUnsaved()) << "nothing the game wrote is lost yet";
    EXPECT_EQ(notices(platform::kUnsavedNotice), 1) << "the player is told at start";
    ASSERT_EQ(platform::Log::lines().size(), 1u);
    EXPECT_NE(platform::Log::lines()[0].find("Preferences at " + path + " cannot be written ("), std::string::npos)
        << platform::Log::lines()[0];

    store->setInt("level", level + 1);  // the game plays on
    EXPECT_EQ(store->getInt("level", 0), level + 1);
    EXPECT_EQ(store->unsavedCount(), 1u);
    EXPECT_EQ(notices(platform::kUnsavedNotice), 2);
    // Nothing already saved was moved, rewritten or folded: the crashed game's log is whole (the
    // -shm is an index SQLite rebuilds from the log, not a part of the save).
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(name.ends_with("-shm") || readBytes(dir.file(name)) == bytes) << name << " changed";
    EXPECT_TRUE(siblingsNamed(dir, "corrupt-").empty());

    platform::storage_faults::failWrites(false);
    store->setInt("skin", 2);
    EXPECT_FALSE(store->hasUnsaved()) << store->lastError();
    EXPECT_EQ(notices(platform::kSavedAgainNotice), 1);
    store.reset();
    auto reopened = openOrFail(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("level", 0), level + 1);
    EXPECT_EQ(reopened->getInt("coins", 0), GetParam().exists ? 135 : 0);
    EXPECT_EQ(reopened->getInt("skin", 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Saves, FullDiskAtStart,
                         ::testing::Values(SaveAtStart{"Closed", false, true}, SaveAtStart{"Crashed", true, true},
                                           SaveAtStart{"None", false, false}),
                         [](const ::testing::TestParamInfo<SaveAtStart>& p) { return std::string(p.param.name); });

// The save deleted while the game waits for room: the new file gets everything the game read
// at start, not only what it wrote since.
TEST_F(FailingDisk, ASaveDeletedWhileTheDiskIsFullIsWrittenAnewWhole) {
    const std::string path = dir.file("prefs.sqlite3");
    {
        auto store = openOrFail(path);
        ASSERT_TRUE(store);
        writeHeld(*store);
    }
    platform::storage_faults::failWrites(true);
    auto store = openOrFail(path);
    ASSERT_TRUE(store);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    store->setInt("coins", 135);
    EXPECT_TRUE(store->hasUnsaved());
    platform::storage_faults::failWrites(false);
    EXPECT_TRUE(store->retryUnsaved()) << store->lastError();
    EXPECT_EQ(notices(platform::kSaveDeletedNotice), 1);
    store.reset();
    expectEveryValue(path, 135);
}

// --- where the file lives ---

TEST(DefaultPrefsPath, FollowsXdgDataHomeOnlyWhenAbsolute) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    struct Case {
        const char* xdg;  // nullptr: unset
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/data/user", "/data/user/bowlful/prefs.sqlite3"},
        {"relative/data", "/home/player/.local/share/bowlful/prefs.sqlite3"},
        {"", "/home/player/.local/share/bowlful/prefs.sqlite3"},
        {nullptr, "/home/player/.local/share/bowlful/prefs.sqlite3"},
    };
    ::setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg) {
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(platform::defaultPrefsPath(), c.expected);
    }
    for (const Saved& s : saved) {
        if (s.value) {
            ::setenv(s.name, s.value->c_str(), 1);
        } else {
            ::unsetenv(s.name);
        }
    }
}

// --- the scripts' facade ---

TEST(PlayerPrefs, GoesToTheCurrentStoreElseToMemory) {
    auto store = PrefStore::inMemory();
    PlayerPrefs::use(store.get());
    EXPECT_EQ(&PlayerPrefs::store(), store.get());
    PlayerPrefs::SetInt("pp.coins", 5);
    PlayerPrefs::SetFloat("pp.volume", 0.85f);
    PlayerPrefs::SetString("pp.skin", "gold");
    expectHolds(*store, "pp.coins", 5);
    expectHolds(*store, "pp.volume", 0.85f);
    expectHolds(*store, "pp.skin", std::string("gold"));
    EXPECT_EQ(PlayerPrefs::GetFloat("pp.volume", 0), 0.85f);

    PlayerPrefs::use(nullptr);
    EXPECT_NE(&PlayerPrefs::store(), store.get());
    EXPECT_EQ(PlayerPrefs::GetInt("pp.coins", -1), -1);
    PlayerPrefs::SetString("pp.skin", "silver");
    EXPECT_EQ(PlayerPrefs::GetString("pp.skin", ""), "silver");
    EXPECT_EQ(store->getString("pp.skin", ""), "gold");
}

}  // namespace
