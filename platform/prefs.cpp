#include "platform/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "platform/folders.h"
#include "platform/prefs_lock.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// The `type` column. Written to players' files: never renumber. It is the Value's index.
enum StoredType : int { kInt = 0, kFloat = 1, kText = 2 };
static_assert(std::is_same_v<std::variant_alternative_t<kInt, PrefStore::Value>, int>);
static_assert(std::is_same_v<std::variant_alternative_t<kFloat, PrefStore::Value>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<kText, PrefStore::Value>, std::string>);

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Float values compare by bits: -0.0 must replace 0.0, and rewriting the same NaN is no change.
bool sameValue(const PrefStore::Value& a, const PrefStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

// Runs a one-row query such as a pragma and gives its first column as text.
int firstRow(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out = text ? text : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string errnoText(int err) { return std::strerror(err); }

bool noRoomErrno(int err) { return err == ENOSPC || err == EDQUOT; }

// The disk had no room for what SQLite had to write: the file's pages, a journal, or the
// write-ahead log's shared index (a -shm file that cannot grow; SQLite calls that a "disk I/O
// error").
bool lacksRoom(int rc, sqlite3* db) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL || rc == SQLITE_IOERR_SHMSIZE) return true;
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) return false;
    return db && noRoomErrno(sqlite3_system_errno(db));
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Renames a store and its companions, those that are there, to `target` with the same suffixes,
// so the set still opens together in sqlite3 for a look at what went wrong. `withFile` false
// moves the companions only. False with `error` saying what could not be moved.
bool moveSetAside(const std::string& path, const std::string& target, bool withFile, std::string& error) {
    std::error_code ec;
    if (withFile && ::rename(path.c_str(), target.c_str()) != 0) {
        error = "could not move it to " + target + ": " + errnoText(errno);
        return false;
    }
    for (const char* suffix : kCompanions) {
        const std::string from = path + suffix;
        if (fs::exists(from, ec) && ::rename(from.c_str(), (target + suffix).c_str()) != 0) {
            error = (withFile ? "moved the file to " + target + " but " : std::string()) + "could not move " + from +
                    " to " + target + suffix + ": " + errnoText(errno);
            return false;
        }
    }
    return true;
}

bool nonEmptyFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

// The folder the store lives in, made when missing; false with `error` (and `noRoom` when the
// disk had no room for it).
bool makeFolder(const std::string& path, std::string& error, bool& noRoom) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty() || fs::is_directory(parent, ec)) return true;
    fs::create_directories(parent, ec);
    if (!ec) return true;
    error = "Cannot create the folder " + parent.string() + " for preferences: " + ec.message();
    noRoom = noRoomErrno(ec.value());
    return false;
}

}  // namespace

struct PrefStore::Impl {
    std::string path;  // empty for a store in memory only
    std::string movedAside;
    std::unordered_map<std::string, Value> cache;
    // Open while the store can write to its file; null for a store in memory only, and for a
    // file store while it cannot (no room on the disk at start, its file lost under the game):
    // then every commit tries to open it again first.
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    // Held while db is open, and while a file store waits to open it again; let go after SQLite
    // has closed.
    std::unique_ptr<StoreLock> lock;
    // Keys written to memory and not yet committed: those of an open group, and those whose
    // commit failed. They always go to the file together, in one transaction, so what a group
    // wrote stays one commit however many retries it takes.
    std::unordered_set<std::string> dirty;
    int groupDepth = 0;
    // What each key written since the last call of the write hook held before it.
    PrefStore::WriteHook writeHook;
    std::unordered_map<std::string, std::optional<Value>> before;
    bool inHook = false;
    std::string lastError;  // of the last failed commit; empty once one succeeds
    std::uint64_t commits = 0;  // successful commits, for commitCount()
    // The file was found deleted or replaced: whatever is left at the path is set aside before
    // a new file is written there, and the player is told this once it is.
    bool fileLost = false;
    bool lostLogEmptied = false;  // the lost file's write-ahead log was folded into it and emptied
    const char* lostNotice = nullptr;
    // The file as this game last left it, to tell a change made by someone else in place (the
    // same file, written over or committed to by another program) from its own.
    std::optional<StoreLock::Stamp> stamp;
    std::string dataVersion;  // SQLite's count of commits by other connections, as of opening

