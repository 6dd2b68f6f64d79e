#include "server/Service.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Json.h"
#include "core/ReplicatedSave.h"
#include "server/Secrets.h"

namespace bowlful::server {
namespace {

namespace replica = bowlful::replica;

// A merged save the store keeps at most: far beyond a real player's few kilobytes, small
// enough that one player cannot fill the disk.
constexpr std::size_t kMaxStoredSave = 256u << 10;

// A request refused: the status, the words the client gets, and extra fields.
struct Refusal {
    int status;
    std::string message;
    Json extra = jobj();
    std::int64_t retryAfter = 0;
};

Reply answer(Json body, std::string reason = "ok") {
    return Reply{200, toText(body), 0, std::move(reason)};
}

Reply refusal(const Refusal& r) {
    Json body = jobj();
    body.set("error", jstr(r.message));
    for (const auto& [k, v] : r.extra.fields) body.set(k, v);
    if (r.retryAfter) body.set("retryAfter", jnum(r.retryAfter));
    return Reply{r.status, toText(body), r.retryAfter, r.message};
}

Json bodyOf(const Request& r) {
    std::string why;
    auto j = parseJson(r.body, &why);
    if (!j) throw Refusal{400, "the body is not JSON: " + why};
    if (j->kind != Json::Kind::Object) throw Refusal{400, "the body must be a JSON object"};
    return *j;
}

std::string stringField(const Json& body, std::string_view key) {
    const Json* f = body.field(key);
    if (!f) throw Refusal{400, "the body has no \"" + std::string(key) + "\""};
    if (f->kind != Json::Kind::String) throw Refusal{400, "\"" + std::string(key) + "\" must be a string"};
    return f->text;
}

replica::Save saveField(const Json& body) {
    std::string why;
    auto s = replica::parse(stringField(body, "save"), why);
    if (!s) throw Refusal{400, "\"save\" is not a replicated save: " + why};
    return *s;
}

replica::Save storedSave(Tx& tx, const std::string& player) {
    auto text = tx.lockSave(player);
    if (!text) throw StoreError("a device's player is missing");
    std::string why;
    auto s = replica::parse(*text, why);
    if (!s) throw StoreError("the stored save does not read: " + why);
    return *s;
}

// The merged value, refused (and nothing written) when it is beyond what the game takes.
std::string checkedText(const replica::Save& s) {
    if (auto p = replica::problem(s); !p.empty()) throw Refusal{422, "the merged progress is beyond what the game takes: " + p};
    std::string text = replica::serialize(s);
    if (text.size() > kMaxStoredSave) throw Refusal{422, "the merged progress would be over 256 KiB"};
    return text;
}

DeviceRow device(Tx& tx, const Request& r) {
    if (r.bearer.empty()) throw Refusal{401, "this needs a device secret (Authorization: Bearer …)"};
    auto d = tx.deviceBySecret(hashOf(r.bearer));
    if (!d) throw Refusal{401, "the device secret is not known here (unlinked, or never given out)"};
    return *d;
}


}  // namespace

std::int64_t Buckets::take(const std::string& key, double rate, double burst, double now) {
    if (rate <= 0) return 0;
    std::lock_guard lock(mutex_);
    // Many keys (a flood of addresses): the full buckets, which say nothing, go.
    if (buckets_.size() > 100'000)
        std::erase_if(buckets_, [&](const auto& kv) { return kv.second.tokens + (now - kv.second.at) * rate >= burst; });
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst, now});
    Bucket& b = it->second;
    b.tokens = std::min(burst, b.tokens + (now - b.at) * rate);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((1 - b.tokens) / rate)));
}

namespace {

// The daily results a sync carries, each checked by replay before the transaction (the
// replays take no lock); what is proven is added in it.
std::vector<CheckedResult> checkedResults(const Json& body, int today, DayBoards& boards) {
    std::vector<CheckedResult> out;
    const Json* list = body.field("results");
    if (!list) return out;
    if (list->kind != Json::Kind::Array) throw Refusal{400, "\"results\" must be an array"};
    for (const Json& item : list->items) {
        if (out.size() == kMaxResultsPerSync) {
            CheckedResult c;
            c.reason = "more than " + std::to_string(kMaxResultsPerSync) + " results in one sync";
            if (const Json* d = item.field("date"); d && d->kind == Json::Kind::String) c.date = d->text.substr(0, 16);
            out.push_back(std::move(c));
            continue;
        }
        out.push_back(checkResult(item, today, boards));
    }
    return out;
}

}  // namespace

