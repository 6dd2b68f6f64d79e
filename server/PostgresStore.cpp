// The shared store: PostgreSQL through libpq, for several server processes (on several
// machines) in front of one database. Each request is one READ COMMITTED transaction; what a
// request reads and then writes back (a player's save, a pairing code) it first locks with
// SELECT … FOR UPDATE, so two syncs of one player on two processes run one after the other.

#include <libpq-fe.h>

#include <array>

#include "server/Store.h"

namespace bowlful::server {
namespace {

// Sole owner of a PGresult: the destructor frees it, and copying is deleted because two owners
// would free it twice. Values are copied out as strings or numbers, since libpq's pointers die
// with the result.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int rows() const { return PQntuples(r_); }
    // A NULL column reads as an empty text.
    std::string text(int row, int col) const { return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))); }
    // The column must hold a number: std::stoll throws on the empty text that libpq gives for
    // NULL.
    std::int64_t integer(int row, int col) const { return std::stoll(PQgetvalue(r_, row, col)); }

private:
    PGresult* r_;
};

class PgTx final : public Tx {
public:
    explicit PgTx(PGconn* c) : c_(c) {}

    // A statement with text parameters (libpq sends them apart from the SQL: no quoting).
    template <class... A>
    Result run(const char* sql, const A&... args) {
        // texts owns the strings and values only points into them, so both must live until
        // PQexecParams returns. The extra slot keeps values from being empty for a statement
        // without parameters, such as BEGIN.
        std::array<std::string, sizeof...(A)> texts{toText(args)...};
        std::array<const char*, sizeof...(A) + 1> values{};
        for (std::size_t i = 0; i < texts.size(); ++i) values[i] = texts[i].c_str();
        // With no types given, the server infers each parameter's type from the SQL. The closing 0
        // asks for results as text, which is why integer() parses digits and booleans are compared
        // with "t".
        PGresult* r = PQexecParams(c_, sql, static_cast<int>(texts.size()), nullptr, values.data(), nullptr, nullptr, 0);
        auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is copied before PQclear.
            std::string why = PQresultErrorMessage(r);
            PQclear(r);
            throw StoreError("postgresql: " + why);
        }
        return Result(r);
    }
    // Several statements, no parameters (the schema).
    void script(const char* sql) {
        // PQexec takes several statements in one string, which PQexecParams does not. The status
        // is that of the last statement run, so a script must end in one that returns no rows.
        PGresult* r = PQexec(c_, sql);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        std::string why = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw StoreError("postgresql: " + why);
    }

    std::optional<DeviceRow> deviceBySecret(const std::string& hash) override {
        auto r = run("SELECT id, player, created_at, last_sync_at FROM devices WHERE secret_hash = $1", hash);
        if (r.rows() == 0) return std::nullopt;
        return DeviceRow{r.text(0, 0), r.text(0, 1), r.integer(0, 2), r.integer(0, 3)};
    }
    std::vector<DeviceRow> devicesOf(const std::string& player) override {
        auto r = run("SELECT id, player, created_at, last_sync_at FROM devices WHERE player = $1 ORDER BY created_at, id", player);
        std::vector<DeviceRow> out;
        for (int i = 0; i < r.rows(); ++i) out.push_back({r.text(i, 0), r.text(i, 1), r.integer(i, 2), r.integer(i, 3)});
        return out;
    }
    void addDevice(const DeviceRow& d, const std::string& hash) override {
        run("INSERT INTO devices (id, player, secret_hash, created_at, last_sync_at) VALUES ($1, $2, $3, $4, $5)", d.id, d.player,
            hash, d.createdAt, d.lastSyncAt);
    }
    void moveDevice(const std::string& device, const std::string& player) override {
        run("UPDATE devices SET player = $1 WHERE id = $2", player, device);
    }
    void removeDevice(const std::string& device) override { run("DELETE FROM devices WHERE id = $1", device); }
    void touchDevice(const std::string& device, std::int64_t now) override {
        run("UPDATE devices SET last_sync_at = $1 WHERE id = $2", now, device);
    }
    void addPlayer(const std::string& player, const std::string& save, std::int64_t now) override {
        run("INSERT INTO players (id, save, created_at, updated_at) VALUES ($1, $2, $3, $3)", player, save, now);
    }
    std::optional<std::string> lockSave(const std::string& player) override {
        // The row stays locked until the transaction ends. Without a matching player nothing is
        // locked and nothing is returned.
        auto r = run("SELECT save FROM players WHERE id = $1 FOR UPDATE", player);
        if (r.rows() == 0) return std::nullopt;
        return r.text(0, 0);
    }
    void writeSave(const std::string& player, const std::string& save, std::int64_t now) override {
        run("UPDATE players SET save = $1, updated_at = $2 WHERE id = $3", save, now, player);
    }
    void removePlayer(const std::string& player) override {
        // Rows naming the player go before the player itself. Devices are not touched here:
        // Handler::attach calls this only when the player has none left, and after moveResults has
        // saved the results worth keeping.
        run("DELETE FROM pairing_codes WHERE player = $1", player);
        run("DELETE FROM results WHERE player = $1", player);
        run("DELETE FROM players WHERE id = $1", player);
    }
    bool addResult(const ResultRow& r) override {
        // On a conflict DO NOTHING also returns no row, so one row back means this call inserted
        // the result. The first result of a player's date stays as it was.
        return run("INSERT INTO results (player, date, moves, hints, extra_bowl, moves_text, created_at) "
                   "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (player, date) DO NOTHING RETURNING 1",
                   r.player, r.date, std::int64_t{r.moves}, flag(r.hints), flag(r.extraBowl), r.movesText, r.createdAt)
                   .rows() == 1;
    }
    std::vector<ResultRow> resultsOn(const std::string& date) override {
        auto r = run("SELECT player, moves, hints, extra_bowl, created_at FROM results WHERE date = $1", date);
        std::vector<ResultRow> out;
        for (int i = 0; i < r.rows(); ++i)
            out.push_back({r.text(i, 0), date, static_cast<int>(r.integer(i, 1)), r.text(i, 2) == "t", r.text(i, 3) == "t", {},
                           r.integer(i, 4)});
        return out;
    }
    void moveResults(const std::string& from, const std::string& to) override {
        // Only dates that `to` lacks are moved, as a player has one result per date. If `from` has
        // days 1 and 2 and `to` has day 2, day 1 moves, `to` keeps its own day 2, and the DELETE
        // drops the other.
        run("UPDATE results SET player = $1 WHERE player = $2 AND date NOT IN (SELECT date FROM results WHERE player = $1)", to, from);
        run("DELETE FROM results WHERE player = $1", from);
    }
    void setRecovery(const std::string& player, const std::string& hash) override {
        run("UPDATE players SET recovery_hash = $1 WHERE id = $2", hash, player);
    }
    std::optional<std::string> playerByRecovery(const std::string& hash) override {
        auto r = run("SELECT id FROM players WHERE recovery_hash = $1", hash);
        if (r.rows() == 0) return std::nullopt;
        return r.text(0, 0);
    }
    bool codeNameTaken(const std::string& name) override {
        // Used and expired codes hold their name too until they are deleted, so Handler::link
        // calls dropExpired first.
        return run("SELECT 1 FROM pairing_codes WHERE name = $1", name).rows() > 0;
    }
    void putCode(const std::string& name, const CodeRow& c) override {
        // A player has one code at a time: a new one replaces the last.
        run("DELETE FROM pairing_codes WHERE player = $1", c.player);
        run("INSERT INTO pairing_codes (name, player, check_hash, expires_at, wrong_tries, used) VALUES ($1, $2, $3, $4, $5, $6)",
            name, c.player, c.checkHash, c.expiresAt, std::int64_t{c.wrongTries}, std::string(c.used ? "true" : "false"));
    }
    std::optional<CodeRow> lockCode(const std::string& name) override {
        auto r = run("SELECT player, check_hash, expires_at, wrong_tries, used FROM pairing_codes WHERE name = $1 FOR UPDATE", name);
        if (r.rows() == 0) return std::nullopt;
        return CodeRow{r.text(0, 0), r.text(0, 1), r.integer(0, 2), static_cast<int>(r.integer(0, 3)), r.text(0, 4) == "t"};
    }
    void updateCode(const std::string& name, int wrongTries, bool used) override {
        // Writes the count it is given rather than adding to it, so the caller must have read the
        // row through lockCode in the same transaction, or two wrong tries at once could count as
        // one.
        run("UPDATE pairing_codes SET wrong_tries = $1, used = $2 WHERE name = $3", std::int64_t{wrongTries},
            std::string(used ? "true" : "false"), name);
    }
    void dropExpired(std::int64_t now, std::int64_t failureWindow) override {
        run("DELETE FROM pairing_codes WHERE expires_at <= $1", now);
        run("DELETE FROM address_failures WHERE window_start <= $1", now - failureWindow);
    }
    // Adds to an address's count, or starts a new window once the old one has run out, in one
    // statement. With a window of 600 and a row started at 1000 with count 4, adding 1 at 1300
    // gives count 5 and start 1000; at 1600 it gives count 1 and start 1600. Both CASEs see the
    // old row, so their order does not matter. Adding 0 reads the count and still locks the row,
    // so tries from one address take turns.
    Failures addFailures(const std::string& address, int add, std::int64_t now, std::int64_t window) override {
        auto r = run(
            "INSERT INTO address_failures AS f (address, window_start, count) VALUES ($1, $2, $3) "
            "ON CONFLICT (address) DO UPDATE SET "
            "count = CASE WHEN f.window_start <= EXCLUDED.window_start - $4 THEN EXCLUDED.count ELSE f.count + EXCLUDED.count END, "
            "window_start = CASE WHEN f.window_start <= EXCLUDED.window_start - $4 THEN EXCLUDED.window_start ELSE f.window_start END "
            "RETURNING window_start, count",
            address, now, std::int64_t{add}, window);
        return {r.integer(0, 0), static_cast<int>(r.integer(0, 1))};
    }

