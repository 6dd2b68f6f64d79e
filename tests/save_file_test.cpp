// Save export, import and reset: through the platform's API with the game's key check, and
// once end to end through the game executable's command line.

#include "platform/save_file.h"
#include "profile/Keys.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/runtime.h"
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
    {"themeIsPurchased3", 1}, {"IsSound", 0},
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

// The command line: a game played on one store, exported, imported into another, reads the same.
TEST_F(SaveFileTest, TheCommandLineCarriesAPlayedGameToAnotherStore) {
    const std::string a = dir.file("a.sqlite3"), b = dir.file("b.sqlite3"), carried = dir.file("carried.sqlite3");
    const std::string out = dir.file("out.txt");
    auto run = [&](const std::string& args) {
        const int status = std::system((std::string(BOWLFUL_EXE " ") + args + " >" + out + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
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
}

}  // namespace