class Handler {
public:
    Handler(const Limits& l, const Request& r, Store& s, std::int64_t t, DayBoards& b)
        : limits(l), req(r), store(s), now(t), boards(b) {}

    // First sync (no secret): a new player and device. Else: merge into the device's player.
    Reply sync() {
        Json body = bodyOf(req);
        replica::Save incoming = saveField(body);
        std::vector<CheckedResult> results = checkedResults(body, today(), boards);
        Json out = jobj();
        if (req.bearer.empty()) {
            std::string text = checkedText(incoming);
            std::string secret = randomHex(32);
            DeviceRow d{randomHex(8), randomHex(8), now, now};
            store.transaction([&](Tx& tx) {
                tx.addPlayer(d.player, text, now);
                tx.addDevice(d, hashOf(secret));
                addResults(tx, d.player, results);
            });
            out.set("device", jstr(d.id));
            out.set("secret", jstr(secret));
            out.set("save", jstr(text));
            return answered(out, "new player", results);
        }
        std::string text, id;
        store.transaction([&](Tx& tx) {
            DeviceRow d = device(tx, req);
            replica::Save stored = storedSave(tx, d.player);
            replica::Save merged = replica::merge(stored, incoming);
            text = checkedText(merged);
            if (!(merged == stored)) tx.writeSave(d.player, text, now);
            tx.touchDevice(d.id, now);
            addResults(tx, d.player, results);
            id = d.id;
        });
        out.set("device", jstr(id));
        out.set("save", jstr(text));
        return answered(out, "synced", results);
    }

    // How everyone did on a day, for the asking device's player.
    Reply everyoneOn(const std::string& date) {
        const auto day = dayOfText(date);
        if (!day) throw Refusal{400, "\"" + date.substr(0, 16) + "\" is not a date (YYYY-MM-DD)"};
        if (*day > today() + kDaysAhead) throw Refusal{400, "not a day being played yet"};
        std::vector<ResultRow> results;
        std::string player;
        store.transaction([&](Tx& tx) {
            player = device(tx, req).player;
            results = tx.resultsOn(textOfDay(*day));
        });
        return answer(everyone(*day, results, player, boards), "daily " + textOfDay(*day));
    }

    // A pairing code for another device to join this one's player: the first four characters
    // name it, the last four are checked (their hash kept), so a wrong try counts against the
    // one code it aimed at.
    Reply link() {
        std::string code;
        store.transaction([&](Tx& tx) {
            DeviceRow d = device(tx, req);
            tx.dropExpired(now, limits.addressWindow);
            for (int i = 0; i < 16 && code.empty(); ++i) {
                std::string c = randomCode(kPairingCodeLength);
                if (!tx.codeNameTaken(c.substr(0, 4))) code = c;
            }
            if (code.empty()) throw Refusal{503, "no pairing code is free right now; try again in a minute"};
            tx.putCode(code.substr(0, 4), CodeRow{d.player, hashOf(code.substr(4)), now + limits.codeTtl, 0, false});
        });
        Json out = jobj();
        out.set("code", jstr(grouped(code)));
        out.set("expiresIn", jnum(limits.codeTtl));
        return answer(out, "pairing code made");
    }

    // This device joins the player of the device that showed the code; what it had (its own
    // player's save, the save it sends) merges in.
    Reply join() {
        Json body = bodyOf(req);
        replica::Save incoming = saveField(body);
        auto code = normalCode(stringField(body, "code"), kPairingCodeLength);
        if (!code) throw Refusal{400, "a pairing code is 8 characters of 0-9 and A-Z without I, L, O, U"};
        return attach(incoming, [&](Tx& tx) -> std::optional<std::string> {
            auto c = tx.lockCode(code->substr(0, 4));
            if (!c) return std::nullopt;
            if (c->used) throw Refusal{410, "this pairing code was used already; ask the other device for a new one"};
            if (c->expiresAt <= now) throw Refusal{410, "this pairing code has expired; ask the other device for a new one"};
            if (c->wrongTries >= limits.wrongTriesPerCode)
                throw Refusal{410, "this pairing code is locked after " + std::to_string(limits.wrongTriesPerCode) +
                                  " wrong tries; ask the other device for a new one"};
            if (!sameHash(c->checkHash, hashOf(code->substr(4)))) {
                tx.updateCode(code->substr(0, 4), c->wrongTries + 1, false);
                return std::nullopt;
            }
            tx.updateCode(code->substr(0, 4), c->wrongTries, true);
            return c->player;
        });
    }

