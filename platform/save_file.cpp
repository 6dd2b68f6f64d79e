#include "platform/save_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <utility>
#include <vector>

#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// How far reading a file that claims to be a save may go. A played save is a few KiB with a
// few hundred entries and reads in milliseconds; past these bounds a file is not a save,
// whatever it holds, and reading stops there.
constexpr sqlite3_int64 kMaxSaveBytes = sqlite3_int64{4} << 20;  // 4 MiB, the file with its journal
constexpr int kMaxSaveEntries = 10'000;
constexpr auto kMaxReadTime = std::chrono::seconds(5);
constexpr int kProgressSteps = 1000;  // SQLite instructions between two looks at the clock

// The suffixes SQLite gives the files that belong to a database file.
constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

std::string errnoText(int err) { return std::strerror(err); }

// Why a file cannot be made in `folder`, in the player's words.
std::string folderProblem(const fs::path& folder, int err) {
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    struct stat st{};
    switch (err) {
    case ENOENT:
        // A folder that is there but makes no new file (/proc, say) says "no such file" too.
        if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return "the folder " + name + " cannot be written to (it takes no new files)";
        return "the folder " + name + " does not exist";
    case ENOTDIR: return name + " is not a folder";
    case EACCES:
    case EPERM:
    case EROFS: return "the folder " + name + " cannot be written to (" + errnoText(err) + ")";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    default: return errnoText(err);
    }
}

// Why SQLite could not write a file, in the player's words.
std::string writeProblem(sqlite3* db) {
    const int rc = sqlite3_extended_errcode(db);
    if (rc == SQLITE_READONLY_DBMOVED) return "the file being written was moved or replaced by someone else meanwhile";
    switch (rc & 0xff) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_IOERR: return "the disk failed to write it (" + errnoText(sqlite3_system_errno(db)) + ")";
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return "the folder cannot be written to (" + std::string(sqlite3_errmsg(db)) + ")";
    default: return sqlite3_errmsg(db);
    }
}

std::string existsRefusal(const std::string& file) { return file + " already exists; add --force to replace it"; }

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
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        return true;
    }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The first column of each row of `sql`, as text (a null reads as an empty optional).
    bool column(const char* sql, std::vector<std::optional<std::string>>& out) {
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
        return rc == SQLITE_DONE || rc == SQLITE_OK;
    }
};

// Copies the whole of `from` into the file `to` (new or empty) with SQLite's online backup,
// then makes the copy a single file with a plain rollback journal.
bool copyDatabase(sqlite3* from, const std::string& to, std::string& error) {
    Db dest;
    if (!dest.open(to, SQLITE_OPEN_READWRITE, error)) return false;
    sqlite3_backup* backup = sqlite3_backup_init(dest.db, "main", from, "main");
    if (!backup) {
        error = writeProblem(dest.db);
        return false;
    }
    sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || !dest.exec("PRAGMA journal_mode=DELETE")) {
        error = writeProblem(dest.db);
        return false;
    }
    return true;
}

// A file's identity on disk: the same for every name it has.
struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> idOf(const fs::path& path) {
    struct stat st{};
    if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The save's file and its journal files, by folder and name and by identity on disk, so that no
// other name for one of them (a symbolic or hard link, another way to its folder) passes for a
// file of its own. A journal file need not exist yet to be the save's: a game makes its -wal on
// the first write.
class SaveFiles {
public:
    explicit SaveFiles(const std::string& storePath)
        : folder_(idOf(fs::path(storePath).parent_path())), name_(fs::path(storePath).filename().string()) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (const auto id = idOf(storePath + suffix)) ids_.emplace_back(*id, suffix);
    }
    // What `path` is of the save ("the save itself", "one of the save's own files (its -wal)"),
    // empty when it is none of them.
    std::string whatIs(const fs::path& path) const {
        if (folder_ && idOf(path.parent_path()) == folder_)
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                if (path.filename() == name_ + suffix) return describe(suffix);
        if (const auto id = idOf(path)) return whatIs(*id);
        return "";
    }
    // The same for a file by its identity (an open file, whatever its name is by now).
    std::string whatIs(const FileId& id) const {
        for (const auto& [known, suffix] : ids_)
            if (id == known) return describe(suffix);
        return "";
    }

private:
    static std::string describe(const std::string& suffix) {
        return suffix.empty() ? "the save itself" : "one of the save's own files (its " + suffix + ")";
    }
    std::optional<FileId> folder_;
    std::string name_;
    std::vector<std::pair<FileId, std::string>> ids_;
};

