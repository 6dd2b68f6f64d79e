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

// A unique name next to `path` for a damaged store; the same stem gets -wal, -shm and -journal so
// the set still opens together in sqlite3 for a look at what went wrong.
}  // namespace

struct PrefStore::Impl {
    std::string path;
    std::string movedAside;
    std::unordered_map<std::string, Value> cache;
    sqlite3* db = nullptr;            // null for a store in memory only
    sqlite3_stmt* upsert = nullptr;
    std::unique_ptr<StoreLock> lock;  // held while db is open, let go after it closes
    // Keys written to memory and not yet committed: those of an open group, and those whose
    // commit failed. They always go to the file together, in one transaction, so what a group
    // wrote stays one commit however many retries it takes.
    std::unordered_set<std::string> dirty;
    int groupDepth = 0;
    std::string lastError;  // of the last failed commit; empty once one succeeds
    std::uint64_t commits = 0;  // successful commits, for commitCount()

    ~Impl() { close(); }

    void close() {
        if (db) commit(false);
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        // The lock goes last, after SQLite has checkpointed and closed, so the next game
        // never sees a half-closed file.
        lock.reset();
    }

    enum class Opened { Ok, Corrupt, Failed };
    Opened openDatabase(std::string& why);
    int load();
    int save(const std::string& key);
    bool commit(bool byGame);
    void put(const std::string& key, Value v);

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
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        return isCorruption(code) ? Opened::Corrupt : Opened::Failed;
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
        bool kept = false;
        switch (sqlite3_column_int(rows, 1)) {
            case kInt: {
                const sqlite3_int64 v = sqlite3_column_int64(rows, 2);
                if (storage == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                    v <= std::numeric_limits<int>::max()) {
                    kept = cache.emplace(key, static_cast<int>(v)).second;
                }
                break;
            }
            case kFloat: {
                const sqlite3_int64 bits = sqlite3_column_int64(rows, 2);
                if (storage == SQLITE_INTEGER && bits >= 0 && bits <= 0xffffffffLL) {
                    kept = cache.emplace(key, std::bit_cast<float>(static_cast<std::uint32_t>(bits))).second;
                }
                break;
            }
            case kText:
                if (storage == SQLITE_TEXT) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
                    kept = cache
                               .emplace(key, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(rows, 2))))
                               .second;
                }
                break;
            default:
                break;
        }
        if (!kept) Log::write("Preference \"" + key + "\" in " + path + " cannot be read as stored; the game reads its default");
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

// Every dirty key in one transaction. `byGame`: a write of the game asked for it (not a retry
// in the background), so a failure is the player's to know about.
bool PrefStore::Impl::commit(bool byGame) {
    if (!db || dirty.empty()) return true;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) {
        rc = save(*it);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        ++commits;
        dirty.clear();
        if (!lastError.empty()) {
            Log::write("Preferences saved again to " + path);
            Hooks::emit({"notice", kSavedAgainNotice, {}});
        }
        lastError.clear();
        return true;
    }
    const std::string why = sqlite3_errmsg(db);
    // A failed step or commit may leave the transaction open; nothing of it must stay.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (lastError.empty()) {
        // Once per run of failures: a game writing every frame must not flood the log.
        Log::write("Could not save preferences to " + path + ": " + why + " (" + std::to_string(dirty.size()) +
                   " values kept in memory; retrying with the next write)");
    }
    lastError = why;
    if (byGame) Hooks::emit({"notice", kUnsavedNotice, {}});
    return false;
}

void PrefStore::Impl::put(const std::string& key, Value v) {
    auto it = cache.find(key);
    if (it != cache.end()) {
        // Scripts often set the same value every frame; that must not cost an fsync.
        if (sameValue(it->second, v)) return;
        it->second = std::move(v);
    } else {
        cache.emplace(key, std::move(v));
    }
    if (!db) return;
    dirty.insert(key);
    if (groupDepth == 0) commit(true);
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

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            error = "Cannot create the folder " + parent.string() + " for preferences: " + ec.message();
            return nullptr;
        }
    }

    // Taken before SQLite sees the file, so a second game can neither write to the store nor
    // mistake it for damaged and move it aside.
    impl->lock = StoreLock::take(path, error);
    if (!impl->lock) return nullptr;

    std::string why;
    Impl::Opened result = impl->openDatabase(why);
    if (result == Impl::Opened::Corrupt) {
        const std::string target = freeSiblingName(path, "corrupt");
        if (::rename(path.c_str(), target.c_str()) != 0) {
            error = "Preferences at " + path + " are damaged (" + why + ") and could not be moved to " + target +
                    ": " + errnoText(errno);
            return nullptr;
        }
        // Its journal files go with it: a -wal holds the latest writes (and SQLite would delete
        // it beside the fresh, empty file), a -journal would be replayed into the fresh store.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const std::string from = path + suffix;
            if (fs::exists(from, ec) && ::rename(from.c_str(), (target + suffix).c_str()) != 0) {
                error = "Preferences at " + path + " are damaged (" + why + "); moved the file to " + target +
                        " but could not move " + from + ": " + errnoText(errno);
                return nullptr;
            }
        }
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
    if (result != Impl::Opened::Ok) {
        error = "Cannot open preferences at " + path + ": " + why;
        return nullptr;
    }
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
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

void PrefStore::setInt(const std::string& key, int value) { impl_->put(key, value); }
void PrefStore::setFloat(const std::string& key, float value) { impl_->put(key, value); }
void PrefStore::setString(const std::string& key, const std::string& value) { impl_->put(key, value); }

std::optional<PrefStore::Value> PrefStore::value(const std::string& key) const {
    const auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return std::nullopt;
    return it->second;
}

const std::string& PrefStore::path() const { return impl_->path; }
const std::string& PrefStore::movedAsidePath() const { return impl_->movedAside; }
bool PrefStore::hasUnsaved() const { return unsavedCount() > 0; }
std::size_t PrefStore::unsavedCount() const { return impl_->groupDepth == 0 ? impl_->dirty.size() : 0; }
const std::string& PrefStore::lastError() const { return impl_->lastError; }
std::uint64_t PrefStore::commitCount() const { return impl_->commits; }
bool PrefStore::retryUnsaved() { return impl_->groupDepth > 0 || impl_->commit(false); }

PrefGroup::PrefGroup() : PrefGroup(PlayerPrefs::store()) {}
PrefGroup::PrefGroup(PrefStore& store) : store_(store) { ++store_.impl_->groupDepth; }
PrefGroup::~PrefGroup() {
    if (--store_.impl_->groupDepth == 0) store_.impl_->commit(true);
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
