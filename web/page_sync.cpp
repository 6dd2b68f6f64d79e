#include "web/page_sync.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Json.h"
#include "platform/runtime.h"
#include "profile/Sync.h"

namespace bowlful::web {

namespace {

// One request at a time through page.js's fetch. Each has a number of its own, so the answer
// of a request made for a client since replaced (another server set) is dropped.
class FetchTransport : public sync::Transport {
public:
    explicit FetchTransport(std::string server) : server_(std::move(server)) {
        while (!server_.empty() && server_.back() == '/') server_.pop_back();
    }
    void start(const sync::Request& r) override {
        answer_.reset();
        current_ = ++lastId_;
        const std::string url = server_ + r.path;
        EM_ASM({ Module.bowlfulFetch($0, UTF8ToString($1), UTF8ToString($2), UTF8ToString($3), UTF8ToString($4)); },
               current_, r.method.c_str(), url.c_str(), r.body.c_str(), r.secret.c_str());
    }
    std::optional<sync::Response> poll() override {
        auto a = std::move(answer_);
        answer_.reset();
        if (a) taken_ = true;
        return a;
    }
    // page.js: the answer to request `id`; false when it is not this transport's current one.
    bool answered(int id, sync::Response r) {
        if (id != current_) return false;
        current_ = 0;
        answer_ = std::move(r);
        return true;
    }
    // An answer was taken in since the last look (the client wrote its kept file then).
    bool takeTaken() { return std::exchange(taken_, false); }

private:
    std::string server_;
    std::optional<sync::Response> answer_;
    int current_ = 0;
    bool taken_ = false;
    static inline int lastId_ = 0;
};

struct PageSync {
    platform::PrefStore* store = nullptr;
    std::unique_ptr<FetchTransport> transport;
    std::unique_ptr<sync::Client> client;
    std::unique_ptr<sync::HostClient> installed;  // what the settings show, while the client lives
    bool toldLinked = false;
};
PageSync g_sync;

double now() { return emscripten_get_now() / 1000.0; }

void stop() {
    g_sync.installed.reset();
    g_sync.client.reset();
    g_sync.transport.reset();
}

void begin(const std::string& server) {
    stop();
    g_sync.transport = std::make_unique<FetchTransport>(server);
    g_sync.client = std::make_unique<sync::Client>(*g_sync.store, server, *g_sync.transport);
    g_sync.installed = std::make_unique<sync::HostClient>(g_sync.client.get());
    platform::Log::write("Sync with " + server);
}

// The kept file's server, else page.js looks whether the page's own origin is a sync server
// (it calls bowlful_sync_found if so). A client that is off sends nothing, and its settings
// row turns it on again.
void chooseServer() {
    const sync::Kept kept = sync::readKept(g_sync.store->path());
    if (!kept.server.empty()) return begin(kept.server);
    stop();
    EM_ASM({ Module.bowlfulSyncProbe($0); }, kept.secret.empty() ? 0 : 1);
}

// After the client took an answer in: its kept file (the secret, the last result) and any
// merge go to IndexedDB, in one write-back of the folder made after both are written.
void afterTick() {
    if (!g_sync.client) return;
    if (g_sync.transport->takeTaken()) EM_ASM({ Module.bowlfulSync(); });
    if (!g_sync.toldLinked && !g_sync.client->kept().secret.empty()) {
        g_sync.toldLinked = true;
        EM_ASM({ Module.bowlfulSyncLinked(); });
    }
}

void tick() {
    if (!g_sync.client) return;
    g_sync.client->tick(now());
    afterTick();
}

}  // namespace

void startPageSync(platform::PrefStore& store) {
    g_sync.store = &store;
    if (store.path().empty()) return;
    chooseServer();
}

void tickPageSync() { tick(); }

}  // namespace bowlful::web

using bowlful::web::g_sync;

// page.js's side of the sync (web/page.js).
extern "C" char* bowlful_sync_body(int id);  // web/library.js