// A file this run writes, made beside the name it is to take: "<name>.bowlful-<pid>.partial".
// It is made new (never an existing file, never through a symbolic link) and is removed with its
// journal files unless it took its name; a run killed before then leaves it for the next run's
// removeLeftovers, which knows it by its name and its dead process.
class Partial {
public:
    Partial() = default;
    Partial(const Partial&) = delete;
    Partial& operator=(const Partial&) = delete;
    ~Partial() {
        if (fd_ >= 0) ::close(fd_);
        if (path_.empty()) return;
        ::unlink(path_.c_str());
        for (const char* suffix : kJournalSuffixes) ::unlink((path_ + suffix).c_str());
    }

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

    // Says so when the file at its name is no longer the one this run made (whoever can write
    // the folder can put another there); empty while it is.
    std::string replacedProblem() const {
        struct stat ours{}, there{};
        if (::fstat(fd_, &ours) == 0 && ::lstat(path_.c_str(), &there) == 0 && there.st_dev == ours.st_dev &&
            there.st_ino == ours.st_ino)
            return "";
        return path_ + " was replaced or removed by someone else while the game wrote it";
    }

    // `label` names the file for the player in a refusal.
    bool create(const std::string& finalPath, const std::string& label, std::string& error) {
        const std::string path = finalPath + ".bowlful-" + std::to_string(::getpid()) + ".partial";
        for (const char* suffix : kJournalSuffixes) {
            struct stat st{};
            if (::lstat((path + suffix).c_str(), &st) == 0) {
                error = "cannot write " + label + ": " + path + suffix + " is in the way; remove it and try again";
                return false;
            }
        }
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            const int err = errno;
            error = "cannot write " + label + ": " +
                    (err == EEXIST ? path + " is in the way; remove it and try again"
                                   : folderProblem(fs::path(path).parent_path(), err));
            return false;
        }
        path_ = path;
        return true;
    }

    // Makes the file durable and gives it the name `finalPath`, replacing a file there only
    // when `existing` says so.
    bool moveTo(const std::string& finalPath, ExistingFile existing, const std::string& label, std::string& error) {
        if (::fsync(fd_) != 0) {
            error = "cannot write " + label + ": " + folderProblem(fs::path(path_).parent_path(), errno);
            return false;
        }
        if (const std::string replaced = replacedProblem(); !replaced.empty()) {
            error = "cannot write " + label + ": " + replaced;
            return false;
        }
        int rc = -1;
        if (existing == ExistingFile::Keep) {
#ifdef RENAME_NOREPLACE
            rc = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_NOREPLACE);
            const bool cannotRefuse = rc != 0 && errno == EINVAL;
#else
            // No rename that refuses to replace (the browser's file system): a hard link does
            // refuse, and then the temporary name goes.
            rc = ::link(path_.c_str(), finalPath.c_str());
            if (rc == 0) ::unlink(path_.c_str());
            const bool cannotRefuse = rc != 0 && errno != EEXIST;
#endif
            // Some file systems cannot refuse to replace; the name was checked free just before.
            if (cannotRefuse) rc = ::rename(path_.c_str(), finalPath.c_str());
        } else {
            rc = ::rename(path_.c_str(), finalPath.c_str());
        }
        if (rc != 0) {
            error = errno == EEXIST ? existsRefusal(label)
                                    : "cannot write " + label + ": " +
                                          folderProblem(fs::path(finalPath).parent_path(), errno);
            return false;
        }
        path_.clear();
        // The new name itself must survive a crash too.
        const std::string folder = fs::path(finalPath).parent_path().string();
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Removes from `folder` what killed runs left there: files named as a Partial (with their
// journal files) whose process is gone. A live process's files stay; they may be in use.
void removeLeftovers(const fs::path& folder) {
    static const std::regex kLeftover(R"(.+\.bowlful-([0-9]{1,9})\.partial(-wal|-shm|-journal)?)");
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, kLeftover)) continue;
        const pid_t owner = static_cast<pid_t>(std::stol(match[1].str()));
        if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code removed;
        if (fs::remove(it->path(), removed))
            Log::write("Removed " + it->path().string() + ", left by an export or import that did not finish");
    }
}