    ~Impl() { close(); }

    void close() {
        if (!dirty.empty()) commit(false);
        closeDatabase();
    }

    void closeDatabase() {
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        // The lock goes last, after SQLite has checkpointed and closed, so the next game
        // never sees a half-closed file.
        lock.reset();
    }

    enum class Opened { Ok, Corrupt, NoRoom, Failed };
    Opened openDatabase(std::string& why);
    int readWithoutWriting();
    bool reopen(std::string& why);
    // How the file at the path stopped being the game's own.
    enum class Loss { Deleted, Replaced, WrittenOver, CommittedTo };
    std::optional<Loss> lostSinceLastCommit();
    void noticeLostFile(Loss loss);
    int load();
    int save(const std::string& key);
    bool commit(bool byGame);
    bool failed(const std::string& why, bool byGame);
    void put(PrefStore& self, const std::string& key, Value v);
    void endOfWrites(PrefStore& self);

    template <typename T>
    const T* find(const std::string& key) const {
        const auto it = cache.find(key);
        return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
    }
    // The stored value is of another type than asked for: said once per key, since the game
    // then plays on its default and its next write replaces the row.
    mutable std::unordered_set<std::string> reportedType;
    template <typename T>
    const T* findReporting(const std::string& key, const char* wanted) const;
};

PrefStore::Impl::Opened PrefStore::Impl::openDatabase(std::string& why) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto fail = [&](int code) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        const Opened result = isCorruption(code) ? Opened::Corrupt : lacksRoom(code, db) ? Opened::NoRoom : Opened::Failed;
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        return result;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    // Until the file has passed the check, closing must not checkpoint: SQLite would then
    // delete the -wal, which belongs with a damaged file we are about to move aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // SQLite opens any file without complaint; the first read is where garbage shows.
    std::string verdict;
    rc = firstRow(db, "PRAGMA quick_check", verdict);
    if (rc != SQLITE_OK) return fail(rc);
    if (verdict != "ok") {
        // The report spans lines; the log wants one.
        const std::string banner = "*** in database main ***\n";
        if (verdict.starts_with(banner)) verdict.erase(0, banner.size());
        for (char& c : verdict) {
            if (c == '\n') c = ' ';
        }
        why = "integrity check: " + verdict;
        sqlite3_close_v2(db);
        db = nullptr;
        return Opened::Corrupt;
    }

    // WAL with a full sync makes every single write its own durable commit, one fsync each,
    // without rewriting the whole file; a killed game keeps everything it was told was saved.
    std::string mode;
    rc = firstRow(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return fail(rc);
    if (mode != "wal") {
        // Some network file systems cannot share the WAL index; a full-sync rollback journal
        // still keeps every write, only slower.
        Log::write("Preferences at " + path + " use journal mode \"" + mode + "\": WAL is not available there");
    }
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // WITHOUT ROWID: the key is the only index, so a commit touches one b-tree.
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = load();
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = firstRow(db, "PRAGMA data_version", dataVersion);
    if (rc != SQLITE_OK) return fail(rc);
    stamp = lock ? lock->stamp() : std::nullopt;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Opened::Ok;
}

