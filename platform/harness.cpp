#include "platform/harness.h"

#include "platform/ads.h"
#include "platform/motion.h"
#include "platform/physics.h"
#include "platform/runtime.h"

namespace platform {

Harness::Harness(std::unique_ptr<PrefStore> store)
    : store_(std::move(store)), engine_(std::make_unique<Engine>()) {
    if (!store_) {
        store_ = PrefStore::inMemory();
        Log::clear();
        Hooks::clearRecorded();
    }
    PlayerPrefs::use(store_.get());
    Log::setEcho(false);
    Input::setTouchCount(0);
    ads::resetForTests();
    Random::initState(0);
}

Harness::~Harness() {
    // Scenes may still write preferences while they are torn down: the store goes last.
    engine_.reset();
    PlayerPrefs::use(nullptr);
    ads::resetForTests();
}

Scene& Harness::scene() { return *engine_->scene(); }

void Harness::load(const std::string& sceneName) { engine_->loadNow(sceneName); }

void Harness::frame(float dt) { engine_->tick(dt); }

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine_->tick(dt);
}

int Harness::settle(int maxFrames) {
    int n = 0;
    // Two frames at least: a body released this frame has not moved yet. What the player
    // watches settles too: balls travelling, a panel fading in.
    do {
        engine_->tick(kFrame);
        ++n;
    } while (n < maxFrames && (n < 2 || !engine_->scene()->physics().atRest() || moving(*engine_->scene())));
    return n;
}

void Harness::runFor(float seconds) {
    const double until = engine_->time() + seconds;
    while (engine_->time() + 1e-9 < until) engine_->tick(kFrame);
}

bool Harness::press(GameObject& object, int touches) {
    auto* button = object.get<Button>();
    if (!button) return false;
    Input::setTouchCount(touches);
    const bool used = button->click();
    Input::setTouchCount(0);
    return used;
}

GameObject* Harness::find(const std::string& path) { return engine_->scene()->findPath(path); }

bool Harness::pressAt(Vec2 point, int touches) {
    Button* b = hitTest(*engine_->scene(), point);
    if (!b) return false;
    return press(b->gameObject(), touches);
}

}  // namespace platform