// An entry as a save file stores it, not yet read by the store's rules.
struct StoredEntry {
    std::string key;
    std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)> type{nullptr, sqlite3_value_free};
    std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)> value{nullptr, sqlite3_value_free};
};

// "file:" names let SQLite take options with the path; the path itself is spelled out byte by byte.
std::string fileUri(const std::string& path, const char* options) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + options;
}

// Says how large a file is against what a save may be, in bytes: rounded to MiB, a file just
// over the bound would read as the bound itself.
std::string tooLarge(sqlite3_int64 bytes) {
    auto grouped = [](sqlite3_int64 n) {
        std::string digits = std::to_string(n);
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
        return digits;
    };
    return " is too large to be a save (" + grouped(bytes) + " bytes; a save is at most " + grouped(kMaxSaveBytes) +
           " bytes)";
}

// Where a file that claims to be a save comes from: a private copy of the player's file, made
// by this run and read as it likes; or the store, opened as a game opens it, so its -wal and
// -shm go away on closing as after a game.
enum class Source { PrivateCopy, Store };

// Reads the entries of the save in the file at `path` (`file` names it for the player), as it
// stores them, and only what a save is: one plain table "prefs" with the columns key, type and
// value, within the bounds above. SQLite's own defences are on, so nothing in the file (a view,
// a trigger, a virtual table, a generated column) runs while it is read.
bool readEntries(Source source, const std::string& path, const std::string& file, std::vector<StoredEntry>& entries,
                 std::string& error) {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + kMaxReadTime;
    Db db;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (source == Source::PrivateCopy || ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0) {
        if (!db.open(path, SQLITE_OPEN_READWRITE, error)) return false;
    } else {
        // Without a journal beside it the file is all there is, and read as it lies, SQLite makes
        // no -wal or -shm beside it (nor could it in a folder that cannot be written).
        const bool journal = fs::exists(path + "-wal", ec) || fs::exists(path + "-journal", ec);
        if (!db.open(fileUri(path, journal ? "mode=ro" : "mode=ro&immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                     error))
            return false;
    }
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db.db, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxSaveBytes));
    sqlite3_limit(db.db, SQLITE_LIMIT_ATTACHED, 0);
    auto pastDeadline = [](void* at) {
        return std::chrono::steady_clock::now() > *static_cast<const std::chrono::steady_clock::time_point*>(at) ? 1 : 0;
    };
    sqlite3_progress_handler(db.db, kProgressSteps, pastDeadline, &deadline);

    auto refuse = [&](const std::string& why) {
        error = file + why;
        return false;
    };
    auto failed = [&] {
        switch (sqlite3_extended_errcode(db.db) & 0xff) {
        case SQLITE_NOTADB: return refuse(" is not a save file (it is not an SQLite database)");
        case SQLITE_CORRUPT: return refuse(" is damaged (" + std::string(sqlite3_errmsg(db.db)) + ")");
        case SQLITE_INTERRUPT:
            return refuse(" takes too long to read (over " + std::to_string(kMaxReadTime.count()) +
                          " seconds); a save reads in a moment");
        case SQLITE_TOOBIG: return refuse(" holds an entry too large for a save");
        case SQLITE_NOMEM: return refuse(" needs more memory to read than a save does");
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH: return refuse(" cannot be opened (" + errnoText(sqlite3_system_errno(db.db)) + ")");
        default: return refuse(" cannot be read (" + std::string(sqlite3_errmsg(db.db)) + ")");
        }
    };

    // One read transaction: what is checked is what is read.
    if (!db.exec("BEGIN")) return failed();
    std::vector<std::optional<std::string>> rows;
    if (!db.column("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", rows)) return failed();
    const sqlite3_int64 bytes = rows.empty() || !rows[0] ? 0 : std::stoll(*rows[0]);
    if (bytes > kMaxSaveBytes) return refuse(tooLarge(bytes));
    rows.clear();
    if (!db.column("PRAGMA quick_check", rows)) return failed();
    if (rows.empty() || rows[0] != "ok") return refuse(" is damaged (" + (rows.empty() || !rows[0] ? "" : *rows[0]) + ")");

    rows.clear();
    if (!db.column("SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs' COLLATE NOCASE", rows))
        return failed();
    const std::string notASave = " is not a Bowlful save: ";
    if (rows.empty()) return refuse(notASave + "it holds no preference table");
    if (rows[0] == "view") return refuse(notASave + "its preference table is a view, not stored entries");
    if (rows[0] != "table") return refuse(notASave + "its preference table is a virtual table, not stored entries");
    rows.clear();
    if (!db.column("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'", rows)) return failed();
    if (rows.empty() || rows[0] != "0") return refuse(notASave + "it holds triggers, which a save never does");
    rows.clear();
    if (!db.column("SELECT lower(name) || CASE hidden WHEN 0 THEN '' ELSE ' (generated)' END "
                   "FROM pragma_table_xinfo('prefs') ORDER BY lower(name)",
                   rows))
        return failed();
    std::string columns;
    for (const auto& name : rows) columns += (columns.empty() ? "" : ", ") + name.value_or("");
    if (columns != "key, type, value")
        return refuse(notASave + "its preference table has the columns " + columns + ", not key, type and value");

    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db.db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        if (entries.size() == static_cast<size_t>(kMaxSaveEntries)) {
            sqlite3_finalize(stmt);
            return refuse(" holds more than " + std::to_string(kMaxSaveEntries) +
                          " entries; a save holds a few hundred at most");
        }
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
            sqlite3_finalize(stmt);
            return refuse(" has an entry without a text key");
        }
        StoredEntry& entry = entries.emplace_back();
        entry.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        entry.type.reset(sqlite3_value_dup(sqlite3_column_value(stmt, 1)));
        entry.value.reset(sqlite3_value_dup(sqlite3_column_value(stmt, 2)));
        if (!entry.type || !entry.value) rc = SQLITE_NOMEM;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failed();
    db.exec("COMMIT");
    return true;
}