    // A recovery code for the player, shown once; it replaces the one given before.
    Reply recoveryCode() {
        std::string code = randomCode(kRecoveryCodeLength);
        store.transaction([&](Tx& tx) { tx.setRecovery(device(tx, req).player, hashOf(code)); });
        Json out = jobj();
        out.set("recoveryCode", jstr(grouped(code)));
        return answer(out, "recovery code made");
    }

    // A new device back on the player the recovery code belongs to.
    Reply recover() {
        Json body = bodyOf(req);
        replica::Save incoming = saveField(body);
        auto code = normalCode(stringField(body, "recoveryCode"), kRecoveryCodeLength);
        if (!code) throw Refusal{400, "a recovery code is 26 characters of 0-9 and A-Z without I, L, O, U"};
        return attach(incoming, [&](Tx& tx) { return tx.playerByRecovery(hashOf(*code)); });
    }

    Reply devices() {
        Json list = jarr();
        std::string self;
        store.transaction([&](Tx& tx) {
            DeviceRow d = device(tx, req);
            self = d.id;
            for (const auto& o : tx.devicesOf(d.player)) {
                Json j = jobj();
                j.set("device", jstr(o.id));
                j.set("createdAt", jnum(o.createdAt));
                j.set("lastSyncAt", jnum(o.lastSyncAt));
                j.set("thisDevice", jbool(o.id == d.id));
                list.add(std::move(j));
            }
        });
        Json out = jobj();
        out.set("device", jstr(self));
        out.set("devices", std::move(list));
        return answer(out);
    }

    // A device of the same player unlinked (this one too): its secret works no more. The
    // progress stays with the player.
    Reply unlink() {
        Json body = bodyOf(req);
        std::string target = stringField(body, "device");
        store.transaction([&](Tx& tx) {
            DeviceRow d = device(tx, req);
            auto mine = tx.devicesOf(d.player);
            if (std::none_of(mine.begin(), mine.end(), [&](const DeviceRow& o) { return o.id == target; }))
                throw Refusal{404, "no device of yours has that id"};
            tx.removeDevice(target);
        });
        Json out = jobj();
        out.set("unlinked", jstr(target));
        return answer(out, "unlinked");
    }

private:
    int today() const { return limits.fixedDay >= 0 ? limits.fixedDay : static_cast<int>(now / 86400); }

    // The proven results added for the player: the first of a date counts, a later one (from
    // another device, or sent again) is said to be counted already.
    void addResults(Tx& tx, const std::string& player, std::vector<CheckedResult>& results) {
        for (CheckedResult& c : results) {
            if (!c.reason.empty()) continue;
            c.row.player = player;
            c.row.createdAt = now;
            if (!tx.addResult(c.row)) c.endText.clear();
        }
    }

    // The answer with each result's verdict; the log line says each, and the end of every
    // accepted replay.
    static Reply answered(Json out, std::string reason, const std::vector<CheckedResult>& results) {
        if (results.empty()) return answer(std::move(out), std::move(reason));
        Json list = jarr();
        for (const CheckedResult& c : results) {
            Json j = jobj();
            j.set("date", jstr(c.date));
            if (!c.reason.empty()) {
                j.set("result", jstr("refused"));
                j.set("error", jstr(c.reason));
                reason += "; result " + c.date + " refused: " + c.reason;
            } else if (c.endText.empty()) {
                j.set("result", jstr("already"));
                reason += "; result " + c.date + " counted already";
            } else {
                j.set("result", jstr("accepted"));
                j.set("moves", jnum(c.row.moves));
                reason += "; result " + c.date + " accepted, " + std::to_string(c.row.moves) + " moves, ending " + c.endText;
            }
            list.add(std::move(j));
        }
        out.set("results", std::move(list));
        return answer(std::move(out), std::move(reason));
    }

