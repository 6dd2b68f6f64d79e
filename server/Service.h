#pragma once
// The sync API, apart from HTTP: a request's method, path, bearer secret, body and client
// address in, a status and a JSON body out. Every answer the client gets is made here, so
// every refusal is one JSON shape: {"error": "what is wrong, in words", ...}.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/Results.h"
#include "server/Store.h"

namespace bowlful::server {

struct Limits {
    std::int64_t codeTtl = 600;          // seconds a pairing code stays valid
    int wrongTriesPerCode = 5;           // then the code is dead
    int wrongCodesPerAddress = 20;       // pairing or recovery, per window, then 429
    std::int64_t addressWindow = 600;    // seconds
    double deviceRate = 2, deviceBurst = 20;     // requests per second, per device secret
    double addressRate = 20, addressBurst = 100;  // per client address; 0: no bucket
    int fixedDay = -1;  // the server's date as days since 1970 (--today); -1: its clock's UTC date
};

struct Request {
    std::string method, path, bearer, body, address;
};

struct Reply {
    int status = 200;
    std::string body;          // JSON
    std::int64_t retryAfter = 0;  // seconds, for 429
    std::string reason;        // for the log line: never a secret
};

// Token buckets, in this process: they shed load (a burst of requests from one device or one
// address), not guesses. What guards the secrets is counted in the store (a code's wrong
// tries, an address's wrong codes), so every process in front of one database sees it.
class Buckets {
public:
    // 0 when a token was taken; else the seconds until one is there.
    std::int64_t take(const std::string& key, double rate, double burst, double now);

private:
    struct Bucket {
        double tokens, at;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

class Service {
public:
    Service(Limits limits, std::function<double()> clock) : limits_(limits), clock_(std::move(clock)) {}
    // `store` is the calling thread's own connection.
    Reply handle(const Request& r, Store& store);

private:
    Limits limits_;
    std::function<double()> clock_;  // seconds since 1970
    Buckets buckets_;
    DayBoards boards_;
};

}  // namespace bowlful::server
