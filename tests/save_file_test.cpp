// Save export, import and reset: through the platform's API with the game's key check, and
// once end to end through the game executable's command line.

#include "platform/save_file.h"
#include "profile/Keys.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/runtime.h"
#include "platform/storage_faults.h"
#include "profile/SaveKeys.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using platform::PrefStore;
constexpr auto kKeep = platform::ExistingFile::Keep;

namespace {

using Entries = std::map<std::string, PrefStore::Value>;

// What a player's save holds after some play: progress, coins, purchases and selections.
const Entries kPlayed = {
    {"level", 23},          {"levelCurrent", 21},         {"Coins", 340},         {"score", 0.75f},
    {"strBall", "C"},       {"isTheme", "Back3"},         {"idBowl", 5},          {"itemSelected", 4},
    {"bowlSelected", 2},    {"themeSelected", 3},         {"itemIsPurchased4", 1}, {"bowlIsPurchased2", 1},
    {"themeIsPurchased3", 1}, {"IsSound", 0},            {"IsReducedMotion", 1}, {"language", "en"},
};

void write(const std::string& storePath, const Entries& entries) {
    std::string error;
    auto store = PrefStore::open(storePath, error);
    ASSERT_TRUE(store) << error;
    for (const auto& [key, value] : entries) {
        if (const int* i = std::get_if<int>(&value)) store->setInt(key, *i);
        else if (const float* f = std::get_if<float>(&value)) store->setFloat(key, *f);
        else store->setString(key, std::get<std::string>(value));
    }
}

// Every entry of the store at `storePath`, read the way the game reads it.
Entries read(const std::string& storePath) {
    sqlite3* db = nullptr;
    Entries out;
    std::vector<std::string> keys;
    if (sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    std::string error;
    auto store = PrefStore::open(storePath, error);
    EXPECT_TRUE(store) << error;
    if (!store) return out;
    for (const std::string& k : keys)
        if (auto v = store->value(k)) out.emplace(k, *v);
    return out;
}

void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statements, nullptr, nullptr, &message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << (message ? message : "");
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Files in `dir` whose name holds `part`, leaving out the lock files that reading a store makes.
int filesNamed(const fs::path& dir, const std::string& part) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        n += name.find(part) != std::string::npos && !name.ends_with(".lock");
    }
    return n;
}

// The name an export or import of this process writes its file under before it takes its name.
std::string partialOf(const std::string& path, pid_t pid = ::getpid()) {
    return path + ".bowlful-" + std::to_string(pid) + ".partial";
}

