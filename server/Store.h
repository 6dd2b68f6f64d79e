#pragma once
// Where the sync service keeps what matters: players (a replicated save each), devices (a
// secret's hash each), daily results proven by replay, pairing codes and recovery codes (hashes), and the wrong codes each
// client address sent. Two implementations, one file on SQLite or a shared PostgreSQL, behind
// the same transaction: every request runs as one, so a process killed mid-request leaves the
// store as before or after it, and several processes on one database stay correct.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bowlful::server {

struct DeviceRow {
    std::string id;
    std::string player;
    std::int64_t createdAt = 0;   // seconds since 1970
    std::int64_t lastSyncAt = 0;  // 0: never synced
};

// A daily result proven by replay: the moves it took, whether hints or the extra bowl helped,
// and the list itself (a replay can show it again).
struct ResultRow {
    std::string player;
    std::string date;  // "2027-01-04"
    int moves = 0;
    bool hints = false;
    bool extraBowl = false;
    std::string movesText;
    std::int64_t createdAt = 0;
};

struct CodeRow {
    std::string player;
    std::string checkHash;  // the hash of the code's last characters
    std::int64_t expiresAt = 0;
    int wrongTries = 0;
    bool used = false;
};

// One transaction's reads and writes. Hashes are lowercase hex; ids are the server's own.
class Tx {
public:
    virtual ~Tx() = default;
    virtual std::optional<DeviceRow> deviceBySecret(const std::string& secretHash) = 0;
    virtual std::vector<DeviceRow> devicesOf(const std::string& player) = 0;
    virtual void addDevice(const DeviceRow& d, const std::string& secretHash) = 0;
    virtual void moveDevice(const std::string& device, const std::string& player) = 0;
    virtual void removeDevice(const std::string& device) = 0;
    virtual void touchDevice(const std::string& device, std::int64_t now) = 0;

    virtual void addPlayer(const std::string& player, const std::string& save, std::int64_t now) = 0;
    // The player's save text, its row held by this transaction until it ends (FOR UPDATE on
    // PostgreSQL; SQLite's write transaction holds the whole file already).
    virtual std::optional<std::string> lockSave(const std::string& player) = 0;
    virtual void writeSave(const std::string& player, const std::string& save, std::int64_t now) = 0;
    virtual void removePlayer(const std::string& player) = 0;  // its codes and results too

    // A player's result for its date; false when the player has one for that date already
    // (the first proven counts, from whichever device).
    virtual bool addResult(const ResultRow& r) = 0;
    // Every result of a date (moves_text left out).
    virtual std::vector<ResultRow> resultsOn(const std::string& date) = 0;
    // A player merged into another: its results go with it, but for dates the other has.
    virtual void moveResults(const std::string& from, const std::string& to) = 0;

    virtual void setRecovery(const std::string& player, const std::string& codeHash) = 0;
    virtual std::optional<std::string> playerByRecovery(const std::string& codeHash) = 0;

    // Pairing codes by the characters that name them; a player has at most one open code.
    virtual bool codeNameTaken(const std::string& name) = 0;
    virtual void putCode(const std::string& name, const CodeRow& c) = 0;  // the player's old code goes
    virtual std::optional<CodeRow> lockCode(const std::string& name) = 0;
    virtual void updateCode(const std::string& name, int wrongTries, bool used) = 0;
    // Codes past their time, and wrong-code counts whose window closed.
    virtual void dropExpired(std::int64_t now, std::int64_t failureWindow) = 0;

    // Wrong codes (pairing or recovery) from one client address within the window that
    // started at the returned time: the count after adding `add`.
    struct Failures {
        std::int64_t windowStart = 0;
        int count = 0;
    };
    virtual Failures addFailures(const std::string& address, int add, std::int64_t now, std::int64_t window) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    // Runs `work` in one transaction that holds the rows it locks; commits when it returns,
    // rolls back when it throws (and the exception goes on).
    virtual void transaction(const std::function<void(Tx&)>& work) = 0;
};

// A store failure worth telling the client (the database is away, busy past its timeout).
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The tables, the same in both stores but for the names of a 64-bit integer's type and a flag's.
std::string schema(const std::string& wideInteger, const std::string& flag);

// "sqlite:PATH" or "postgresql://…" (libpq's own URI; PG* environment variables fill in what
// it leaves out). A connection per call: each server thread opens its own. Throws StoreError.
std::unique_ptr<Store> openStore(const std::string& address);
// The store's address for the log line, without its password.
std::string describeStore(const std::string& address);

}  // namespace bowlful::server