int PrefStore::Impl::load() {
    sqlite3_stmt* rows = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &rows, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        if (!keyText) continue;
        std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
        const int storage = sqlite3_column_type(rows, 2);
        // A row that does not fit its type (edited by hand, or by a newer game) is left out:
        // the game then sees its fallback rather than a misread value, and its next write of
        // the key replaces the row.
        // A store opened again (after no room at start) keeps what the game wrote since.
        if (cache.count(key)) continue;
        std::optional<Value> read;
        switch (sqlite3_column_int(rows, 1)) {
            case kInt: {
                const sqlite3_int64 v = sqlite3_column_int64(rows, 2);
                if (storage == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                    v <= std::numeric_limits<int>::max()) {
                    read = static_cast<int>(v);
                }
                break;
            }
            case kFloat: {
                const sqlite3_int64 bits = sqlite3_column_int64(rows, 2);
                if (storage == SQLITE_INTEGER && bits >= 0 && bits <= 0xffffffffLL) {
                    read = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                }
                break;
            }
            case kText:
                if (storage == SQLITE_TEXT) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
                    read = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(rows, 2)));
                }
                break;
            default:
                break;
        }
        if (read) {
            cache.emplace(std::move(key), std::move(*read));
        } else {
            Log::write("Preference \"" + key + "\" in " + path + " cannot be read as stored; the game reads its default");
        }
    }
    sqlite3_finalize(rows);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes one key's cached value inside the open transaction.
int PrefStore::Impl::save(const std::string& key) {
    const auto it = cache.find(key);
    if (it == cache.end()) return SQLITE_DONE;
    const Value& v = it->second;
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, static_cast<int>(v.index()));
    if (const int* i = std::get_if<int>(&v)) {
        sqlite3_bind_int(upsert, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
        // The float's own bits: exact for every value, NaN included (SQLite turns a NaN
        // REAL into NULL).
        sqlite3_bind_int64(upsert, 3, std::bit_cast<std::uint32_t>(*f));
    } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return rc;
}