    // Join or recover: `find` names the player a code leads to (nothing: a wrong code, counted
    // against the client's address in the same transaction).
    Reply attach(const replica::Save& incoming, const std::function<std::optional<std::string>(Tx&)>& find) {
        std::string secret, text, id;
        std::optional<Refusal> wrong;
        store.transaction([&](Tx& tx) {
            auto f = tx.addFailures(req.address, 0, now, limits.addressWindow);
            if (f.count >= limits.wrongCodesPerAddress)
                throw Refusal{429, "too many wrong codes from your address; wait and try again", jobj(),
                              std::max<std::int64_t>(1, f.windowStart + limits.addressWindow - now)};
            std::optional<DeviceRow> self;
            if (!req.bearer.empty()) self = device(tx, req);
            auto player = find(tx);
            if (!player) {
                tx.addFailures(req.address, 1, now, limits.addressWindow);
                wrong = Refusal{403, "that code is wrong"};
                return;  // the counts are kept: the transaction commits
            }
            // Both players' rows locked in one order, so two joins the other way round wait
            // rather than deadlock.
            std::optional<std::string> old = self && self->player != *player ? std::optional(self->player) : std::nullopt;
            replica::Save merged;
            if (old && *old < *player) merged = storedSave(tx, *old);
            merged = replica::merge(merged, storedSave(tx, *player));
            if (old && *old > *player) merged = replica::merge(merged, storedSave(tx, *old));
            merged = replica::merge(merged, incoming);
            text = checkedText(merged);
            tx.writeSave(*player, text, now);
            if (self) {
                tx.moveDevice(self->id, *player);
                tx.touchDevice(self->id, now);
                id = self->id;
                if (old && tx.devicesOf(*old).empty()) {
                    tx.moveResults(*old, *player);
                    tx.removePlayer(*old);
                }
            } else {
                secret = randomHex(32);
                DeviceRow d{randomHex(8), *player, now, now};
                tx.addDevice(d, hashOf(secret));
                id = d.id;
            }
        });
        if (wrong) throw *wrong;
        Json out = jobj();
        out.set("device", jstr(id));
        if (!secret.empty()) out.set("secret", jstr(secret));
        out.set("save", jstr(text));
        return answer(out, "joined");
    }

    const Limits& limits;
    const Request& req;
    Store& store;
    std::int64_t now;
    DayBoards& boards;
};

Reply Service::handle(const Request& r, Store& store) {
    double t = clock_();
    try {
        if (auto wait = buckets_.take("address " + r.address, limits_.addressRate, limits_.addressBurst, t))
            throw Refusal{429, "too many requests from your address; slow down", jobj(), wait};
        if (!r.bearer.empty())
            if (auto wait = buckets_.take("device " + hashOf(r.bearer), limits_.deviceRate, limits_.deviceBurst, t))
                throw Refusal{429, "too many requests from this device; slow down", jobj(), wait};
        Handler h(limits_, r, store, static_cast<std::int64_t>(t), boards_);
        struct Route {
            const char* method;
            const char* path;
            Reply (Handler::*run)();
        };
        static const Route routes[] = {
            {"POST", "/api/sync", &Handler::sync},
            {"POST", "/api/link", &Handler::link},
            {"POST", "/api/join", &Handler::join},
            {"POST", "/api/recovery-code", &Handler::recoveryCode},
            {"POST", "/api/recover", &Handler::recover},
            {"GET", "/api/devices", &Handler::devices},
            {"POST", "/api/unlink", &Handler::unlink},
        };
        bool pathKnown = false;
        if (constexpr std::string_view day = "/api/daily/"; r.path.starts_with(day) && r.path.size() > day.size()) {
            if (r.method == "GET") return h.everyoneOn(r.path.substr(day.size()));
            pathKnown = true;
        }
        for (const auto& route : routes) {
            if (r.path != route.path) continue;
            pathKnown = true;
            if (r.method == route.method) return (h.*route.run)();
        }
        if (pathKnown) throw Refusal{405, "that method is not one this address takes"};
        throw Refusal{404, "no such API address"};
    } catch (const Refusal& f) {
        return refusal(f);
    } catch (const StoreError& e) {
        Reply rep = refusal(Refusal{503, "the server's store is not answering; try again later", jobj(), 5});
        rep.reason = e.what();
        return rep;
    } catch (const std::exception& e) {
        // Nothing a client sends should get here; if it does, that one request fails, not the server.
        Reply rep = refusal(Refusal{500, "the server failed on this request"});
        rep.reason = std::string("internal: ") + e.what();
        return rep;
    }
}

}  // namespace bowlful::server
