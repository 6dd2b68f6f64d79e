#include "platform/save_file.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

// One SQLite connection, closed when it goes.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }

    bool open(const std::string& path, int flags, std::string& error) {
        const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            return false;
        }
        sqlite3_busy_timeout(db, 2000);
        return true;
    }
    bool exec(const char* sql, std::string& error) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        error = sqlite3_errmsg(db);
        return false;
    }
    // The first column of each row of `sql`, as text (a null reads as an empty optional).
    bool column(const char* sql, std::vector<std::optional<std::string>>& out, std::string& error) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (text && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
                out.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))));
            else
                out.emplace_back(std::nullopt);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_OK) return true;
        error = sqlite3_errmsg(db);
        return false;
    }
};

// Copies the whole of `from` into the file `to` (made or overwritten) with SQLite's online
// backup, then makes the copy a single file with a plain rollback journal.
bool copyDatabase(sqlite3* from, const std::string& to, std::string& error) {
    Db dest;
    if (!dest.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
    sqlite3_backup* backup = sqlite3_backup_init(dest.db, "main", from, "main");
    if (!backup) {
        error = sqlite3_errmsg(dest.db);
        return false;
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        error = sqlite3_errstr(stepped);
        return false;
    }
    return dest.exec("PRAGMA journal_mode=DELETE", error);
}

// A folder of its own for the checked copy of a save, removed with everything in it.
struct TempFolder {
    fs::path path;
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    bool make(std::string& error) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "bowlful-save-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) {
            error = "cannot make a temporary folder to check the save in";
            return false;
        }
        path = pattern;
        return true;
    }
};

// Takes a still copy of the save in `file` into `copy` and checks all of it: a sound SQLite
// file with the preference table, every entry readable by the store and accepted by `check`.
// The copy is what goes on, so the file cannot change between the check and its use.
// A player's file to import is only read; the store to export is opened as a game opens it, so
// its -wal and -shm go away on closing as they do after a game.
enum class Source { File, Store };
bool checkedCopy(Source kind, const std::string& file, const std::string& copy, const SaveEntryCheck& check,
                 int& entries, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = file + " is not a file";
        return false;
    }
    {
        Db source;
        if (!source.open(file, kind == Source::File ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, error))
            return false;
        std::string why;
        if (!copyDatabase(source.db, copy, why)) {
            error = file + " is not a save file (" + why + ")";
            return false;
        }
    }
    Db db;
    if (!db.open(copy, SQLITE_OPEN_READWRITE, error)) return false;
    std::vector<std::optional<std::string>> rows;
    std::string why;
    if (!db.column("PRAGMA quick_check", rows, why) || rows.empty() || rows[0] != "ok") {
        error = file + " is damaged (" + (why.empty() && !rows.empty() && rows[0] ? *rows[0] : why) + ")";
        return false;
    }
    rows.clear();
    if (!db.column("SELECT name FROM pragma_table_info('prefs') WHERE name IN ('key', 'type', 'value')", rows,
                   why) ||
        rows.size() != 3) {
        error = file + " is not a Bowlful save: it holds no preference table";
        return false;
    }
    std::vector<std::optional<std::string>> keys;
    if (!db.column("SELECT CASE WHEN typeof(key) = 'text' THEN key END FROM prefs", keys, why)) {
        error = file + " cannot be read: " + why;
        return false;
    }
    sqlite3_close_v2(db.db);
    db.db = nullptr;

    // The store reads the copy by its own rules; an entry it leaves out is one the game would lose.
    std::unique_ptr<PrefStore> store = PrefStore::open(copy, why);
    if (!store) {
        error = file + " cannot be read as a save: " + why;
        return false;
    }
    for (const auto& key : keys) {
        if (!key) {
            error = file + " has an entry without a text key";
            return false;
        }
        const std::optional<PrefStore::Value> value = store->value(*key);
        if (!value) {
            error = file + ": the entry \"" + *key + "\" does not hold a value of its stated type";
            return false;
        }
        if (check) {
            const std::string refused = check(*key, *value);
            if (!refused.empty()) {
                error = file + ": " + refused;
                return false;
            }
        }
    }
    entries = static_cast<int>(keys.size());
    return true;
}

// Holds the store against every other game while the save changes under it, and keeps the
// save as it is now in a backup beside it.
struct HeldStore {
    std::unique_ptr<PrefStore> store;