// What the file holds, read without writing a byte to the disk: exclusive locking keeps the
// write-ahead log's index in memory instead of a -shm file, and nothing is checkpointed on
// close (a missing -wal is opened empty, which takes no room). For a disk with no room to open
// the store for writing; 0 rows from an empty file. The file is opened for writing only because
// SQLite takes its exclusive lock through that descriptor.
int PrefStore::Impl::readWithoutWriting() {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    std::string tables;
    if (rc == SQLITE_OK) rc = firstRow(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", tables);
    if (rc == SQLITE_OK && tables != "0") rc = load();
    sqlite3_close_v2(db);
    db = nullptr;
    return rc;
}

// The file is not open for writing (no room at start, or lost under the game): lock it and open
// it as at start. After a lost file, whatever is left at the path first goes aside, kept as it
// is: a file put there in its place, or a write-ahead log or journal that is not the new file's.
bool PrefStore::Impl::reopen(std::string& why) {
    if (!lock) {
        bool noRoom = false;
        if (!makeFolder(path, why, noRoom)) return false;
        std::error_code ec;
        const bool found = fs::exists(path, ec);
        lock = StoreLock::take(path, why);  // refused while another game holds the file there
        if (!lock) return false;
        auto setAside = [&](const char* what, bool withFile) {
            const std::string target = freeSiblingName(path, what);
            std::string failure;
            if (!moveSetAside(path, target, withFile, failure)) {
                lock.reset();
                why = "What was left at " + path + " " + failure;
                return false;
            }
            Log::write("Moved what was at " + path + " to " + target + ", kept as it was, to save the game anew");
            return true;
        };
        if (fileLost) {
            // A log at the path is the lost file's own when it could not be emptied (no room):
            // kept on its own, never replayed into a file found in its place or into the new one.
            const bool strayLog = nonEmptyFile(path + "-wal") || nonEmptyFile(path + "-journal");
            if (strayLog && (!found || !lostLogEmptied) && !setAside("leftover", false)) return false;
            if (found) {
                if (!setAside("replaced", true)) return false;
                // The lock went with the file set aside; the new one is locked before SQLite opens it.
                lock = StoreLock::take(path, why);
                if (!lock) return false;
            }
        }
    }
    if (openDatabase(why) != Opened::Ok) return false;  // a damaged file is moved aside at start only
    fileLost = false;
    return true;
}

// Whether the file at the path is still the one the game wrote, as it left it: not deleted, not
// replaced by another file, not written over in place (copied over with cp, say), and not
// committed to by another program.
std::optional<PrefStore::Impl::Loss> PrefStore::Impl::lostSinceLastCommit() {
    if (!lock) return std::nullopt;
    if (!lock->isFileAt(path)) {
        std::error_code ec;
        return fs::exists(path, ec) ? Loss::Replaced : Loss::Deleted;
    }
    if (!db) return std::nullopt;
    if (const auto now = lock->stamp(); now && stamp && *now != *stamp) return Loss::WrittenOver;
    std::string version;
    if (firstRow(db, "PRAGMA data_version", version) == SQLITE_OK && version != dataVersion) return Loss::CommittedTo;
    return std::nullopt;
}

// The file at the path is no longer the one the game writes to (or, with no room to open it,
// the one it read), or someone else changed it under the game. Everything the game holds goes
// to a new file there with the next commit; what was found there is kept aside as it is.
void PrefStore::Impl::noticeLostFile(Loss loss) {
    static constexpr const char* kSaid[] = {"was deleted", "was replaced by another file",
                                            "was written over by another program",
                                            "was written to by another program"};
    Log::write("The save at " + path + " " + kSaid[static_cast<int>(loss)] + " while the game ran; writing the " +
               std::to_string(cache.size()) + " values the game holds to a new file there");
    if (loss == Loss::WrittenOver) {
        // The write-ahead log holds pages of the file as it was before; folded into what was
        // written over it, it would mix the two. It stays as it is, and goes aside on its own.
        if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        lostLogEmptied = false;
    } else {
        // The last commits go into the old file, which may live on under another name (moved, or
        // a hard link), and its write-ahead log is emptied, so the new file never replays it.
        // Another program's commits are in the same log, in order: the file found keeps them.
        lostLogEmptied =
            db && sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
    }
    closeDatabase();
    for (const auto& entry : cache) dirty.insert(entry.first);
    fileLost = true;
    lostNotice = loss == Loss::Deleted ? kSaveDeletedNotice : kSaveReplacedNotice;
}

// Every dirty key in one transaction. `byGame`: a write of the game asked for it (not a retry
// in the background), so a failure is the player's to know about.
bool PrefStore::Impl::commit(bool byGame) {
    if (path.empty() || dirty.empty()) return true;
    // Also while the file waits to be opened again: a new file must get every value, not only
    // those written since.
    if (const auto loss = lostSinceLastCommit()) noticeLostFile(*loss);
    if (!db) {
        std::string why;
        if (!reopen(why)) return failed(why, byGame);
    }
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) {
        rc = save(*it);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        ++commits;
        dirty.clear();
        // Folding the log into the file (SQLite does so now and then as it commits) is this
        // game's own change of it.
        stamp = lock->stamp();
        if (!lastError.empty()) Log::write("Preferences saved again to " + path);
        if (lostNotice) {
            Hooks::emit({HookKind::Notice, lostNotice, {}});
        } else if (!lastError.empty()) {
            Hooks::emit({HookKind::Notice, kSavedAgainNotice, {}});
        }
        lostNotice = nullptr;
        lastError.clear();
        return true;
    }
    const std::string why = sqlite3_errmsg(db);
    // A failed step or commit may leave the transaction open; nothing of it must stay.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failed(why, byGame);
}

bool PrefStore::Impl::failed(const std::string& why, bool byGame) {
    if (lastError.empty()) {
        // Once per run of failures: a game writing every frame must not flood the log.
        Log::write("Could not save preferences to " + path + ": " + why + " (" + std::to_string(dirty.size()) +
                   " values kept in memory; retrying with the next write)");
    }
    lastError = why;
    if (byGame) Hooks::emit({HookKind::Notice, kUnsavedNotice, {}});
    return false;
}