// Puts `entries` as they were stored into a store file at `path` (new and empty), then reads
// them back by the store's own rules and `check`, so what passes is what the game will read.
// `file` names the save they came from; `label` the file being written.
bool storeChecked(const std::vector<StoredEntry>& entries, const std::string& path, const std::string& file,
                  const std::string& label, const SaveEntryCheck& check, std::string& error) {
    std::string why;
    // The store makes its own table, so the copy is laid out as every store is.
    if (!PrefStore::open(path, why)) {
        error = "cannot write " + label + ": " + why;
        return false;
    }
    {
        Db db;
        if (!db.open(path, SQLITE_OPEN_READWRITE, error)) return false;
        sqlite3_stmt* insert = nullptr;
        int rc = db.exec("BEGIN") ? sqlite3_prepare_v2(db.db, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)",
                                                       -1, &insert, nullptr)
                                  : sqlite3_errcode(db.db);
        for (auto it = entries.begin(); rc == SQLITE_OK && it != entries.end(); ++it) {
            sqlite3_bind_text(insert, 1, it->key.data(), static_cast<int>(it->key.size()), SQLITE_STATIC);
            sqlite3_bind_value(insert, 2, it->type.get());
            sqlite3_bind_value(insert, 3, it->value.get());
            rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
                error = file + " has the entry \"" + it->key + "\" twice";
            } else if (rc == SQLITE_CONSTRAINT_NOTNULL) {
                error = file + ": the entry \"" + it->key + "\" has no type";
            }
        }
        sqlite3_finalize(insert);
        if (rc == SQLITE_OK && !db.exec("COMMIT")) rc = sqlite3_extended_errcode(db.db);
        if (rc != SQLITE_OK) {
            if (error.empty()) error = "cannot write " + label + ": " + writeProblem(db.db);
            return false;
        }
    }

    std::unique_ptr<PrefStore> store = PrefStore::open(path, why);
    if (!store) {
        error = file + " cannot be read as a save: " + why;
        return false;
    }
    for (const StoredEntry& entry : entries) {
        const std::optional<PrefStore::Value> value = store->value(entry.key);
        if (!value) {
            error = file + ": the entry \"" + entry.key + "\" does not hold a value of its stated type";
            return false;
        }
        if (check) {
            const std::string refused = check(entry.key, *value);
            if (!refused.empty()) {
                error = file + ": " + refused;
                return false;
            }
        }
    }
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
        if (!db.open(storePath, SQLITE_OPEN_READWRITE, error)) return false;
        if (!db.column("SELECT count(*) FROM prefs", count)) {
            error = "cannot read the save at " + storePath + ": " + sqlite3_errmsg(db.db);
            return false;
        }
        if (count.empty() || count[0] == "0") return true;  // nothing to keep
        const std::string backup = freeSiblingName(storePath, "backup");
        const std::string label = "a backup of the save at " + backup;
        Partial partial;
        std::string why;
        if (!partial.create(backup, label, error)) return false;
        if (!copyDatabase(db.db, partial.path(), why)) {
            error = "cannot keep a backup of the save at " + backup + ": " + why;
            return false;
        }
        if (!partial.moveTo(backup, ExistingFile::Keep, label, error)) return false;
        done.backupPath = backup;
        return true;
    }
};