// A process id that was used and is gone, as that of a game killed in the middle of an export.
pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Runs the game's executable with `args` (after `prefix`, such as a command that runs it as
// another user), its output going to the file `out`; gives its exit code.
int runGame(const std::string& args, const std::string& out, const std::string& prefix = "") {
    const int status = std::system((prefix + BOWLFUL_EXE " " + args + " >" + out + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::setEcho(false); }
    TempDir dir{"bowlful-save"};
};

TEST_F(SaveFileTest, ExportThenImportOnAnotherStoreReproducesTheSaveAndKeepsTheOldOne) {
    const std::string a = dir.file("a/prefs.sqlite3"), b = dir.file("b/prefs.sqlite3");
    const std::string exported = dir.file("carried.sqlite3");
    write(a, kPlayed);
    const Entries before = {{"level", 2}, {"Coins", 5}, {"strBall", "A"}};
    write(b, before);

    std::string error;
    ASSERT_TRUE(platform::exportSave(a, exported, bowlful::checkSavedEntry, kKeep, error)) << error;
    EXPECT_FALSE(fs::exists(exported + "-wal")) << "the export is one file";
    EXPECT_FALSE(fs::exists(exported + ".partial"));

    platform::SaveChange done;
    ASSERT_TRUE(platform::importSave(b, exported, bowlful::checkSavedEntry, done, error)) << error;
    EXPECT_EQ(read(b), kPlayed);
    EXPECT_EQ(done.entries, static_cast<int>(kPlayed.size()));
    ASSERT_FALSE(done.backupPath.empty());
    EXPECT_EQ(read(done.backupPath), before) << "the save the import replaced is kept";
    EXPECT_EQ(read(exported), kPlayed) << "the exported file itself is untouched by the import";

    // The save itself is neither a place to export to nor a file to import.
    EXPECT_FALSE(platform::exportSave(b, b, bowlful::checkSavedEntry, kKeep, error));
    EXPECT_NE(error.find("the save itself"), std::string::npos) << error;
    EXPECT_FALSE(platform::importSave(b, b, bowlful::checkSavedEntry, done, error));
    EXPECT_NE(error.find("the save itself"), std::string::npos) << error;
    EXPECT_EQ(read(b), kPlayed);
}

TEST_F(SaveFileTest, ExportWorksWhileAGamePlaysAndTakesItsLatestWrites) {
    const std::string a = dir.file("prefs.sqlite3"), exported = dir.file("out.sqlite3");
    std::string error;
    auto game = PrefStore::open(a, error);
    ASSERT_TRUE(game) << error;
    game->setInt("Coins", 77);
    ASSERT_TRUE(platform::exportSave(a, exported, bowlful::checkSavedEntry, kKeep, error)) << error;
    game.reset();
    EXPECT_EQ(read(exported), (Entries{{"Coins", 77}}));
}

TEST_F(SaveFileTest, AFileThatIsNotAGoodSaveIsRefusedAndNothingIsReplaced) {
    const std::string store = dir.file("store/prefs.sqlite3");
    write(store, kPlayed);
    std::string good = dir.file("good.sqlite3"), error;
    ASSERT_TRUE(platform::exportSave(store, good, bowlful::checkSavedEntry, kKeep, error)) << error;

    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* says;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, "does not exist"},
        {"text", [](const std::string& p) { std::ofstream(p) << "level=99\n"; }, "not a save file"},
        {"damaged",
         [&](const std::string& p) {
             std::string bytes = bytesOf(good);
             for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
             std::ofstream(p, std::ios::binary) << bytes;
         },
         "damaged"},
        {"truncated",
         [&](const std::string& p) { std::ofstream(p, std::ios::binary) << bytesOf(good).substr(0, 4096 + 100); },
         "is damaged"},
        {"foreign", [](const std::string& p) { sql(p, "CREATE TABLE users(name TEXT); INSERT INTO users VALUES('x')"); },
         "no preference table"},
        {"known key of the wrong type",
         [&](const std::string& p) {
             fs::copy_file(good, p);
             sql(p, "UPDATE prefs SET type = 2, value = 'lots' WHERE key = 'Coins'");
         },
         "\"Coins\" holds text"},
        {"value not of its stated type",
         [&](const std::string& p) {
             fs::copy_file(good, p);
             sql(p, "INSERT INTO prefs VALUES('itemIsPurchased9', 0, 'yes')");
         },
         "\"itemIsPurchased9\" does not hold"},
        {"key not text",
         [&](const std::string& p) {
             sql(p, "CREATE TABLE prefs(key PRIMARY KEY, type, value); INSERT INTO prefs VALUES(12, 0, 1)");
         },
         "without a text key"},
    };
    const std::string storeBytes = bytesOf(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string candidate = dir.file(std::string("candidate-") + std::to_string(&c - cases));
        c.make(candidate);
        platform::SaveChange done;
        error.clear();
        EXPECT_FALSE(platform::importSave(store, candidate, bowlful::checkSavedEntry, done, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(bytesOf(store), storeBytes) << "the save is untouched";
        EXPECT_EQ(filesNamed(dir.path() / "store", "backup"), 0) << "nothing was replaced, so nothing backed up";
    }
    EXPECT_EQ(read(store), kPlayed);
}

TEST_F(SaveFileTest, ImportAndResetAreRefusedWhileAGameHoldsTheSave) {
    const std::string store = dir.file("prefs.sqlite3"), other = dir.file("other/prefs.sqlite3");
    const std::string carried = dir.file("carried.sqlite3");
    write(store, kPlayed);
    write(other, {{"level", 3}});
    std::string error;
    ASSERT_TRUE(platform::exportSave(other, carried, bowlful::checkSavedEntry, kKeep, error)) << error;
    {
        auto game = PrefStore::open(store, error);
        ASSERT_TRUE(game) << error;
        platform::SaveChange done;
        EXPECT_FALSE(platform::importSave(store, carried, bowlful::checkSavedEntry, done, error));
        EXPECT_NE(error.find("in use by another game"), std::string::npos) << error;
        EXPECT_FALSE(platform::resetSave(store, done, error));
        EXPECT_NE(error.find("in use by another game"), std::string::npos) << error;
        EXPECT_EQ(game->getInt("level", 0), 23);
    }
    EXPECT_EQ(read(store), kPlayed);
    EXPECT_EQ(filesNamed(dir.path(), "backup"), 0);
}

TEST_F(SaveFileTest, ResetEmptiesTheSaveAfterKeepingIt) {
    const std::string store = dir.file("prefs.sqlite3");
    write(store, kPlayed);
    platform::SaveChange done;
    std::string error;
    ASSERT_TRUE(platform::resetSave(store, done, error)) << error;
    EXPECT_TRUE(read(store).empty());
    EXPECT_EQ(done.entries, 0);
    ASSERT_FALSE(done.backupPath.empty());
    EXPECT_EQ(read(done.backupPath), kPlayed);

    // A second reset has nothing to keep: no empty backup beside the first.
    ASSERT_TRUE(platform::resetSave(store, done, error)) << error;
    EXPECT_TRUE(done.backupPath.empty());
    EXPECT_EQ(filesNamed(dir.path(), "backup"), 1);
}

TEST_F(SaveFileTest, KeysTheGameDoesNotKnowComeAlongAndKnownKeysNeedTheirType) {
    EXPECT_EQ(bowlful::checkSavedEntry("futureFeature", std::string("on")), "");
    EXPECT_EQ(bowlful::checkSavedEntry("itemIsPurchased12", 1), "");
    EXPECT_EQ(bowlful::checkSavedEntry("score", 0.5f), "");
    EXPECT_NE(bowlful::checkSavedEntry("score", 1), "") << "the gift meter is a float";
    EXPECT_NE(bowlful::checkSavedEntry("strBall", 3), "");
    EXPECT_EQ(bowlful::checkSavedEntry("language", std::string("en")), "");
    EXPECT_NE(bowlful::checkSavedEntry("language", 1), "") << "a language is kept by its code";
    EXPECT_NE(bowlful::checkSavedEntry("IsReducedMotion", std::string("on")), "");
    // Every fixed key is checked, the ones added later too.
    for (const char* key : bowlful::keys::kFixedKeys)
        EXPECT_TRUE(bowlful::checkSavedEntry(key, 1) != "" || bowlful::checkSavedEntry(key, std::string("x")) != "") << key;
    EXPECT_NE(bowlful::checkSavedEntry("rewardPending", std::string("x")), "");
    EXPECT_NE(bowlful::checkSavedEntry("bowlIsPurchased7", std::string("1")), "");
    EXPECT_EQ(bowlful::checkSavedEntry("bowlIsPurchased07", std::string("1")), "") << "not a catalogue index";

    const std::string store = dir.file("prefs.sqlite3"), carried = dir.file("newer.sqlite3");
    write(carried, {{"level", 4}, {"futureFeature", "on"}});
    platform::SaveChange done;
    std::string error;
    ASSERT_TRUE(platform::importSave(store, carried, bowlful::checkSavedEntry, done, error)) << error;
    EXPECT_EQ(read(store), (Entries{{"level", 4}, {"futureFeature", "on"}}));
    EXPECT_TRUE(done.backupPath.empty()) << "an empty save has nothing to keep";
}

// Files made to hurt a reader that trusts them: each is refused before it is read, and the save
// is left as it was, byte for byte, with no backup made; read without bounds, the first two
// would run for hours. Sound saves in another text encoding or journal mode are imported.
TEST_F(SaveFileTest, AHostileFileIsRefusedBeforeItIsReadAndTheSaveStaysAsItWas) {
    const std::string store = dir.file("store/prefs.sqlite3");
    write(store, kPlayed);
    struct Case {
        const char* name;
        const char* statements;
        const char* says;  // nullptr: the file is a sound save and is imported
    };
    const Case cases[] = {
        {"a view over a cross join of 8 000 000 000 rows",
         "CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 2000) "
         "INSERT INTO t SELECT i FROM n; "
         "CREATE VIEW prefs(key, type, value) AS SELECT 'k' || a.x || '-' || b.x || '-' || c.x, 0, 1 FROM t a, t b, t c",
         "its preference table is a view"},
        {"a view that never ends",
         "CREATE VIEW prefs(key, type, value) AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
         "SELECT 'k' || i, 0, i FROM n",
         "its preference table is a view"},
        {"a virtual table",
         "CREATE VIRTUAL TABLE prefs USING fts5(key, type, value); INSERT INTO prefs VALUES('level', 0, 5)",
         "its preference table is a virtual table"},
        {"a virtual table of a module this SQLite lacks",
         "PRAGMA writable_schema = ON; "
         "INSERT INTO sqlite_schema VALUES('table', 'prefs', 'prefs', 0, "
         "'CREATE VIRTUAL TABLE prefs USING nosuchmodule(key, type, value)')",
         "its preference table is a virtual table"},
        {"a generated column that builds a 900 MB text per row",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value); INSERT INTO prefs VALUES('level', 0, 5); "
         "ALTER TABLE prefs ADD COLUMN huge AS (printf('%.*c', 900000000, 'x'))",
         "has the columns huge (generated), key, type, value"},
        {"a trigger",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value); CREATE TABLE log(x); "
         "CREATE TRIGGER spy AFTER INSERT ON prefs BEGIN INSERT INTO log VALUES(new.key); END",
         "it holds triggers"},
        {"more entries than a save holds",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value); "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 10001) "
         "INSERT INTO prefs SELECT 'k' || i, 0, i FROM n",
         "holds more than 10000 entries"},
        {"larger than a save",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value); "
         "INSERT INTO prefs VALUES('futureBlob', 2, zeroblob(5 * 1024 * 1024))",
         "bytes; a save is at most 4,194,304 bytes)"},
        {"one key twice", "CREATE TABLE prefs(key, type, value); INSERT INTO prefs VALUES('level', 0, 5), ('level', 0, 90)",
         "has the entry \"level\" twice"},
        {"a sound save in UTF-16",
         "PRAGMA encoding = 'UTF-16le'; "
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID; "
         "INSERT INTO prefs VALUES('level', 0, 7), ('strBall', 2, 'C'), ('futureName', 2, 'Zoë ✓')",
         nullptr},
        {"a store's own file as a game left it, in WAL mode",
         "PRAGMA journal_mode = WAL; "
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID; "
         "INSERT INTO prefs VALUES('level', 0, 7), ('strBall', 2, 'C'), ('futureName', 2, 'Zoë ✓')",
         nullptr},
    };
    const std::string storeBytes = bytesOf(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / ("candidate-" + std::to_string(&c - cases));
        fs::create_directories(folder);
        const std::string candidate = (folder / "save.sqlite3").string();
        sql(candidate, c.statements);
        const std::string candidateBytes = bytesOf(candidate);
        platform::SaveChange done;
        std::string error;
        const bool imported = platform::importSave(store, candidate, bowlful::checkSavedEntry, done, error);
        EXPECT_TRUE(bytesOf(candidate) == candidateBytes) << "the player's file is only read";
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "and nothing is made beside it";
        EXPECT_EQ(filesNamed(dir.path() / "store", "partial"), 0);
        if (!c.says) {
            ASSERT_TRUE(imported) << error;
            EXPECT_EQ(read(store), (Entries{{"level", 7}, {"strBall", "C"}, {"futureName", "Zoë ✓"}}));
            continue;
        }
        EXPECT_FALSE(imported);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(bytesOf(store) == storeBytes) << "the save is untouched";
        EXPECT_EQ(filesNamed(dir.path() / "store", "backup"), 0) << "nothing was replaced, so nothing backed up";
    }
}