    bool hold(const std::string& storePath, SaveChange& done, std::string& error) {
        store = PrefStore::open(storePath, error);
        if (!store) return false;
        // A damaged save was moved aside on opening; that file is the backup there is.
        if (!store->movedAsidePath().empty()) {
            done.backupPath = store->movedAsidePath();
            return true;
        }
        Db db;
        std::vector<std::optional<std::string>> count;
        if (!db.open(storePath, SQLITE_OPEN_READWRITE, error) ||
            !db.column("SELECT count(*) FROM prefs", count, error))
            return false;
        if (count.empty() || count[0] == "0") return true;  // nothing to keep
        const std::string backup = freeSiblingName(storePath, "backup");
        std::string why;
        if (!copyDatabase(db.db, backup, why)) {
            error = "cannot keep a backup of the save at " + backup + ": " + why;
            std::error_code ec;
            fs::remove(backup, ec);
            return false;
        }
        done.backupPath = backup;
        return true;
    }
};

// Runs `sql` on the store's file as one transaction, all or nothing.
bool rewrite(const std::string& storePath, const std::string& attach, const char* sql, SaveChange& done,
             std::string& error) {
    Db db;
    if (!db.open(storePath, SQLITE_OPEN_READWRITE, error)) return false;
    std::string why;
    if (!attach.empty()) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db.db, "ATTACH DATABASE ?1 AS incoming", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, attach.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            error = "cannot read the checked save: " + std::string(sqlite3_errmsg(db.db));
            return false;
        }
    }
    if (!db.exec("PRAGMA synchronous=FULL", why) || !db.exec("BEGIN IMMEDIATE", why)) {
        error = "cannot change the save at " + storePath + ": " + why;
        return false;
    }
    if (!db.exec(sql, why) || !db.exec("COMMIT", why)) {
        std::string ignored;
        db.exec("ROLLBACK", ignored);
        error = "cannot change the save at " + storePath + " (nothing was changed): " + why;
        return false;
    }
    std::vector<std::optional<std::string>> count;
    if (db.column("SELECT count(*) FROM prefs", count, why) && !count.empty() && count[0])
        done.entries = std::stoi(*count[0]);
    return true;
}

}  // namespace

bool exportSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
                std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(storePath, ec)) {
        error = "there is no save at " + storePath + " yet";
        return false;
    }
    if (fs::equivalent(storePath, file, ec)) {
        error = file + " is the save itself; export it to another file";
        return false;
    }
    TempFolder temp;
    if (!temp.make(error)) return false;
    const std::string copy = (temp.path / "save.sqlite3").string();
    int entries = 0;
    std::string why;
    if (!checkedCopy(Source::Store, storePath, copy, check, entries, why)) {
        error = "the save cannot be exported: " + why;
        return false;
    }
    // Written beside the target and renamed over it, so a failed export leaves no half file.
    const std::string partial = file + ".partial";
    Db db;
    if (!db.open(copy, SQLITE_OPEN_READONLY, error)) return false;
    if (!copyDatabase(db.db, partial, why) || ::rename(partial.c_str(), file.c_str()) != 0) {
        if (why.empty()) why = std::strerror(errno);
        fs::remove(partial, ec);
        fs::remove(partial + "-journal", ec);
        error = "cannot write " + file + ": " + why;
        return false;
    }
    return true;
}

bool importSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
                SaveChange& done, std::string& error) {
    done = {};
    std::error_code ec;
    if (fs::equivalent(storePath, file, ec)) {
        error = file + " is the save itself; there is nothing to import";
        return false;
    }
    TempFolder temp;
    if (!temp.make(error)) return false;
    const std::string copy = (temp.path / "save.sqlite3").string();
    int entries = 0;
    if (!checkedCopy(Source::File, file, copy, check, entries, error)) return false;
    HeldStore held;
    if (!held.hold(storePath, done, error)) return false;
    return rewrite(storePath, copy,
                   "DELETE FROM main.prefs; "
                   "INSERT INTO main.prefs(key, type, value) SELECT key, type, value FROM incoming.prefs",
                   done, error);
}

bool resetSave(const std::string& storePath, SaveChange& done, std::string& error) {
    done = {};
    HeldStore held;
    if (!held.hold(storePath, done, error)) return false;
    return rewrite(storePath, "", "DELETE FROM prefs", done, error);
}

}  // namespace platform