// Runs `sql` on the store's file as one transaction, all or nothing.
bool rewrite(const std::string& storePath, const std::string& attach, const char* sql, SaveChange& done,
             std::string& error) {
    Db db;
    if (!db.open(storePath, SQLITE_OPEN_READWRITE, error)) return false;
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
    if (!db.exec("PRAGMA synchronous=FULL") || !db.exec("BEGIN IMMEDIATE")) {
        error = "cannot change the save at " + storePath + ": " + writeProblem(db.db);
        return false;
    }
    if (!db.exec(sql) || !db.exec("COMMIT")) {
        const std::string why = writeProblem(db.db);
        db.exec("ROLLBACK");
        error = "cannot change the save at " + storePath + " (nothing was changed): " + why;
        return false;
    }
    std::vector<std::optional<std::string>> count;
    if (db.column("SELECT count(*) FROM prefs", count) && !count.empty() && count[0])
        done.entries = std::stoi(*count[0]);
    return true;
}

// Says why `file` cannot take an export of the save (empty when it can).
std::string exportRefusal(const SaveFiles& save, const std::string& file, ExistingFile existing) {
    const fs::path path(file);
    struct stat st{};
    const fs::path folder = path.parent_path();
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return "cannot export to " + file + ": " + folderProblem(folder, errno);
    if (!S_ISDIR(st.st_mode)) return "cannot export to " + file + ": " + folderProblem(folder, ENOTDIR);
    if (const std::string what = save.whatIs(path); !what.empty()) return file + " is " + what + "; export it to another file";
    // SQLite would take files named so as the journal of the export.
    for (const char* suffix : kJournalSuffixes)
        if (const std::string what = save.whatIs(file + suffix); !what.empty())
            return "cannot export to " + file + ": " + file + suffix + " beside it is " + what +
                   "; export to another name";
    if (::lstat(file.c_str(), &st) != 0) return "";  // a new name
    if (S_ISLNK(st.st_mode)) return file + " is a symbolic link; export to the file it points to, or to a new name";
    if (S_ISDIR(st.st_mode)) return file + " is a folder; give the name of a file to export to";
    if (!S_ISREG(st.st_mode))
        return file + " is not a regular file (a device, a pipe or a socket); export to a regular file or a new name";
    return existing == ExistingFile::Replace ? "" : existsRefusal(file);
}