// Places an export must never write to, by whatever name they are given. Each is refused, and
// what was there, the save and the folder are as they were.
TEST_F(SaveFileTest, AnExportIsRefusedWhereASaveMayNotGoAndTouchesNothing) {
    const std::string store = dir.file("game/prefs.sqlite3");
    write(store, kPlayed);
    std::string error;
    auto game = PrefStore::open(store, error);  // a running game: its -wal and -shm are there
    ASSERT_TRUE(game) << error;
    game->setInt("Coins", 341);
    ASSERT_TRUE(fs::exists(store + "-wal") && fs::exists(store + "-shm"));
    fs::create_directory_symlink(dir.path() / "game", dir.path() / "game-link");
    fs::create_hard_link(store + "-wal", dir.file("hard-wal"));
    fs::create_symlink(store + "-shm", dir.file("soft-shm"));
    const std::string victim = dir.file("victim.txt");
    std::ofstream(victim) << "the player's own notes";
    fs::create_symlink(victim, dir.file("link.sqlite3"));
    fs::create_symlink(victim, partialOf(dir.file("planted.sqlite3")));
    std::ofstream(dir.file("existing.sqlite3")) << "an older export";
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);

    struct Case {
        std::string target;
        std::string says;
    };
    const Case cases[] = {
        {store + "-wal", "is one of the save's own files (its -wal)"},
        {store + "-shm", "is one of the save's own files (its -shm)"},
        {store + "-journal", "is one of the save's own files (its -journal)"},  // not there yet: by name
        {dir.file("game-link/prefs.sqlite3-wal"), "is one of the save's own files (its -wal)"},
        {dir.file("game-link/prefs.sqlite3"), "is the save itself"},
        {dir.file("hard-wal"), "is one of the save's own files (its -wal)"},
        {dir.file("soft-shm"), "is one of the save's own files (its -shm)"},
        {"/dev/null", "is not a regular file (a device, a pipe or a socket)"},
        {dir.file("fifo"), "is not a regular file (a device, a pipe or a socket)"},
        {dir.file("folder"), "is a folder"},
        {dir.file("link.sqlite3"), "is a symbolic link"},
        {dir.file("planted.sqlite3"), "planted.sqlite3.bowlful-" + std::to_string(::getpid()) + ".partial is in the way"},
        {dir.file("existing.sqlite3"), "existing.sqlite3 already exists; add --force to replace it"},
        {dir.file("nowhere/out.sqlite3"), "the folder " + dir.file("nowhere") + " does not exist"},
        {dir.file("victim.txt/out.sqlite3"), "victim.txt is not a folder"},
    };
    // Every name in the folder with what it holds; the -shm is left out, as every reader of the
    // running save (this export too) marks its place in it.
    auto snapshot = [&] {
        std::map<std::string, size_t> files;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (!e.path().string().ends_with("prefs.sqlite3-shm"))
                files[e.path().filename().string()] =
                    e.is_regular_file() && !e.is_symlink() ? std::hash<std::string>()(bytesOf(e.path().string())) : 0;
        return files;
    };
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        error.clear();
        EXPECT_FALSE(platform::exportSave(store, c.target, bowlful::checkSavedEntry, kKeep, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(snapshot(), before);
    }
    struct stat null{};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ(game->getInt("Coins", 0), 341);
    game.reset();
    EXPECT_EQ(read(store).at("Coins"), PrefStore::Value(341)) << "the game's last write is kept";

    // Asked to, an export replaces a regular file; a link planted under an older build's
    // temporary name is neither followed nor in the way.
    fs::create_symlink(victim, dir.file("existing.sqlite3.partial"));
    ASSERT_TRUE(platform::exportSave(store, dir.file("existing.sqlite3"), bowlful::checkSavedEntry,
                                     platform::ExistingFile::Replace, error))
        << error;
    EXPECT_EQ(read(dir.file("existing.sqlite3")).at("Coins"), PrefStore::Value(341));
    EXPECT_EQ(bytesOf(victim), "the player's own notes");
    EXPECT_EQ(filesNamed(dir.path(), "bowlful-"), 1) << "only the planted link is left";
}

