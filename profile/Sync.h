#pragma once
// Carrying the player's progress to the sync server and back: what each request sends, what
// each answer does to the save, and when to try again. The network itself is behind
// `sync::Transport` (libcurl on a thread on the desktop; the page's fetch), so nothing here
// waits on it: `Client::tick` starts what is due and takes in what has come back.
//
// What the client keeps of the server's, beside the save (never inside it, so an exported or
// copied save carries no secret): the device's secret, the server's id for it, and the last
// result with its time. The secret is never logged.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs.h"

namespace bowlful {
struct Json;
}

namespace bowlful::sync {

struct Request {
    std::string method;  // "GET" or "POST"
    std::string path;    // "/api/sync"
    std::string body;    // JSON; empty for a GET
    std::string secret;  // the Authorization's bearer; empty: none
};

struct Response {
    int status = 0;       // 0: no answer (`failure` says why: no network, a timeout, ...)
    std::string body;
    int retryAfter = -1;  // the Retry-After header in seconds; -1: none
    std::string failure;
};

// One request at a time: `start` hands it over, `poll` gives its answer once there is one.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void start(const Request& request) = 0;
    virtual std::optional<Response> poll() = 0;
};

// What the device keeps beside its save at `savePath` ("SAVE.sync").
struct Kept {
    std::string server;      // the sync server this device uses ("http://host:port"); empty: off
    std::string secret;      // 64 hex digits; empty: not yet a player's device
    std::string device;      // the server's id for this device
    std::string lastResult;  // "synced", "offline: ...", "refused: ..."
    std::int64_t lastAt = 0; // seconds since 1970 of the last result; 0: never
    bool off = false;        // the player turned sync off on this device: nothing is sent
};
// A server address the device may use: http:// or https://, printable, bounded.
bool serverAddress(const std::string& url);
// What the device keeps once it syncs with `server`: a secret belongs to the server that gave
// it, so another server (not the same address with or without its last "/") starts the device
// anew there, and the old secret is never sent to it. The progress stays in the save, and off
// stays off.
Kept keptFor(Kept kept, const std::string& server);
std::string keptPath(const std::string& savePath);
Kept readKept(const std::string& savePath);
bool writeKept(const std::string& savePath, const Kept& kept);

struct LinkedDevice {
    std::string device;
    std::int64_t createdAt = 0, lastSyncAt = 0;
    bool thisDevice = false;
};

// How everyone did on a day, as the server answered (GET /api/daily/DATE): the players who
// won it, those ranked (no hint, no extra bowl), the share of them in par, their moves in a
// few bars and this player's own result and place.
struct Everyone {
    struct Bar {
        int from = 0, to = 0;  // moves
        int players = 0;
        friend bool operator==(const Bar&, const Bar&) = default;
    };
    int players = 0, ranked = 0, helped = 0;
    int par = 0;
    int inParShare = -1;  // percent of the ranked; -1: none ranked
    std::vector<Bar> bars;
    bool played = false;   // this player's result is among them
    bool helpedMe = false; // ... with a hint or the extra bowl, so not ranked
    int moves = 0;
    int beat = -1;         // percent of the other ranked results with more moves; -1: none
    friend bool operator==(const Everyone&, const Everyone&) = default;
};
// The answer's fields, bounded; nothing when it is not one.
std::optional<Everyone> readEveryone(const std::string& body);

class Client {
public:
    enum class Op { Sync, Link, Join, RecoveryCode, Recover, Devices, Unlink, Everyone };

    // `store` is the save opened to play (its replicated value kept by keepReplica).
    Client(platform::PrefStore& store, std::string server, Transport& transport);

