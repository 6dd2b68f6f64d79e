#include "profile/Sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/Json.h"
#include "core/ReplicatedSave.h"
#include "platform/runtime.h"
#include "profile/Daily.h"
#include "platform/words.h"
#include "profile/Keys.h"
#include "profile/Replica.h"

namespace bowlful::sync {

namespace {

std::int64_t wallSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool hex64(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// An id or a code from the server, as it may be shown and sent back: short, plain characters.
bool plainWord(const std::string& s) {
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

std::string textField(const Json& j, const char* name) {
    const Json* f = j.field(name);
    return f && f->kind == Json::Kind::String ? f->text : std::string();
}

std::int64_t numberField(const Json& j, const char* name) {
    const Json* f = j.field(name);
    if (!f || f->kind != Json::Kind::Number) return 0;
    try {
        return std::stoll(f->text);
    } catch (...) {
        return 0;
    }
}

// The server's words for a refusal, bounded: it is shown to the player.
std::string refusal(const Response& r) {
    std::string why;
    if (const auto j = parseJson(r.body); j && j->kind == Json::Kind::Object) why = textField(*j, "error");
    if (why.empty()) why = "HTTP " + std::to_string(r.status);
    if (why.size() > 200) why.resize(200);
    return why;
}

}  // namespace

bool serverAddress(const std::string& url) {
    if (url.size() > 512 || !(url.starts_with("http://") || url.starts_with("https://"))) return false;
    const std::string rest = url.substr(url.find("//") + 2);
    return !rest.empty() && std::none_of(url.begin(), url.end(), [](char c) { return c <= ' ' || c == 0x7f; });
}

Kept keptFor(Kept kept, const std::string& server) {
    const auto bare = [](std::string s) {
        while (!s.empty() && s.back() == '/') s.pop_back();
        return s;
    };
    if (bare(kept.server) != bare(server)) {
        Kept fresh;
        fresh.off = kept.off;
        kept = fresh;
    }
    kept.server = server;
    return kept;
}

std::string keptPath(const std::string& savePath) { return savePath + ".sync"; }

Kept readKept(const std::string& savePath) {
    Kept k;
    std::ifstream in(keptPath(savePath), std::ios::binary);
    if (!in) return k;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto j = text.size() <= 4096 ? parseJson(text) : std::nullopt;
    if (!j || j->kind != Json::Kind::Object) {
        platform::Log::write("The sync state beside the save cannot be read; this device syncs as a new one");
        return k;
    }
    if (const std::string server = textField(*j, "server"); serverAddress(server)) k.server = server;
    if (hex64(textField(*j, "secret"))) k.secret = textField(*j, "secret");
    if (plainWord(textField(*j, "device"))) k.device = textField(*j, "device");
    k.lastResult = textField(*j, "lastResult").substr(0, 300);
    k.lastAt = std::max<std::int64_t>(0, numberField(*j, "lastAt"));
    const Json* off = j->field("off");
    k.off = off && off->kind == Json::Kind::Bool && off->flag;
    return k;
}

bool writeKept(const std::string& savePath, const Kept& k) {
    Json j = jobj();
    j.set("server", jstr(k.server));
    j.set("secret", jstr(k.secret));
    j.set("device", jstr(k.device));
    j.set("lastResult", jstr(k.lastResult));
    j.set("lastAt", jnum(k.lastAt));
    j.set("off", jbool(k.off));
    const std::string text = toText(j) + "\n";
    // Only the player may read the secret; written whole or not at all.
    const std::string path = keptPath(savePath), temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

Client::Client(platform::PrefStore& store, std::string server, Transport& transport)
    : store_(store), server_(std::move(server)), transport_(transport), kept_(readKept(store.path())),
      commitsSeen_(store.commitCount()), jitter_(std::random_device{}()) {}

std::optional<Everyone> readEveryone(const std::string& body) {
    const auto j = body.size() <= 16384 ? parseJson(body) : std::nullopt;
    if (!j || j->kind != Json::Kind::Object || !j->field("players")) return std::nullopt;
    auto count = [](const Json& o, const char* name, std::int64_t fallback) {
        const Json* f = o.field(name);
        return f && f->kind == Json::Kind::Number ? std::clamp<std::int64_t>(numberField(o, name), 0, 1'000'000'000) : fallback;
    };
    Everyone e;
    e.players = static_cast<int>(count(*j, "players", 0));
    e.ranked = static_cast<int>(count(*j, "ranked", 0));
    e.helped = static_cast<int>(count(*j, "helped", 0));
    e.par = static_cast<int>(count(*j, "par", 0));
    e.inParShare = static_cast<int>(std::min<std::int64_t>(100, count(*j, "inParShare", -1)));
    if (const Json* bars = j->field("bars"); bars && bars->kind == Json::Kind::Array)
        for (const Json& b : bars->items)
            if (b.kind == Json::Kind::Object && e.bars.size() < 12)
                e.bars.push_back({static_cast<int>(count(b, "from", 0)), static_cast<int>(count(b, "to", 0)),
                                  static_cast<int>(count(b, "players", 0))});
    if (const Json* you = j->field("you"); you && you->kind == Json::Kind::Object) {
        e.played = true;
        const Json* ranked = you->field("ranked");
        e.helpedMe = !(ranked && ranked->kind == Json::Kind::Bool && ranked->flag);
        e.moves = static_cast<int>(count(*you, "moves", 0));
        e.beat = static_cast<int>(std::min<std::int64_t>(100, count(*you, "beat", -1)));
    }
    return e;
}

const Everyone* Client::everyoneOn(const std::string& date) const {
    const auto it = everyone_.find(date);
    return it == everyone_.end() ? nullptr : &it->second;
}

void Client::askEveryone(const std::string& date) {
    // Once: without an answer (offline) the card and the calendar say nothing, and a view
    // that asks every frame sends one request.
    if (kept_.off || kept_.secret.empty() || everyoneAsked_[date]) return;  // off sends nothing
    everyoneAsked_[date] = true;
    asked_.push_back({Op::Everyone, date});
}

void Client::refreshEveryone(const std::string& date) {
    // The player's own result is in now: an answer from before it is out of date.
    everyone_.erase(date);
    everyoneAsked_.erase(date);
    everyoneUnanswered_.erase(date);
    askEveryone(date);
}

void Client::askEveryoneAgain() {
    // The server answers again: the days asked while it did not are asked once more, the
    // newest first, a few a sync (a day that fails again waits for the next sync that gets
    // through, never for a loop of its own).
    for (std::size_t n = 0; n < kEveryoneAgainPerSync && !everyoneUnanswered_.empty(); ++n) {
        const auto newest = std::prev(everyoneUnanswered_.end());
        const std::string date = *newest;
        everyoneUnanswered_.erase(newest);
        everyoneAsked_.erase(date);
        askEveryone(date);
    }
}

void Client::takeResults(const Json& answer) {
    // A verdict for good (taken, counted already, or refused) marks the day's solve sent; one
    // the answer does not name goes again with the next sync.
    const Json* list = answer.field("results");
    if (!list || list->kind != Json::Kind::Array) return;
    platform::PrefGroup marks(store_);
    for (const Json& r : list->items) {
        if (r.kind != Json::Kind::Object) continue;
        const std::string verdict = textField(r, "result");
        std::string error;
        const auto d = platform::parseDate(textField(r, "date"), error);
        if (!d || (verdict != "accepted" && verdict != "already" && verdict != "refused")) continue;
        auto solve = daily::solveOf(*d, store_);
        if (!solve || solve->sent) continue;
        if (verdict != "refused") refreshEveryone(platform::dateText(*d));
        solve->sent = true;
        daily::keepSolve(*d, *solve, store_);
        if (verdict == "refused")
            platform::Log::write("The server refused the daily result of " + platform::dateText(*d) + ": " +
                                 textField(r, "error").substr(0, 200));
    }
}

void Client::ask(Op op, std::string word) {
    if (kept_.off) {
        lastAnswer_ = "off: sync is off on this device";
        lastFailed_ = true;
        return;
    }
    // What only a player's device may ask makes this device one first.
    const bool needsSecret = op == Op::Link || op == Op::RecoveryCode || op == Op::Devices || op == Op::Unlink;
    if (needsSecret && kept_.secret.empty() && std::none_of(asked_.begin(), asked_.end(), [](const Asked& a) { return a.op == Op::Sync; }))
        asked_.push_back({Op::Sync, {}});
    asked_.push_back({op, std::move(word)});
}

void Client::setOn(bool on) {
    if (kept_.off == !on) return;
    kept_.off = !on;
    if (!on) asked_.clear();
    nextSyncAt_ = 0;  // on again: at the next tick
    if (!writeKept(store_.path(), kept_)) platform::Log::write("The sync choice cannot be kept beside the save");
    platform::Log::write(on ? "Sync turned on" : "Sync turned off");
}

void Client::syncSoon(double now, double delay) { nextSyncAt_ = std::min(nextSyncAt_, now + delay); }

void Client::tick(double now) {
    if (inFlight_) {
        if (auto r = transport_.poll()) {
            const Asked a = *inFlight_;
            inFlight_.reset();
            answered(a, *r, now);
        }
        return;
    }
    // A commit of the game's own (not one of a merge taken in) sends the progress soon.
    if (store_.commitCount() != commitsSeen_) {
        commitsSeen_ = store_.commitCount();
        syncSoon(now);
    }
    if (automatic_ && !kept_.off && asked_.empty() && now >= nextSyncAt_ && now >= waitUntil_) ask(Op::Sync);
    // What the player asks for goes at once, past a backoff; nothing goes before the server's
    // own Retry-After.
    if (asked_.empty() || now < serverWaitUntil_) return;
    inFlight_ = asked_.front();
    asked_.pop_front();
    transport_.start(requestFor(*inFlight_));
}

Request Client::requestFor(const Asked& a) const {
    const auto text = store_.value(keys::kReplica);
    const std::string* save = text ? std::get_if<std::string>(&*text) : nullptr;
    auto withSave = [&](Json j) {
        j.set("save", jstr(save ? *save : replica::serialize(replica::Save{})));
        return toText(j);
    };
    Request r{"POST", "", "", kept_.secret};
    switch (a.op) {
    case Op::Sync: {
        // The daily wins not yet answered for good go with it, the moves only: the server
        // replays them on its own deal of the day.
        Json j = jobj();
        const auto days = daily::unsentSolves(store_);
        if (!days.empty()) {
            Json results = jarr();
            for (std::size_t i = days.size() > kResultsPerSync ? days.size() - kResultsPerSync : 0; i < days.size(); ++i) {
                const auto s = daily::solveOf(days[i], store_);
                Json one = jobj();
                one.set("date", jstr(platform::dateText(days[i])));
                one.set("moves", jstr(s->moves));
                one.set("hints", jbool(s->hints));
                results.add(std::move(one));
            }
            j.set("results", std::move(results));
        }
        r.path = "/api/sync", r.body = withSave(std::move(j));
        break;
    }
    case Op::Everyone: r.method = "GET", r.path = "/api/daily/" + a.word; break;
    case Op::Link: r.path = "/api/link", r.body = "{}"; break;
    case Op::RecoveryCode: r.path = "/api/recovery-code", r.body = "{}"; break;
    case Op::Devices: r.method = "GET", r.path = "/api/devices"; break;
    case Op::Join:
    case Op::Recover: {
        Json j = jobj();
        j.set(a.op == Op::Join ? "code" : "recoveryCode", jstr(a.word));
        r.path = a.op == Op::Join ? "/api/join" : "/api/recover";
        r.body = withSave(std::move(j));
        break;
    }
    case Op::Unlink: {
        Json j = jobj();
        j.set("device", jstr(a.word));
        r.path = "/api/unlink", r.body = toText(j);
        break;
    }
    }
    return r;
}

void Client::result(std::string text) {
    kept_.lastResult = std::move(text);
    kept_.lastAt = wallSeconds();
    if (!writeKept(store_.path(), kept_)) platform::Log::write("The sync state beside the save cannot be written");
}

void Client::retryLater(double now, int retryAfter) {
    ++failures_;
    double wait;
    if (retryAfter >= 0) {
        wait = std::min(retryAfter, kLongestRetryAfter);
        serverWaitUntil_ = now + wait;
    } else {
        // Capped exponential backoff, with jitter so devices that lost the server together do
        // not come back together.
        const double full = std::min(kLongestRetry, kFirstRetry * std::pow(2.0, std::min(failures_ - 1, 16)));
        wait = std::uniform_real_distribution<double>(full / 2, full)(jitter_);
    }
    waitUntil_ = now + wait;
    nextSyncAt_ = std::max(nextSyncAt_, waitUntil_);
}

bool Client::takeSave(const std::string& text, std::string& error) {
    std::string problem;
    const auto theirs = replica::parse(text, problem);
    if (!theirs) {
        error = "its save cannot be read: " + problem;
        return false;
    }
    replica::Gained gained;
    if (!mergeValue(store_, *theirs, gained, error)) return false;
    commitsSeen_ = store_.commitCount();  // the merge's own commit sends nothing back
    if (!(gained == replica::Gained{})) platform::Log::write("Sync brought " + gainedText(gained));
    return true;
}

void Client::answered(const Asked& a, const Response& r, double now) {
    if (a.op == Op::Everyone) {
        // For the card and the calendar only: without an answer they say nothing, so a failure
        // is not shown; one with no answer at all is asked again after the next sync that gets
        // through. What the server answered (a day it does not know, a body it cannot read) is
        // its answer for this run.
        if (r.status == 200) {
            if (auto e = readEveryone(r.body)) everyone_[a.word] = *e;
        } else if (r.status == 0 || r.status >= 500 || r.status == 429) {
            everyoneUnanswered_.insert(a.word);
        }
        return;
    }
    const bool sync = a.op == Op::Sync;
    auto failed = [&](std::string words) {
        if (sync) result(words);
        lastAnswer_ = std::move(words);
        lastFailed_ = true;
    };
    if (r.status == 0 || r.status >= 500 || r.status == 429) {
        failed(r.status == 0 ? "offline: " + r.failure : "refused: " + refusal(r));
        if (sync || r.status != 0) retryLater(now, r.status == 429 || r.status == 503 ? std::max(r.retryAfter, 1) : -1);
        return;
    }
    if (r.status == 401 && !kept_.secret.empty()) {
        // Unlinked (or the server lost us): the progress stays here, and the next sync starts
        // a new player with it.
        kept_.secret.clear();
        kept_.device.clear();
        failed("refused: " + refusal(r) + "; this device will sync as a new one");
        nextSyncAt_ = now;
        return;
    }
    if (r.status != 200) {
        failed("refused: " + refusal(r));
        if (sync) retryLater(now, -1);
        return;
    }
    const auto j = parseJson(r.body);
    if (!j || j->kind != Json::Kind::Object) {
        failed("refused: the server's answer is not JSON");
        if (sync) retryLater(now, -1);
        return;
    }
    failures_ = 0;
    waitUntil_ = 0;
    if (const std::string secret = textField(*j, "secret"); hex64(secret)) kept_.secret = secret;
    if (const std::string device = textField(*j, "device"); plainWord(device)) kept_.device = device;
    std::string error;
    if (j->field("save") && !takeSave(textField(*j, "save"), error)) {
        failed("refused: " + error);
        return;
    }
    lastFailed_ = false;
    if (sync) {
        takeResults(*j);
        commitsSeen_ = store_.commitCount();  // the marks' commit sends nothing back
        askEveryoneAgain();
    }
    switch (a.op) {
    case Op::Everyone: break;  // answered above
    case Op::Sync: lastAnswer_ = "synced"; break;
    case Op::Join: lastAnswer_ = "joined"; break;
    case Op::Recover: lastAnswer_ = "recovered"; break;
    case Op::Link:
        lastAnswer_ = textField(*j, "code");
        codeLifetime_ = std::clamp<std::int64_t>(numberField(*j, "expiresIn"), 0, 24 * 3600);
        break;
    case Op::RecoveryCode: lastAnswer_ = textField(*j, "recoveryCode"); break;
    case Op::Unlink: lastAnswer_ = "unlinked " + textField(*j, "unlinked"); break;
    case Op::Devices: {
        devices_.clear();
        if (const Json* list = j->field("devices"); list && list->kind == Json::Kind::Array)
            for (const Json& d : list->items) {
                if (d.kind != Json::Kind::Object || devices_.size() >= 100) continue;
                const Json* self = d.field("thisDevice");
                devices_.push_back({textField(d, "device"), numberField(d, "createdAt"), numberField(d, "lastSyncAt"),
                                    self && self->kind == Json::Kind::Bool && self->flag});
            }
        lastAnswer_ = std::to_string(devices_.size()) + " devices";
        break;
    }
    }
    // Whatever carried the save counts as a sync; the next one is a minute away.
    if (j->field("save")) {
        result("synced");
        nextSyncAt_ = now + kEvery;
    } else {
        writeKept(store_.path(), kept_);
    }
}

std::string resultInWords(const Kept& k, std::int64_t now) {
    using platform::tr;
    if (k.lastAt == 0) return tr("Not synced yet");
    if (k.lastResult.starts_with("offline"))
        return tr("Offline: your progress is kept here and sent when you are back");
    // The server's own words stay as it wrote them.
    if (k.lastResult.starts_with("refused: ")) return tr("The server refused: {}", {k.lastResult.substr(9)});
    const std::int64_t ago = std::max<std::int64_t>(0, now - k.lastAt) / 60;
    if (ago == 0) return tr("Synced just now");
    if (ago == 1) return tr("Synced 1 minute ago");
    if (ago < 60) return tr("Synced {} minutes ago", {std::to_string(ago)});
    if (ago < 120) return tr("Synced 1 hour ago");
    return tr("Synced {} hours ago", {std::to_string(ago / 60)});
}

namespace {
Client* g_hostClient = nullptr;
}

Client* hostClient() { return g_hostClient; }
HostClient::HostClient(Client* client) : before_(g_hostClient) { g_hostClient = client; }
HostClient::~HostClient() { g_hostClient = before_; }

}  // namespace bowlful::sync