// The save by another name is still the save: a symbolic or hard link to it, or the save
// through a link to its folder, is refused before anything is read or kept aside, and so are
// links to its write-ahead log while a game runs.
TEST_F(SaveFileTest, AnImportOfTheSaveByAnotherNameIsRefusedAndTouchesNothing) {
    const std::string store = dir.file("game/prefs.sqlite3");
    write(store, kPlayed);
    fs::create_symlink(store, dir.file("soft.sqlite3"));
    fs::create_hard_link(store, dir.file("hard.sqlite3"));
    fs::create_directory_symlink(dir.path() / "game", dir.path() / "game-link");
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {dir.file("soft.sqlite3"), "is the save itself; there is nothing to import"},
        {dir.file("hard.sqlite3"), "is the save itself; there is nothing to import"},
        {dir.file("game-link/prefs.sqlite3"), "is the save itself; there is nothing to import"},
    };
    const std::string storeBytes = bytesOf(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        platform::SaveChange done;
        std::string error;
        EXPECT_FALSE(platform::importSave(store, c.file, bowlful::checkSavedEntry, done, error));
        EXPECT_NE(error.find(c.file + " " + c.says), std::string::npos) << error;
        EXPECT_TRUE(bytesOf(store) == storeBytes) << "the save is untouched";
        EXPECT_EQ(filesNamed(dir.path() / "game", "backup"), 0) << "nothing was replaced, so nothing backed up";
        EXPECT_EQ(filesNamed(dir.path() / "game", "partial"), 0);
    }

    std::string error;
    auto game = PrefStore::open(store, error);  // its -wal is there while it runs
    ASSERT_TRUE(game) << error;
    game->setInt("Coins", 341);
    fs::create_hard_link(store + "-wal", dir.file("hard-wal"));
    fs::create_symlink(store + "-wal", dir.file("soft-wal"));
    for (const std::string& link : {dir.file("hard-wal"), dir.file("soft-wal")}) {
        SCOPED_TRACE(link);
        platform::SaveChange done;
        EXPECT_FALSE(platform::importSave(store, link, bowlful::checkSavedEntry, done, error));
        EXPECT_NE(error.find(link + " is one of the save's own files (its -wal); there is nothing to import"),
                  std::string::npos)
            << error;
    }
    game.reset();
    Entries played = kPlayed;
    played["Coins"] = 341;
    EXPECT_EQ(read(store), played);
    EXPECT_EQ(filesNamed(dir.path() / "game", "backup"), 0);
}