void PrefStore::Impl::put(PrefStore& self, const std::string& key, Value v) {
    auto it = cache.find(key);
    if (it != cache.end()) {
        // Scripts often set the same value every frame; that must not cost an fsync.
        if (sameValue(it->second, v)) return;
        if (writeHook && !inHook && !path.empty()) before.try_emplace(key, it->second);
        it->second = std::move(v);
    } else {
        if (writeHook && !inHook && !path.empty()) before.try_emplace(key, std::nullopt);
        cache.emplace(key, std::move(v));
    }
    if (path.empty()) return;
    dirty.insert(key);
    if (groupDepth == 0) endOfWrites(self);
}

// The writes that belong together are done: the hook sees them once (a retried commit never
// shows them again), and what it writes goes in the same commit.
void PrefStore::Impl::endOfWrites(PrefStore& self) {
    if (writeHook && !before.empty() && !inHook) {
        std::vector<PrefStore::Change> changes;
        changes.reserve(before.size());
        for (auto& [key, value] : before) changes.push_back({key, std::move(value)});
        before.clear();
        ++groupDepth;
        inHook = true;
        writeHook(self, changes);
        inHook = false;
        --groupDepth;
    }
    commit(true);
}

template <typename T>
const T* PrefStore::Impl::findReporting(const std::string& key, const char* wanted) const {
    const auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    if (const T* v = std::get_if<T>(&it->second)) return v;
    if (reportedType.insert(key).second) {
        static constexpr const char* kTypeNames[] = {"a whole number", "a number", "text"};
        Log::write("Preference \"" + key + "\" holds " + kTypeNames[it->second.index()] + ", not " + wanted +
                   "; the game reads its default");
    }
    return nullptr;
}

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::open(const std::string& path, std::string& error) {
    error.clear();
    if (path.empty()) {
        error = "Cannot open preferences: no path given";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    auto opened = [&] { return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl))); };
    // No room on the disk: the game plays on what it could read and saves once a write gets
    // through. Only a file read whole counts; one that cannot be read is refused as before, so a
    // store the game never saw is never overwritten with defaults.
    auto playUnsaved = [&](const std::string& why, const std::string& playsOn) {
        impl->lastError = why;
        Log::write("Preferences at " + path + " cannot be written (" + why + "); the game plays on " + playsOn +
                   " and saves them once a write gets through");
        Hooks::emit({HookKind::Notice, kUnsavedNotice, {}});
        return opened();
    };

    bool noRoom = false;
    if (!makeFolder(path, error, noRoom)) {
        if (!noRoom) return nullptr;
        const std::string why = error;
        error.clear();
        return playUnsaved(why, "empty preferences in memory");
    }

    // Taken before SQLite sees the file, so a second game can neither write to the store nor
    // mistake it for damaged and move it aside.
    impl->lock = StoreLock::take(path, error);
    if (!impl->lock) {
        if (!noRoomErrno(errno)) return nullptr;
        const std::string why = error;
        error.clear();
        return playUnsaved(why, "empty preferences in memory");
    }

    std::string why;
    Impl::Opened result = impl->openDatabase(why);
    if (result == Impl::Opened::Corrupt) {
        const std::string target = freeSiblingName(path, "corrupt");
        std::string failure;
        if (!moveSetAside(path, target, true, failure)) {
            error = "Preferences at " + path + " are damaged (" + why + "); " + failure;
            return nullptr;
        }
        // Its journal files went with it: a -wal holds the latest writes (and SQLite would delete
        // it beside the fresh, empty file), a -journal would be replayed into the fresh store.
        // The lock went with the damaged file; the fresh one is locked before SQLite opens it.
        std::unique_ptr<StoreLock> fresh = StoreLock::take(path, error);
        if (!fresh) return nullptr;
        impl->lock = std::move(fresh);
        impl->movedAside = target;
        Log::write("Preferences at " + path + " were damaged (" + why + "); moved them to " + target +
                   " and started with empty preferences");
        impl->cache.clear();
        result = impl->openDatabase(why);
    }
    if (result == Impl::Opened::NoRoom) {
        const int rc = impl->readWithoutWriting();
        const std::size_t read = impl->cache.size();
        if (rc == SQLITE_OK)
            return playUnsaved(why, read ? "the " + std::to_string(read) + " values read from it" : "empty preferences");
        impl->cache.clear();
    }
    if (result != Impl::Opened::Ok) {
        error = "Cannot open preferences at " + path + ": " + why;
        return nullptr;
    }
    return opened();
}

