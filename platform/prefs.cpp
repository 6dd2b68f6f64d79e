#include "platform/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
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
std::string corruptName(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (!fs::exists(candidate, ec) && !fs::exists(candidate + "-wal", ec) &&
            !fs::exists(candidate + "-shm", ec) && !fs::exists(candidate + "-journal", ec)) {
            return candidate;
        }
    }
}

}  // namespace

struct PrefStore::Impl {
    std::string path;
    std::string movedAside;
    std::unordered_map<std::string, Value> cache;
    sqlite3* db = nullptr;            // null for a store in memory only
    sqlite3_stmt* upsert = nullptr;
    int lockFd = -1;
    // Keys whose last save failed; retried with the next write so a value repeated unchanged
    // is still saved once the disk recovers.
    std::unordered_set<std::string> unsaved;

    ~Impl() { close(); }

    void close() {
        if (db) {
            for (auto it = unsaved.begin(); it != unsaved.end();) it = save(*it) ? unsaved.erase(it) : ++it;
        }
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        // The lock goes last, after SQLite has checkpointed and closed, so the next game
        // never sees a half-closed file.
        if (lockFd >= 0) ::close(lockFd);
        lockFd = -1;
    }

    enum class Opened { Ok, Corrupt, Failed };
    Opened openDatabase(std::string& why);
    int load();
    bool save(const std::string& key);
    void put(const std::string& key, Value v);

    template <typename T>
    const T* find(const std::string& key) const {
        const auto it = cache.find(key);
        return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
    }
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
        // the game then sees its fallback rather than a misread value.
        switch (sqlite3_column_int(rows, 1)) {
            case kInt: {
                const sqlite3_int64 v = sqlite3_column_int64(rows, 2);
                if (storage == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                    v <= std::numeric_limits<int>::max()) {
                    cache.emplace(std::move(key), static_cast<int>(v));
                }
                break;
            }
            case kFloat: {
                const sqlite3_int64 bits = sqlite3_column_int64(rows, 2);
                if (storage == SQLITE_INTEGER && bits >= 0 && bits <= 0xffffffffLL) {
                    cache.emplace(std::move(key), std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
                }
                break;
            }
            case kText:
                if (storage == SQLITE_TEXT) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
                    cache.emplace(std::move(key),
                                  std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(rows, 2))));
                }
                break;
            default:
                break;
        }
    }
    sqlite3_finalize(rows);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes one key's cached value; each statement is its own committed transaction.
bool PrefStore::Impl::save(const std::string& key) {
    const auto it = cache.find(key);
    if (it == cache.end()) return true;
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
    if (rc == SQLITE_DONE) return true;
    if (unsaved.empty()) {
        // Once per run of failures: a game writing every frame must not flood the log.
        Log::write("Could not save preference \"" + key + "\" to " + path + ": " + sqlite3_errmsg(db) +
                   "; keeping it in memory and retrying with the next write");
    }
    return false;
}

void PrefStore::Impl::put(const std::string& key, Value v) {
    auto it = cache.find(key);
    if (it != cache.end()) {
        // Scripts often set the same value every frame; that must not cost an fsync.
        if (sameValue(it->second, v) && !unsaved.contains(key)) return;
        it->second = std::move(v);
    } else {
        cache.emplace(key, std::move(v));
    }
    if (!db) return;
    if (!save(key)) {
        unsaved.insert(key);
        return;
    }
    unsaved.erase(key);
    for (auto u = unsaved.begin(); u != unsaved.end();) u = save(*u) ? unsaved.erase(u) : std::next(u);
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
    // mistake it for damaged and move it aside. The lock file stays on disk: removing it
    // would let two games lock two different files of the same name.
    const std::string lockPath = path + ".lock";
    impl->lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (impl->lockFd < 0) {
        error = "Cannot open the lock file " + lockPath + ": " + errnoText(errno);
        return nullptr;
    }
    if (::flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        error = err == EWOULDBLOCK ? "Preferences at " + path + " are already in use by another game"
                                   : "Cannot lock " + lockPath + ": " + errnoText(err);
        return nullptr;
    }

    std::string why;
    Impl::Opened result = impl->openDatabase(why);
    if (result == Impl::Opened::Corrupt) {
        const std::string target = corruptName(path);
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
    const int* v = impl_->find<int>(key);
    return v ? *v : fallback;
}

float PrefStore::getFloat(const std::string& key, float fallback) const {
    const float* v = impl_->find<float>(key);
    return v ? *v : fallback;
}

std::string PrefStore::getString(const std::string& key, const std::string& fallback) const {
    const std::string* v = impl_->find<std::string>(key);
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