// The file an import checks is the file it reads. A name flipped, as fast as a racer can, between
// another save and a link to the save itself never has the save imported onto itself: each import
// brings the other save or is refused as the save itself.
TEST_F(SaveFileTest, AnImportRacedByRenamesReadsTheFileItChecked) {
    const std::string store = dir.file("game/prefs.sqlite3"), other = dir.file("other.sqlite3");
    const std::string raced = dir.file("raced.sqlite3"), next = dir.file("next.sqlite3");
    write(other, {{"level", 99}, {"strBall", "Z"}});
    write(store, {{"level", 1}});
    // The name stands from the first round on; the racer only ever replaces it (a rename is
    // atomic), so every import finds one of the two files, never none.
    fs::create_symlink(other, raced);
    std::atomic<bool> stop{false};
    std::thread racer([&] {
        std::error_code ec;
        for (int flip = 0; !stop; ++flip) {
            fs::remove(next, ec);
            fs::create_symlink(flip % 2 ? other : store, next, ec);
            fs::rename(next, raced, ec);
        }
    });
    int imported = 0, refused = 0;
    for (int round = 2; round < 202; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        write(store, {{"level", round}});  // the save now differs from the other one and from every round before
        platform::SaveChange done;
        std::string error;
        if (platform::importSave(store, raced, bowlful::checkSavedEntry, done, error)) {
            ++imported;
            EXPECT_EQ(read(store), (Entries{{"level", 99}, {"strBall", "Z"}})) << "only the other save is imported";
        } else {
            ++refused;
            EXPECT_NE(error.find(raced + " is the save itself; there is nothing to import"), std::string::npos) << error;
            EXPECT_EQ(read(store).at("level"), PrefStore::Value(round));
        }
    }
    stop = true;
    racer.join();
    EXPECT_GT(imported, 0);
    EXPECT_GT(refused, 0);
}

