// The sync server, as the settings' "Sync" section uses it: link, join, sync now, recover,
// unlink. Each waits for its answer (a script reads what came back on its next line); off the
// network it says so and the script plays on.
#include <chrono>
#include <ostream>
#include <thread>

#include "profile/Sync.h"
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

using sync::Client;
using Op = Client::Op;

constexpr double kAnswerSeconds = 30;  // beyond the transport's own timeouts

double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Client& clientOf(Runner& r) {
    if (!r.syncClient()) throw RunnerError("no sync server; start the runner with --prefs FILE --sync-server URL");
    return *r.syncClient();
}

// Asks, waits for every answer, and says how it went: the answer, or "offline: ..." (the script
// goes on: the game plays on); a refusal fails the line.
void run(Runner& r, Op op, const std::string& word = {}) {
    Client& c = clientOf(r);
    c.ask(op, word);
    const double until = steadyNow() + kAnswerSeconds;
    while (!c.idle()) {
        if (steadyNow() > until) throw RunnerError("sync: no answer in 30 s");
        c.tick(steadyNow());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string& answer = c.lastAnswer();
    if (c.lastFailed() && !answer.starts_with("offline")) throw RunnerError("sync: " + answer);
    r.out() << "sync: " << answer << "\n";
}

// Waits for what the settings' sync section asked (a script presses its rows), then runs a
// frame so the section shows the answer.
void waitForAnswers(Runner& r) {
    Client& c = clientOf(r);
    const double until = steadyNow() + kAnswerSeconds;
    while (!c.idle()) {
        if (steadyNow() > until) throw RunnerError("sync: no answer in 30 s");
        c.tick(steadyNow());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.harness().frames(1);
}

void syncCommand(Runner& r, const Args& a) {
    const std::string& what = a[0];
    if (what == "wait") {
        Runner::expectArgs(a, 1, 1);
        waitForAnswers(r);
        return;
    }
    const bool word = what == "join" || what == "recover" || what == "unlink";
    if (what != "link" && what != "now" && !word) throw UsageError("sync takes link, join, now, recover, unlink or wait, not " + quoted(what));
    Runner::expectArgs(a, word ? 2 : 1, word ? 2 : 1);
    if (what == "link") run(r, Op::Link);
    else if (what == "join") run(r, Op::Join, a[1]);
    else if (what == "recover") run(r, Op::Recover, a[1]);
    else if (what == "unlink") run(r, Op::Unlink, a[1]);
    else run(r, Op::Sync);
    // The dump lists the linked devices as the server last said (an offline device keeps the
    // list it had).
    if (!clientOf(r).lastFailed()) {
        Client& c = clientOf(r);
        c.ask(Op::Devices);
        const double until = steadyNow() + kAnswerSeconds;
        while (!c.idle() && steadyNow() < until) {
            c.tick(steadyNow());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

constexpr Runner::Row kCommands[] = {
    {"sync", "sync link | join <code> | now | recover <code> | unlink <device> | wait", 1, 2, false, syncCommand},
};

}  // namespace

void addSyncCommands(Runner& runner) { runner.addCommands(kCommands); }

Json syncState(Runner& runner) {
    Json j = jobj();
    Client* c = runner.syncClient();
    j.set("server", jstr(c ? c->server() : ""));
    if (!c) return j;
    const sync::Kept& k = c->kept();
    j.set("device", jstr(k.device));
    j.set("on", jbool(c->on()));
    j.set("linked", jbool(!k.secret.empty()));
    Json devices = jarr();
    for (const sync::LinkedDevice& d : c->devices()) {
        Json e = jobj();
        e.set("device", jstr(d.device));
        e.set("thisDevice", jbool(d.thisDevice));
        e.set("lastSyncAt", jnum(d.lastSyncAt));
        devices.add(std::move(e));
    }
    j.set("devices", std::move(devices));
    j.set("lastResult", jstr(k.lastResult));
    j.set("lastAt", jnum(k.lastAt));
    return j;
}

}  // namespace bowlful::runner