// The player's file to import, opened once: every check is of the open file, and what is read
// is a private copy made from it, so no rename of its name (or of a folder on the way) between
// the checks and the read can change what is imported.
class FileToImport {
public:
    FileToImport() = default;
    FileToImport(const FileToImport&) = delete;
    FileToImport& operator=(const FileToImport&) = delete;
    ~FileToImport() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Opens `file` and checks that it is a regular file, not one of the save's own, and not too
    // large. Opening does not wait for a pipe's writer; a pipe or a device is refused unread.
    bool open(const std::string& file, const SaveFiles& save, std::string& error) {
        file_ = file;
        fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st{};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            error = errno == ENOENT ? file + " does not exist" : file + " cannot be opened (" + errnoText(errno) + ")";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = file + (S_ISDIR(st.st_mode) ? " is a folder" : " is a device, a pipe or a socket") + ", not a save file";
            return false;
        }
        if (const std::string what = save.whatIs(FileId{st.st_dev, st.st_ino}); !what.empty()) {
            error = file + " is " + what + "; there is nothing to import";
            return false;
        }
        if (st.st_size > kMaxSaveBytes) {
            error = file + tooLarge(st.st_size);
            return false;
        }
        return true;
    }

    // Copies the open file into `copy`, with a write-ahead log or rollback journal beside it
    // (they hold its latest writes or its last whole state), within the bound of a save's size.
    bool copyTo(const Partial& copy, const SaveFiles& save, std::string& error) {
        sqlite3_int64 room = kMaxSaveBytes;
        const fs::path folder = fs::path(copy.path()).parent_path();
        if (!copyBytes(fd_, copy.fd(), folder, room, error)) return false;
        for (const char* suffix : {"-wal", "-journal"}) {
            const int from = ::open((file_ + suffix).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (from < 0) continue;  // none beside it
            struct stat st{};
            bool ok = ::fstat(from, &st) == 0 && S_ISREG(st.st_mode);
            // The save's own journal beside another file would be read as that file's.
            if (ok && !save.whatIs(FileId{st.st_dev, st.st_ino}).empty()) {
                error = file_ + suffix + " beside it is " + save.whatIs(FileId{st.st_dev, st.st_ino}) +
                        ", not the journal of " + file_;
                ok = false;
            } else if (ok) {
                const int to = ::open((copy.path() + suffix).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                      0600);
                ok = to >= 0 && copyBytes(from, to, folder, room, error);
                if (to < 0) error = copyProblem(folder);
                if (to >= 0) ::close(to);
            } else {
                error = file_ + suffix + " beside it is not a regular file";
            }
            ::close(from);
            if (!ok) return false;
        }
        return true;
    }

private:
    std::string copyProblem(const fs::path& folder) const {
        return "cannot copy " + file_ + " beside the save to read it: " + folderProblem(folder, errno);
    }

    // Copies what `from` holds into `to`, a file in `folder`, refusing once more than `room`
    // bytes have come.
    bool copyBytes(int from, int to, const fs::path& folder, sqlite3_int64& room, std::string& error) const {
        char buffer[64 * 1024];
        sqlite3_int64 copied = 0;
        for (;;) {
            const ssize_t got = ::read(from, buffer, sizeof buffer);
            if (got == 0) {
                room -= copied;
                return true;
            }
            if (got < 0) {
                if (errno == EINTR) continue;
                error = file_ + " cannot be read (" + errnoText(errno) + ")";
                return false;
            }
            copied += got;
            if (copied > room) {
                // It grew as it was read, or its journal makes it too large.
                struct stat st{};
                error = file_ + tooLarge(kMaxSaveBytes - room + (::fstat(from, &st) == 0 ? st.st_size : copied));
                return false;
            }
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
                if (put < 0 && errno == EINTR) continue;
                if (put <= 0) {
                    if (put == 0) errno = ENOSPC;
                    error = copyProblem(folder);
                    return false;
                }
                done += put;
            }
        }
    }

    std::string file_;
    int fd_ = -1;
};

}  // namespace

bool exportSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
                ExistingFile existing, std::string& error) {
    removeLeftovers(fs::path(file).parent_path());
    std::error_code ec;
    if (!fs::is_regular_file(storePath, ec)) {
        error = "there is no save at " + storePath + " yet";
        return false;
    }
    const SaveFiles save(storePath);
    error = exportRefusal(save, file, existing);
    if (!error.empty()) return false;

    std::vector<StoredEntry> entries;
    std::string why;
    if (!readEntries(Source::Store, storePath, storePath, entries, why)) {
        error = "the save cannot be exported: " + why;
        return false;
    }
    // The export is made as a store of its own, checked as an import checks a file, and only
    // then turned into a single file and given its name.
    Partial partial;
    if (!partial.create(file, file, error)) return false;
    // Whoever can write the folder can put another file under the partial's name meanwhile: then
    // that is what went wrong, whatever SQLite made of it.
    auto failed = [&](const std::string& problem) {
        const std::string replaced = partial.replacedProblem();
        error = replaced.empty() ? problem : "cannot write " + file + ": " + replaced;
        return false;
    };
    if (!storeChecked(entries, partial.path(), storePath, file, check, why))
        return failed("the save cannot be exported: " + why);
    if (const std::string replaced = partial.replacedProblem(); !replaced.empty())
        return failed("cannot write " + file + ": " + replaced);
    {
        Db db;
        if (!db.open(partial.path(), SQLITE_OPEN_READWRITE, why)) return failed(why);
        if (!db.exec("PRAGMA journal_mode=DELETE")) return failed("cannot write " + file + ": " + writeProblem(db.db));
    }
    // The target may have changed while the copy was made.
    error = exportRefusal(save, file, existing);
    return error.empty() && partial.moveTo(file, existing, file, error);
}