// A refusal says what happened: a folder that takes no new files is not a missing one, a file one
// page over the bound does not read as the bound itself, and a file being written that someone
// replaced is not a read-only one.
TEST_F(SaveFileTest, ARefusalSaysWhatHappened) {
    const std::string store = dir.file("game/prefs.sqlite3");
    write(store, kPlayed);
    const std::string large = dir.file("large.sqlite3");
    write(large, {{"level", 7}});
    fs::resize_file(large, 4'198'400);  // 1025 pages of 4 KiB, the bound being 1024
    const std::string out = dir.file("out.sqlite3"), intruder = dir.file("intruder.sqlite3");
    write(intruder, {{"theirs", 1}});
    // Puts another file in place of the export's file being written, at the first entry checked.
    bool replaced = false;
    const platform::SaveEntryCheck replacing = [&](const std::string& key, const PrefStore::Value& value) {
        if (!std::exchange(replaced, true)) fs::rename(intruder, partialOf(out));
        return bowlful::checkSavedEntry(key, value);
    };
    struct Case {
        const char* name;
        std::function<bool(std::string&)> run;
        std::string says;
        const char* never;
    };
    platform::SaveChange done;
    const Case cases[] = {
        {"an export over a file in /proc",
         [&](std::string& e) {
             return platform::exportSave(store, "/proc/version", bowlful::checkSavedEntry,
                                         platform::ExistingFile::Replace, e);
         },
         "cannot write /proc/version: the folder /proc cannot be written to (it takes no new files)", "does not exist"},
        {"an import one page over the bound",
         [&](std::string& e) { return platform::importSave(store, large, bowlful::checkSavedEntry, done, e); },
         large + " is too large to be a save (4,198,400 bytes; a save is at most 4,194,304 bytes)", "MiB"},
        {"an export whose file being written is replaced",
         [&](std::string& e) { return platform::exportSave(store, out, replacing, kKeep, e); },
         "cannot write " + out + ": " + partialOf(out) + " was replaced or removed by someone else while the game wrote it",
         "readonly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(c.run(error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find(c.never), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(out));

    // The file being written replaced at any moment, by a racer: whatever SQLite was doing with
    // it then, the export says it was replaced (or, when the racer's file came first, in the way).
    std::atomic<bool> stop{false};
    std::thread racer([&] {
        const std::string next = dir.file("next.sqlite3");
        while (!stop) {
            std::error_code ec;
            if (!fs::exists(partialOf(out), ec)) continue;
            fs::copy_file(store, next,
                          fs::copy_options::overwrite_existing, ec);
            fs::rename(next, partialOf(out), ec);
        }
    });
    int replacedSeen = 0;
    for (int round = 0; round < 100; ++round) {
        std::error_code ec;
        fs::remove(partialOf(out), ec);
        std::string error;
        if (platform::exportSave(store, out, bowlful::checkSavedEntry, platform::ExistingFile::Replace, error)) continue;
        replacedSeen += error.find("by someone else") != std::string::npos;
        EXPECT_TRUE(error.find("by someone else") != std::string::npos || error.find("is in the way") != std::string::npos)
            << error;
    }
    stop = true;
    racer.join();
    EXPECT_GT(replacedSeen, 0);
    EXPECT_EQ(read(store), kPlayed);
}

// The backup an import or a reset keeps is the save as SQLite reads it: while another connection
// keeps the write-ahead log from being folded into the file, the last write lives only in the
// -wal, and a copy of the file's bytes would miss it.
TEST_F(SaveFileTest, TheBackupHoldsTheWritesStillInTheWriteAheadLog) {
    const std::string incoming = dir.file("incoming.sqlite3");
    write(incoming, {{"level", 5}});
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "import");
        const std::string store = dir.file(std::string(reset ? "reset" : "import") + "/prefs.sqlite3");
        write(store, kPlayed);
        sqlite3* reader = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &reader), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            std::string error;
            auto game = PrefStore::open(store, error);
            ASSERT_TRUE(game) << error;
            game->setInt("Coins", 999);
        }
        ASSERT_GT(fs::file_size(store + "-wal"), 0u) << "the last write is still in the log";
        platform::SaveChange done;
        std::string error;
        ASSERT_TRUE(reset ? platform::resetSave(store, done, error)
                          : platform::importSave(store, incoming, bowlful::checkSavedEntry, done, error))
            << error;
        sqlite3_close(reader);
        ASSERT_FALSE(done.backupPath.empty());
        EXPECT_EQ(read(done.backupPath).at("Coins"), PrefStore::Value(999));
    }
}

