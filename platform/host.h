#pragma once
// The game's host: the one object that owns what every script reaches through a static
// facade. The preference store (PlayerPrefs), the log's lines (Log), the device hooks
// (Hooks), the touches on the screen (Input), the frame's time (Time), the shared generator
// (Random), the simulated ad network (platform::ads) and the engine (Engine::current) all
// belong to it: creating a host makes each of them current and starts it clean, and
// destroying it tears the scene down first, then puts every one back to empty, so nothing
// is left pointing at a host that is gone and the next host starts as clean as the first.
//
// The window, the headless runner, the page and the test harness each create one the same
// way, over the save their front end opened (or a store in memory), and keep it for as long
// as the game runs. One host lives at a time; a host made while another lives (a test's
// forked child) hands the store back to the older one when it goes.
//
// Where log lines go beyond memory (a file, the terminal) and who listens to the hooks (the
// window's sounds and effects) stay the front end's choice: Log::setSink and
// Hooks::setListener, set after the host; the host drops the listener when it goes.

#include <memory>

#include "platform/prefs.h"
#include "platform/scene.h"

namespace platform {

class Host {
public:
    // The game runs at a fixed step of this many seconds per frame, on every front end.
    static constexpr float kFrame = 1.0f / 60.0f;

    // `store` null: an empty store in memory, and the log and hook records start empty.
    // Given a store, what was logged and hooked while it was opened (a damaged file moved
    // aside, a disk with no room) is kept: those are the game's first lines, and dumps show them.
    explicit Host(std::unique_ptr<PrefStore> store = nullptr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Engine& engine() { return *engine_; }
    PrefStore& prefs() { return *store_; }

    // The host that lives now; nullptr when none does.
    static Host* current();

private:
    std::unique_ptr<PrefStore> store_;
    std::unique_ptr<Engine> engine_;
    Host* previous_ = nullptr;
};

}  // namespace platform