namespace {

// The file to import or merge, read and checked as the game reads a save, into `checked`, a new
// store file beside the save.
bool readChecked(const std::string& storePath, const std::string& file, const SaveEntryCheck& check, Partial& checked,
                 std::string& error) {
    removeLeftovers(fs::path(storePath).parent_path());
    const SaveFiles save(storePath);
    // By name first: the name of a journal the save has not made yet is the save's too.
    if (const std::string what = save.whatIs(file); !what.empty()) {
        error = file + " is " + what + "; there is nothing to import";
        return false;
    }
    FileToImport source;
    if (!source.open(file, save, error)) return false;
    // The copies live beside the save, so the save's own folder is all an import needs; a first
    // import makes that folder, as a first game does.
    std::error_code ec;
    fs::create_directories(fs::path(storePath).parent_path(), ec);
    std::vector<StoredEntry> entries;
    {
        Partial copy;
        if (!copy.create(storePath + ".import", "beside the save " + storePath, error) ||
            !source.copyTo(copy, save, error) ||
            !readEntries(Source::PrivateCopy, copy.path(), file, entries, error))
            return false;
    }
    return checked.create(storePath, "beside the save " + storePath, error) &&
           storeChecked(entries, checked.path(), file, "beside the save " + storePath, check, error);
}

}  // namespace

bool importSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
                SaveChange& done, std::string& error) {
    done = {};
    Partial checked;
    if (!readChecked(storePath, file, check, checked, error)) return false;
    HeldStore held;
    if (!held.hold(storePath, done, error)) return false;
    return rewrite(storePath, checked.path(),
                   "DELETE FROM main.prefs; "
                   "INSERT INTO main.prefs(key, type, value) SELECT key, type, value FROM incoming.prefs",
                   done, error);
}

namespace {

// The file to merge in, checked entry by entry into `checked` and opened as a store.
std::unique_ptr<PrefStore> openChecked(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
                                       Partial& checked, std::string& error) {
    if (!readChecked(storePath, file, check, checked, error)) return nullptr;
    std::string why;
    std::unique_ptr<PrefStore> incoming = PrefStore::open(checked.path(), why);
    if (!incoming) error = file + " cannot be read as a save: " + why;
    return incoming;
}

// Merges `incoming` into `store` all or nothing: a merge whose writes did not all land is
// dropped, not written later as the store closes.
bool mergeWhole(PrefStore& store, PrefStore& incoming, const SaveMerge& merge, SaveChange& done, std::string& error) {
    if (!merge(store, incoming, error)) return false;
    if (store.hasUnsaved()) {
        error = "cannot change the save at " + store.path() + " (nothing was changed): " + store.lastError();
        store.discardUnsaved();
        return false;
    }
    done.entries = static_cast<int>(store.keys().size());
    return true;
}

}  // namespace

bool mergeSave(const std::string& storePath, const std::string& file, const SaveEntryCheck& check,
               const SaveMerge& merge, SaveChange& done, std::string& error) {
    done = {};
    Partial checked;
    const std::unique_ptr<PrefStore> incoming = openChecked(storePath, file, check, checked, error);
    if (!incoming) return false;
    HeldStore held;
    if (!held.hold(storePath, done, error)) return false;
    return mergeWhole(*held.store, *incoming, merge, done, error);
}

bool mergeSaveInPlay(PrefStore& store, const std::string& file, const SaveEntryCheck& check, const SaveMerge& merge,
                     SaveChange& done, std::string& error) {
    done = {};
    const std::string storePath = store.path();
    Partial checked;
    const std::unique_ptr<PrefStore> incoming = openChecked(storePath, file, check, checked, error);
    if (!incoming) return false;
    std::string why;
    // The game holds the store, so the backup is an export of it, made as it plays; one backup,
    // the save as it was before the last merge, so merges do not pile up copies beside it.
    const std::string backup = storePath + ".before-merge";
    if (!exportSave(storePath, backup, check, ExistingFile::Replace, why)) {
        error = "cannot keep a backup of the save at " + backup + ": " + why;
        return false;
    }
    done.backupPath = backup;
    return mergeWhole(store, *incoming, merge, done, error);
}

bool resetSave(const std::string& storePath, SaveChange& done, std::string& error) {
    done = {};
    removeLeftovers(fs::path(storePath).parent_path());
    HeldStore held;
    if (!held.hold(storePath, done, error)) return false;
    return rewrite(storePath, "", "DELETE FROM prefs", done, error);
}

}  // namespace platform