std::unique_ptr<PrefStore> PrefStore::inMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore(std::make_unique<Impl>()));
}

int PrefStore::getInt(const std::string& key, int fallback) const {
    const int* v = impl_->findReporting<int>(key, "a whole number");
    return v ? *v : fallback;
}

float PrefStore::getFloat(const std::string& key, float fallback) const {
    const float* v = impl_->findReporting<float>(key, "a number");
    return v ? *v : fallback;
}

std::string PrefStore::getString(const std::string& key, const std::string& fallback) const {
    const std::string* v = impl_->findReporting<std::string>(key, "text");
    return v ? *v : fallback;
}

void PrefStore::setInt(const std::string& key, int value) { impl_->put(*this, key, value); }
void PrefStore::setFloat(const std::string& key, float value) { impl_->put(*this, key, value); }
void PrefStore::setString(const std::string& key, const std::string& value) { impl_->put(*this, key, value); }
void PrefStore::setWriteHook(WriteHook hook) {
    impl_->writeHook = std::move(hook);
    impl_->before.clear();
}

std::optional<PrefStore::Value> PrefStore::value(const std::string& key) const {
    const auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> PrefStore::keys() const {
    std::vector<std::string> all;
    all.reserve(impl_->cache.size());
    for (const auto& entry : impl_->cache) all.push_back(entry.first);
    return all;
}

const std::string& PrefStore::path() const { return impl_->path; }
const std::string& PrefStore::movedAsidePath() const { return impl_->movedAside; }
bool PrefStore::hasUnsaved() const { return unsavedCount() > 0; }
std::size_t PrefStore::unsavedCount() const { return impl_->groupDepth == 0 ? impl_->dirty.size() : 0; }
const std::string& PrefStore::lastError() const { return impl_->lastError; }
std::uint64_t PrefStore::commitCount() const { return impl_->commits; }
bool PrefStore::retryUnsaved() { return impl_->groupDepth > 0 || impl_->commit(false); }
void PrefStore::discardUnsaved() {
    impl_->dirty.clear();
    impl_->before.clear();
}

PrefGroup::PrefGroup() : PrefGroup(PlayerPrefs::store()) {}
PrefGroup::PrefGroup(PrefStore& store) : store_(store) { ++store_.impl_->groupDepth; }
PrefGroup::~PrefGroup() {
    if (--store_.impl_->groupDepth == 0) store_.impl_->endOfWrites(store_);
}

std::string freeSiblingName(const std::string& path, const char* what) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + "." + what + "-" + stamp;
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (!fs::exists(candidate, ec) && !fs::exists(candidate + "-wal", ec) &&
            !fs::exists(candidate + "-shm", ec) && !fs::exists(candidate + "-journal", ec)) {
            return candidate;
        }
    }
}

std::string defaultPrefsPath() {
    return (fs::path(userFolder("XDG_DATA_HOME", ".local/share")) / "prefs.sqlite3").string();
}

namespace {
PrefStore* g_current = nullptr;

PrefStore& memoryStore() {
    static const std::unique_ptr<PrefStore> store = PrefStore::inMemory();
    return *store;
}
}  // namespace

void PlayerPrefs::use(PrefStore* store) { g_current = store; }
PrefStore& PlayerPrefs::store() { return g_current ? *g_current : memoryStore(); }
int PlayerPrefs::GetInt(const std::string& key, int fallback) { return store().getInt(key, fallback); }
float PlayerPrefs::GetFloat(const std::string& key, float fallback) { return store().getFloat(key, fallback); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
    return store().getString(key, fallback);
}
void PlayerPrefs::SetInt(const std::string& key, int value) { store().setInt(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { store().setFloat(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { store().setString(key, value); }

}  // namespace platform