    // Starts what is due at `now` (seconds on any steady clock) and takes in an answer that
    // came back. Call every frame: it never waits.
    void tick(double now);
    // Asks for `op` next (after what is in flight). `word` is the code or the device to unlink.
    void ask(Op op, std::string word = {});
    // Nothing asked for or in flight.
    bool idle() const { return !inFlight_ && asked_.empty(); }
    // Off: no sync of its own (at start, after commits, every minute); only what is asked.
    // The host's choice (a script syncs when it says so).
    void syncOnItsOwn(bool on) { automatic_ = on; }
    // The player's choice, kept beside the save: off, this device sends nothing at all, neither
    // on its own nor when asked (what is already in flight still lands); on again, it syncs soon.
    bool on() const { return !kept_.off; }
    void setOn(bool on);
    // A sync a few seconds from now (after a commit), unless one is due sooner.
    void syncSoon(double now, double delay = 3);

    const std::string& server() const { return server_; }
    const Kept& kept() const { return kept_; }
    // The answer of the last request that was not a sync, or its failure, in words.
    const std::string& lastAnswer() const { return lastAnswer_; }
    bool lastFailed() const { return lastFailed_; }
    const std::vector<LinkedDevice>& devices() const { return devices_; }
    // How everyone did on `date` ("2027-01-04"), the last answer this run had; nothing while
    // none came (offline, or not asked yet).
    const Everyone* everyoneOn(const std::string& date) const;
    // Asks the server for it, once a run (again after this player's own result for the day
    // was taken, and after a sync gets through when the last ask had no answer); cheap to
    // call every frame.
    void askEveryone(const std::string& date);
    // How long the last pairing code holds, in seconds from its answer, as the server said.
    std::int64_t codeLifetime() const { return codeLifetime_; }
    // When the next sync will start, on tick's clock.
    double nextSyncAt() const { return nextSyncAt_; }

    static constexpr double kEvery = 60;         // seconds between syncs while the game is open
    static constexpr double kFirstRetry = 5;     // the first retry after a failure ...
    static constexpr double kLongestRetry = 300; // ... doubling up to this, with jitter
    static constexpr int kLongestRetryAfter = 3600;
    static constexpr std::size_t kResultsPerSync = 8;  // the newest unanswered daily wins a sync carries
    static constexpr std::size_t kEveryoneAgainPerSync = 8;  // the newest days without an answer asked again

private:
    struct Asked {
        Op op;
        std::string word;
    };
    Request requestFor(const Asked& a) const;
    void answered(const Asked& a, const Response& r, double now);
    bool takeSave(const std::string& text, std::string& error);
    void result(std::string text);
    void retryLater(double now, int retryAfter);

    platform::PrefStore& store_;
    std::string server_;
    Transport& transport_;
    Kept kept_;
    std::deque<Asked> asked_;
    std::optional<Asked> inFlight_;
    double nextSyncAt_ = 0;  // 0: at the first tick
    double waitUntil_ = 0;        // no sync of its own starts before (a backoff)
    double serverWaitUntil_ = 0;  // nothing starts before (a 429's or 503's Retry-After)
    int failures_ = 0;
    std::uint64_t commitsSeen_ = 0;
    std::string lastAnswer_;
    bool lastFailed_ = false;
    std::vector<LinkedDevice> devices_;
    std::map<std::string, Everyone> everyone_;
    std::map<std::string, bool> everyoneAsked_;  // dates asked this run
    std::set<std::string> everyoneUnanswered_;    // ... whose ask had no answer (offline, the server down)
    void askEveryoneAgain();
    void takeResults(const Json& answer);
    void refreshEveryone(const std::string& date);
    std::int64_t codeLifetime_ = 0;
    std::mt19937 jitter_;
    bool automatic_ = true;
};

// The last result in words for the player, `ago` seconds after it.
std::string resultInWords(const Kept& kept, std::int64_t now);

// The host's client, for the settings to show and drive: the desktop's and the page's install
// theirs for as long as they run it; a host that does not sync (a script, a test) has none.
Client* hostClient();
class HostClient {
public:
    explicit HostClient(Client* client);
    ~HostClient();
    HostClient(const HostClient&) = delete;
    HostClient& operator=(const HostClient&) = delete;

private:
    Client* before_;
};

}  // namespace bowlful::sync
