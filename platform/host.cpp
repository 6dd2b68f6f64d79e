#include "platform/host.h"

#include "platform/ads.h"
#include "platform/motion.h"
#include "platform/focus.h"
#include "platform/calendar.h"
#include "platform/languages.h"
#include "platform/runtime.h"

namespace platform {

namespace {

Host* g_host = nullptr;

// The services a host starts and leaves clean, besides the store and the engine.
void resetServices() {
    Hooks::setListener(nullptr);
    Application::setPageAddress("");
    Input::setTouchCount(0);
    setLastInput(InputKind::Pointer);
    Time::setDeltaTime(0);
    Random::initState(0);
    Today::set(std::nullopt);
    ads::reset();
    ReducedMotion::reset();
}

}  // namespace

Host::Host(std::unique_ptr<PrefStore> store) : store_(std::move(store)), previous_(g_host) {
    if (!store_) {
        store_ = PrefStore::inMemory();
        Log::clear();
        Hooks::clearRecorded();
    }
    resetServices();
    PlayerPrefs::use(store_.get());
    engine_ = std::make_unique<Engine>();
    // The ad network's events reach scripts at the start of a frame, on the main thread.
    engine_->setFrameStartHook([](float dt) { ads::AdQueue::drain(dt); });
    engine_->setNextDueHook([] { return ads::AdQueue::secondsToNext(); });
    g_host = this;
    // The player's language, or the system's until they pick one.
    useStoredLanguage();
}

Host::~Host() {
    // Scenes may still write preferences, log and hook while they are torn down: the engine
    // goes first, the store last.
    engine_.reset();
    resetServices();
    Log::clear();
    Hooks::clearRecorded();
    PlayerPrefs::use(previous_ ? &previous_->prefs() : nullptr);
    g_host = previous_;
}

Host* Host::current() { return g_host; }

}  // namespace platform
