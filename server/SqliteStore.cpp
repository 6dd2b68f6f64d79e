// The embedded store: one SQLite file in WAL mode, for a player's or a community's own machine.
// Each request is one BEGIN IMMEDIATE transaction: it takes the file's write lock before it
// reads, so two syncs of one player run one after the other and neither loses the other's.

#include <sqlite3.h>

#include "server/Store.h"

namespace bowlful::server {
namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& bind(const std::string& s) {
        check(sqlite3_bind_text(st_, ++n_, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(std::int64_t v) {
        check(sqlite3_bind_int64(st_, ++n_, v));
        return *this;
    }
    // True while there is a row.
    bool step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    std::string text(int i) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, i))) : std::string();
    }
    std::int64_t integer(int i) { return sqlite3_column_int64(st_, i); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail();
    }
    [[noreturn]] void fail() { throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int n_ = 0;
};

class SqliteTx final : public Tx {
public:
    explicit SqliteTx(sqlite3* db) : db_(db) {}

    std::optional<DeviceRow> deviceBySecret(const std::string& hash) override {
        Statement s(db_, "SELECT id, player, created_at, last_sync_at FROM devices WHERE secret_hash = ?");
        s.bind(hash);
        if (!s.step()) return std::nullopt;
        return DeviceRow{s.text(0), s.text(1), s.integer(2), s.integer(3)};
    }
    std::vector<DeviceRow> devicesOf(const std::string& player) override {
        Statement s(db_, "SELECT id, player, created_at, last_sync_at FROM devices WHERE player = ? ORDER BY created_at, id");
        s.bind(player);
        std::vector<DeviceRow> out;
        while (s.step()) out.push_back({s.text(0), s.text(1), s.integer(2), s.integer(3)});
        return out;
    }
    void addDevice(const DeviceRow& d, const std::string& hash) override {
        Statement s(db_, "INSERT INTO devices (id, player, secret_hash, created_at, last_sync_at) VALUES (?, ?, ?, ?, ?)");
        s.bind(d.id).bind(d.player).bind(hash).bind(d.createdAt).bind(d.lastSyncAt).step();
    }
    void moveDevice(const std::string& device, const std::string& player) override {
        Statement(db_, "UPDATE devices SET player = ? WHERE id = ?").bind(player).bind(device).step();
    }
    void removeDevice(const std::string& device) override {
        Statement(db_, "DELETE FROM devices WHERE id = ?").bind(device).step();
    }
    void touchDevice(const std::string& device, std::int64_t now) override {
        Statement(db_, "UPDATE devices SET last_sync_at = ? WHERE id = ?").bind(now).bind(device).step();
    }
    void addPlayer(const std::string& player, const std::string& save, std::int64_t now) override {
        Statement(db_, "INSERT INTO players (id, save, created_at, updated_at) VALUES (?, ?, ?, ?)")
            .bind(player).bind(save).bind(now).bind(now).step();
    }
    std::optional<std::string> lockSave(const std::string& player) override {
        Statement s(db_, "SELECT save FROM players WHERE id = ?");
        s.bind(player);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }
    void writeSave(const std::string& player, const std::string& save, std::int64_t now) override {
        Statement(db_, "UPDATE players SET save = ?, updated_at = ? WHERE id = ?").bind(save).bind(now).bind(player).step();
    }
    void removePlayer(const std::string& player) override {
        Statement(db_, "DELETE FROM pairing_codes WHERE player = ?").bind(player).step();
        Statement(db_, "DELETE FROM results WHERE player = ?").bind(player).step();
        Statement(db_, "DELETE FROM players WHERE id = ?").bind(player).step();
    }
    bool addResult(const ResultRow& r) override {
        Statement(db_,
                  "INSERT INTO results (player, date, moves, hints, extra_bowl, moves_text, created_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
                  "ON CONFLICT (player, date) DO NOTHING")
            .bind(r.player).bind(r.date).bind(std::int64_t{r.moves}).bind(std::int64_t{r.hints}).bind(std::int64_t{r.extraBowl})
            .bind(r.movesText).bind(r.createdAt).step();
        return sqlite3_changes(db_) == 1;
    }
    std::vector<ResultRow> resultsOn(const std::string& date) override {
        Statement s(db_, "SELECT player, moves, hints, extra_bowl, created_at FROM results WHERE date = ?");
        s.bind(date);
        std::vector<ResultRow> out;
        while (s.step())
            out.push_back({s.text(0), date, static_cast<int>(s.integer(1)), s.integer(2) != 0, s.integer(3) != 0, {}, s.integer(4)});
        return out;
    }
    void moveResults(const std::string& from, const std::string& to) override {
        Statement(db_, "UPDATE results SET player = ? WHERE player = ? AND date NOT IN (SELECT date FROM results WHERE player = ?)")
            .bind(to).bind(from).bind(to).step();
        Statement(db_, "DELETE FROM results WHERE player = ?").bind(from).step();
    }
    void setRecovery(const std::string& player, const std::string& hash) override {
        Statement(db_, "UPDATE players SET recovery_hash = ? WHERE id = ?").bind(hash).bind(player).step();
    }
    std::optional<std::string> playerByRecovery(const std::string& hash) override {
        Statement s(db_, "SELECT id FROM players WHERE recovery_hash = ?");
        s.bind(hash);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }
    bool codeNameTaken(const std::string& name) override {
        Statement s(db_, "SELECT 1 FROM pairing_codes WHERE name = ?");
        s.bind(name);
        return s.step();
    }
    void putCode(const std::string& name, const CodeRow& c) override {
        Statement(db_, "DELETE FROM pairing_codes WHERE player = ?").bind(c.player).step();
        Statement(db_, "INSERT INTO pairing_codes (name, player, check_hash, expires_at, wrong_tries, used) VALUES (?, ?, ?, ?, ?, ?)")
            .bind(name).bind(c.player).bind(c.checkHash).bind(c.expiresAt).bind(std::int64_t{c.wrongTries})
            .bind(std::int64_t{c.used}).step();
    }
    std::optional<CodeRow> lockCode(const std::string& name) override {
        Statement s(db_, "SELECT player, check_hash, expires_at, wrong_tries, used FROM pairing_codes WHERE name = ?");
        s.bind(name);
        if (!s.step()) return std::nullopt;
        return CodeRow{s.text(0), s.text(1), s.integer(2), static_cast<int>(s.integer(3)), s.integer(4) != 0};
    }
    void updateCode(const std::string& name, int wrongTries, bool used) override {
        Statement(db_, "UPDATE pairing_codes SET wrong_tries = ?, used = ? WHERE name = ?")
            .bind(std::int64_t{wrongTries}).bind(std::int64_t{used}).bind(name).step();
    }
    void dropExpired(std::int64_t now, std::int64_t failureWindow) override {
        Statement(db_, "DELETE FROM pairing_codes WHERE expires_at <= ?").bind(now).step();
        Statement(db_, "DELETE FROM address_failures WHERE window_start <= ?").bind(now - failureWindow).step();
    }
    Failures addFailures(const std::string& address, int add, std::int64_t now, std::int64_t window) override {
        Statement(db_,
                  "INSERT INTO address_failures (address, window_start, count) VALUES (?, ?, ?) "
                  "ON CONFLICT(address) DO UPDATE SET "
                  "count = CASE WHEN window_start <= excluded.window_start - ? THEN excluded.count ELSE count + excluded.count END, "
                  "window_start = CASE WHEN window_start <= excluded.window_start - ? THEN excluded.window_start ELSE window_start END")
            .bind(address).bind(now).bind(std::int64_t{add}).bind(window).bind(window).step();
        Statement s(db_, "SELECT window_start, count FROM address_failures WHERE address = ?");
        s.bind(address);
        s.step();
        return {s.integer(0), static_cast<int>(s.integer(1))};
    }

private:
    sqlite3* db_;
};

class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open " + path + ": " + why);
        }
        // Writers wait for each other (a request's transaction is short) rather than fail.
        sqlite3_busy_timeout(db_, 10'000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");  // WAL: a crash keeps every committed transaction but the last few of a power cut
        exec("PRAGMA foreign_keys=ON");
        exec("BEGIN IMMEDIATE");
        exec(schema("INTEGER", "INTEGER").c_str());
        exec("COMMIT");
    }
    ~SqliteStore() override { sqlite3_close(db_); }

    void transaction(const std::function<void(Tx&)>& work) override {
        exec("BEGIN IMMEDIATE");
        try {
            SqliteTx tx(db_);
            work(tx);
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw StoreError("sqlite: " + why);
        }
    }
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace bowlful::server
