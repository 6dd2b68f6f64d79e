#pragma once
// The desktop's sync: the client of profile/Sync.h over libcurl, on the steady clock. Syncs at
// start, a few seconds after each commit, every minute and once more on the way out; off the
// network the game plays on and the progress goes with the next sync that gets through.

#include <memory>
#include <optional>
#include <string>

#include "profile/Sync.h"

namespace bowlful::app {

class CurlTransport;

class DesktopSync {
public:
    // The server: `asked` (--sync-server; empty: off), which is kept beside the save, else the
    // one kept there. Nothing when there is none or the store is in memory.
    static std::unique_ptr<DesktopSync> start(platform::PrefStore& store, const std::optional<std::string>& asked);
    ~DesktopSync();

    void tick();
    // Runs the client until nothing is asked or in flight, or `seconds` have passed; true when
    // it all came back.
    bool finish(double seconds);
    sync::Client& client() { return *client_; }

    static constexpr double kQuitSeconds = 3;

private:
    DesktopSync() = default;
    std::unique_ptr<CurlTransport> transport_;
    std::unique_ptr<sync::Client> client_;
};

// Seconds on the steady clock.
double steadySeconds();

}  // namespace bowlful::app