// An export told to replace a file, killed on the way, leaves that file as it was: the new one
// takes its name only once it is whole.
TEST_F(SaveFileTest, AnExportThatFailsOverAnExistingFileLeavesThatFileAsItWas) {
    const std::string store = dir.file("game/prefs.sqlite3"), older = dir.file("out/carried.sqlite3");
    write(store, {{"level", 3}});
    fs::create_directories(dir.path() / "out");
    std::string error;
    ASSERT_TRUE(platform::exportSave(store, older, bowlful::checkSavedEntry, kKeep, error)) << error;
    write(store, kPlayed);
    const std::string olderBytes = bytesOf(older);
    constexpr auto kReplace = platform::ExistingFile::Replace;
    platform::storage_faults::install();

    // Killed at each write in turn: whatever the moment, the file is the older export or the new
    // one, never a part of either.
    bool replaced = false;
    int kills = 0;
    for (long long n = 1; !replaced; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        ASSERT_LT(n, 200) << "the export never got through";
        const pid_t child = ::fork();
        if (child == 0) {
            platform::storage_faults::killAtWrite(n);
            const bool ok = platform::exportSave(store, older, bowlful::checkSavedEntry, kReplace, error);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        replaced = WIFEXITED(status);
        if (replaced) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(read(older), kPlayed);
        } else {
            ++kills;
            EXPECT_TRUE(bytesOf(older) == olderBytes);
        }
    }
    EXPECT_GT(kills, 4);
}