extern "C" {
// The page's own origin answered as a sync server does.
EMSCRIPTEN_KEEPALIVE void bowlful_sync_found(const char* origin) {
    if (!g_sync.store || g_sync.client || !origin || !bowlful::sync::serverAddress(origin)) return;
    bowlful::web::begin(origin);
    bowlful::web::tick();
    EM_ASM({ Module.bowlfulWake(); });
}

// A fetch came back: `status` 0 with `failure` when there was no answer. Taken in at once, so
// an answer that comes while the tab is hidden (no frames) still merges and is kept.
EMSCRIPTEN_KEEPALIVE void bowlful_sync_answer(int id, int status, int retryAfter, const char* failure) {
    if (!g_sync.transport) return;
    bowlful::sync::Response r;
    r.status = status;
    r.retryAfter = retryAfter;
    if (char* body = bowlful_sync_body(id)) {
        r.body = body;
        std::free(body);
    }
    r.failure = failure ? failure : "";
    if (!g_sync.transport->answered(id, std::move(r))) return;
    bowlful::web::tick();
    EM_ASM({ Module.bowlfulWake(); });  // the wallet may show merged coins
}

// The network came back ("online"), the tab was shown ("visible") or hidden ("hidden").
EMSCRIPTEN_KEEPALIVE void bowlful_sync_event(const char* what) {
    auto* c = g_sync.client.get();
    if (!c || !what) return;
    const std::string event = what;
    if (event == "online") {
        // Whatever backoff the failures made: the way to the server is open again.
        if (c->idle()) c->ask(bowlful::sync::Client::Op::Sync);
    } else {
        c->syncSoon(bowlful::web::now(), 0);
    }
    bowlful::web::tick();
}

// What the player asks of the server, as the settings' Sync section does: "sync", "link",
// "join CODE"'s code in `word`, "recovery-code", "recover", "devices", "unlink". 0: asked;
// 1: no sync on this page; 2: no such request.
EMSCRIPTEN_KEEPALIVE int bowlful_sync_ask(const char* op, const char* word) {
    using Op = bowlful::sync::Client::Op;
    if (!g_sync.client) return 1;
    const std::string o = op ? op : "";
    static const std::pair<const char*, Op> ops[] = {{"sync", Op::Sync},         {"link", Op::Link},
                                                     {"join", Op::Join},         {"recovery-code", Op::RecoveryCode},
                                                     {"recover", Op::Recover},   {"devices", Op::Devices},
                                                     {"unlink", Op::Unlink}};
    for (const auto& [name, value] : ops)
        if (o == name) {
            g_sync.client->ask(value, word ? word : "");
            bowlful::web::tick();
            return 0;
        }
    return 2;
}

// The server to sync with: "" the page's own origin (when it is a sync server), "off", or an
// address. A secret belongs to the server that gave it: another server starts this device anew
// there (its progress stays), with nothing of the last one's kept. 0: done; 1: not an address.
EMSCRIPTEN_KEEPALIVE int bowlful_sync_use(const char* server) {
    if (!g_sync.store || g_sync.store->path().empty() || !server) return 1;
    const std::string s = server;
    if (!s.empty() && s != "off" && !bowlful::sync::serverAddress(s)) return 1;
    const std::string path = g_sync.store->path();
    bowlful::web::stop();  // its last writes to the kept file come first
    bowlful::sync::Kept kept = bowlful::sync::readKept(path);
    // Off is the settings' off: nothing is sent until it is on again. A server named turns it on.
    if (s == "off") {
        kept.off = true;
    } else {
        kept = bowlful::sync::keptFor(kept, s);
        kept.off = false;
    }
    if (!bowlful::sync::writeKept(path, kept)) platform::Log::write("The sync server cannot be remembered beside the save");
    EM_ASM({ Module.bowlfulSync(); });
    bowlful::web::chooseServer();
    return 0;
}

// The client as the settings see it, as JSON (tests read it): {} without one.
EMSCRIPTEN_KEEPALIVE const char* bowlful_sync_state() {
    using namespace bowlful;
    static std::string text;
    Json j = jobj();
    if (const sync::Client* c = g_sync.client.get()) {
        const sync::Kept& k = c->kept();
        j.set("server", jstr(c->server()));
        j.set("keptServer", jstr(k.server));
        j.set("device", jstr(k.device));
        j.set("linked", jbool(!k.secret.empty()));
        j.set("on", jbool(c->on()));
        j.set("lastResult", jstr(k.lastResult));
        j.set("lastAt", jnum(k.lastAt));
        j.set("lastAnswer", jstr(c->lastAnswer()));
        j.set("lastFailed", jbool(c->lastFailed()));
        j.set("idle", jbool(c->idle()));
        j.set("nextSyncIn", jnum(static_cast<long long>(c->nextSyncAt() - bowlful::web::now())));
        Json devices = jarr();
        for (const sync::LinkedDevice& d : c->devices()) {
            Json e = jobj();
            e.set("device", jstr(d.device));
            e.set("thisDevice", jbool(d.thisDevice));
            devices.add(std::move(e));
        }
        j.set("devices", std::move(devices));
    }
    text = toText(j);
    return text.c_str();
}
}
