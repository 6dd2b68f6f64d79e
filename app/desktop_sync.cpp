/*
 * Ties the save's store to a sync server through curl: the server choice is settled once at start,
 * then the caller drives the client by ticks.
 */
#include "app/desktop_sync.h"

#include <chrono>
#include <thread>

#include "app/sync_curl.h"
#include "platform/runtime.h"

namespace bowlful::app {

// Steady time never jumps with the wall clock; only differences between two readings mean
// anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<DesktopSync> DesktopSync::start(platform::PrefStore& store, const std::optional<std::string>& asked) {
    if (store.path().empty()) return nullptr;
    sync::Kept kept = sync::readKept(store.path());
    if (asked && *asked != kept.server) {
        const bool hadSecret = !kept.secret.empty();
        kept = sync::keptFor(kept, *asked);
        if (hadSecret && kept.secret.empty())
            platform::Log::write("A new sync server: this device starts anew there, and the last server's secret is not sent to it");
        // A failed write is only logged: this run still goes on with the new values in `kept`.
        if (!sync::writeKept(store.path(), kept)) platform::Log::write("The sync server cannot be remembered beside the save");
    }
    if (kept.server.empty()) return nullptr;
    std::unique_ptr<DesktopSync> s(new DesktopSync);
    s->transport_ = std::make_unique<CurlTransport>(kept.server);
    // Dereferences the transport, so that must be made first.
    s->client_ = std::make_unique<sync::Client>(store, kept.server, *s->transport_);
    platform::Log::write("Sync with " + kept.server);
    return s;
}

DesktopSync::~DesktopSync() = default;

void DesktopSync::tick() { client_->tick(steadySeconds()); }

bool DesktopSync::finish(double seconds) {
    const double until = steadySeconds() + seconds;
    // Idle is tested before the deadline: with `seconds` 0, an idle client gives true, a busy one
    // false without a tick.
    while (!client_->idle()) {
        if (steadySeconds() >= until) return false;
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace bowlful::app