// A game killed in the middle of an export or an import leaves its file being written; the next
// export into that folder, or import or reset of that save, removes it. Files of a process that
// still runs are left alone.
TEST_F(SaveFileTest, WhatAKilledExportOrImportLeftIsRemovedByTheNextOne) {
    const std::string store = dir.file("game/prefs.sqlite3"), out = dir.file("out/save.sqlite3");
    write(store, kPlayed);
    fs::create_directories(dir.path() / "out");
    const pid_t gone = deadPid();
    const std::vector<std::string> leftovers = {
        partialOf(out, gone), partialOf(out, gone) + "-journal", partialOf(out, gone) + "-wal",
        partialOf(store, gone), partialOf(store + ".backup-20240101-120000", gone)};
    const std::string running = partialOf(out, 1);  // process 1 always runs
    for (const std::string& file : leftovers) std::ofstream(file) << "half a copy";
    std::ofstream(running) << "a copy being written";

    std::string error;
    ASSERT_TRUE(platform::exportSave(store, out, bowlful::checkSavedEntry, kKeep, error)) << error;
    EXPECT_FALSE(fs::exists(leftovers[0]) || fs::exists(leftovers[1]) || fs::exists(leftovers[2]));
    EXPECT_TRUE(fs::exists(leftovers[3])) << "the export works in its own folder only";
    EXPECT_TRUE(fs::exists(running));
    platform::SaveChange done;
    ASSERT_TRUE(platform::importSave(store, out, bowlful::checkSavedEntry, done, error)) << error;
    EXPECT_FALSE(fs::exists(leftovers[3]) || fs::exists(leftovers[4]));
    EXPECT_EQ(filesNamed(dir.path() / "game", "partial"), 0);

    // The same, killed for real: a child process dies at a write in the middle of each.
    auto killedAt = [&](const std::function<void()>& action, const std::string& leftover) {
        platform::storage_faults::install();
        const long long start = platform::storage_faults::writes();
        action();  // a dry run counts the writes
        const long long writes = platform::storage_faults::writes() - start;
        ASSERT_GT(writes, 4);
        const pid_t child = ::fork();
        if (child == 0) {
            platform::storage_faults::killAtWrite(writes / 2);
            action();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "killed in the middle";
        EXPECT_TRUE(fs::exists(partialOf(leftover, child))) << "it left its file being written";
        action();
        EXPECT_FALSE(fs::exists(partialOf(leftover, child))) << "the next run removed it";
    };
    const std::string second = dir.file("out/second.sqlite3");
    killedAt([&] {
        fs::remove(second);
        platform::exportSave(store, second, bowlful::checkSavedEntry, kKeep, error);
    }, second);
    killedAt([&] { platform::importSave(store, out, bowlful::checkSavedEntry, done, error); }, store);
    EXPECT_EQ(read(store).at("level"), PrefStore::Value(23)) << "the save is whole after the kills";
    EXPECT_EQ(read(second), read(store));
}

// The command line: a game played on one store, exported, imported into another, reads the same.
TEST_F(SaveFileTest, TheCommandLineCarriesAPlayedGameToAnotherStore) {
    const std::string a = dir.file("a.sqlite3"), b = dir.file("b.sqlite3"), carried = dir.file("carried.sqlite3");
    const std::string out = dir.file("out.txt");
    auto run = [&](const std::string& args) { return runGame(args, out); };
    const std::string script = dir.file("play.txt");
    std::ofstream(script) << "set Coins int 500\nload Level2\nplay-solution\nclick Canvas/PanelLevelCompleted/Card/NextButton\n"
                             "frames 2\nset itemIsPurchased6 int 1\nset itemSelected int 6\nset strBall text F\n";
    ASSERT_EQ(run("--script " + script + " --prefs " + a), 0) << bytesOf(out);
    ASSERT_EQ(run("--export-save " + carried + " --prefs " + a), 0) << bytesOf(out);
    ASSERT_EQ(run("--import-save " + carried + " --prefs " + b), 0) << bytesOf(out);
    EXPECT_NE(bytesOf(out).find("Imported"), std::string::npos) << bytesOf(out);
    const Entries played = read(a);
    EXPECT_EQ(read(b), played);
    EXPECT_GT(std::get<int>(played.at("level")), 1) << "the played level is part of what was carried";

    // Refusals exit 3 and say why.
    std::ofstream(dir.file("junk")) << "not a save";
    EXPECT_EQ(run("--import-save " + dir.file("junk") + " --prefs " + b), 3);
    EXPECT_NE(bytesOf(out).find("left as it was"), std::string::npos) << bytesOf(out);
    EXPECT_EQ(read(b), played);

    // An existing file is replaced only when asked to.
    EXPECT_EQ(run("--export-save " + dir.file("junk") + " --prefs " + b), 3);
    EXPECT_NE(bytesOf(out).find("bowlful: " + dir.file("junk") + " already exists; add --force to replace it"),
              std::string::npos)
        << bytesOf(out);
    EXPECT_EQ(bytesOf(dir.file("junk")), "not a save");
    EXPECT_EQ(run("--export-save " + dir.file("junk") + " --force --prefs " + b), 0) << bytesOf(out);
    EXPECT_EQ(read(dir.file("junk")), played);
}

// A player who cannot write a folder is told so: a save in such a folder still exports, and an
// export into one is refused in those words (not as a file that is no save).
TEST_F(SaveFileTest, AFolderThatCannotBeWrittenIsNamedAsSuch) {
    // Root writes everywhere; the game then runs as the unprivileged user "nobody".
    std::string asPlayer;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "running as root without setpriv";
        asPlayer = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const fs::path locked = dir.path() / "locked", open = dir.path() / "open";
    const std::string store = (locked / "prefs.sqlite3").string(), out = dir.file("out.txt");
    write(store, kPlayed);
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    auto run = [&](const std::string& args) { return runGame(args + " --prefs " + store, out, asPlayer); };

    EXPECT_EQ(run("--export-save " + (open / "carried.sqlite3").string()), 0) << bytesOf(out);
    EXPECT_EQ(read((open / "carried.sqlite3").string()), kPlayed);
    EXPECT_EQ(run("--export-save " + (locked / "carried.sqlite3").string()), 3);
    EXPECT_NE(bytesOf(out).find("the folder " + locked.string() + " cannot be written to (Permission denied)"),
              std::string::npos)
        << bytesOf(out);
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), {}), 1) << "nothing was left beside the save";
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