private:
    static std::string toText(const std::string& s) { return s; }
    static std::string toText(std::int64_t v) { return std::to_string(v); }
    // Without this a bool would convert to the integer overload of toText and go out as 1 or 0.
    static std::string flag(bool b) { return b ? "true" : "false"; }
    PGconn* c_;
};

// Holds one connection, and so one open transaction at a time. It takes no lock of its own:
// threads must not share a store at the same moment.
class PgStore final : public Store {
public:
    explicit PgStore(const std::string& uri) {
        c_ = PQconnectdb(uri.c_str());
        // libpq hands back a connection object even on failure. It is finished here because the
        // destructor does not run when a constructor throws.
        if (PQstatus(c_) != CONNECTION_OK) {
            std::string why = PQerrorMessage(c_);
            PQfinish(c_);
            throw StoreError("postgresql: cannot connect: " + why);
        }
        // Several processes may start at once on a new database: the schema is made under a lock.
        PgTx tx(c_);
        tx.run("SET client_min_messages = warning");
        tx.run("BEGIN");
        // Every process must use the same number to wait on the others. The lock goes with the
        // COMMIT, so the next process finds the finished schema.
        tx.run("SELECT pg_advisory_xact_lock(4201)");
        tx.script(schema("BIGINT", "BOOLEAN").c_str());
        tx.run("COMMIT");
    }
    ~PgStore() override { PQfinish(c_); }

    void transaction(const std::function<void(Tx&)>& work) override {
        // PQstatus reports what the last command found, so the request that meets a dead
        // connection fails and the next one reconnects. If that fails too, BEGIN throws
        // StoreError.
        if (PQstatus(c_) != CONNECTION_OK) PQreset(c_);  // the database restarted: connect again
        PgTx tx(c_);
        tx.run("BEGIN");
        try {
            // Returning commits and throwing rolls back, so work must let a StoreError through.
            // Handler::attach returns normally on a wrong code to keep its failure counts.
            work(tx);
            tx.run("COMMIT");
        } catch (...) {
            // Sent without run(), which would throw if the rollback failed and hide the first
            // error.
            PQclear(PQexec(c_, "ROLLBACK"));
            throw;
        }
    }

private:
    PGconn* c_ = nullptr;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& uri) { return std::make_unique<PgStore>(uri); }

}  // namespace bowlful::server
