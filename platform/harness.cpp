/*
 * Plays the game without a window, by ticking the host's engine and feeding it input. A scene must
 * be loaded before settling, finding or pressing at a point, since the scene pointer is used
 * unchecked. Input goes either straight to a button's click or through one pointer state kept from
 * down to up.
 */
#include "platform/harness.h"

#include "platform/focus.h"
#include "platform/motion.h"
#include "platform/physics.h"
#include "platform/runtime.h"

namespace platform {

// ownHost_ is declared before host_, so the host exists when the reference binds to it.
Harness::Harness(std::unique_ptr<PrefStore> store)
    : ownHost_(std::make_unique<Host>(std::move(store))), host_(*ownHost_) {
    Log::setEcho(false);
}

Harness::Harness(Host& host) : host_(host) {}

Harness::~Harness() = default;

Scene& Harness::scene() { return *engine().scene(); }

void Harness::load(const std::string& sceneName, SceneArgs args) { engine().loadNow(sceneName, std::move(args)); }

void Harness::frame(float dt) { engine().tick(dt); }

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine().tick(dt);
}

// The first tick comes before the cap is tested, so even a maxFrames of 0 runs one frame.
int Harness::settle(int maxFrames) {
    int n = 0;
    // Two frames at least: a body released this frame has not moved yet. What the player
    // watches settles too: balls travelling, a panel fading in.
    do {
        engine().tick(kFrame);
        ++n;
    } while (n < maxFrames && (n < 2 || !engine().scene()->physics().atRest() || moving(*engine().scene())));
    return n;
}

void Harness::runFor(float seconds) {
    // The 1e-9 slack stops rounding just short of the end from costing an extra frame.
    const double until = engine().time() + seconds;
    while (engine().time() + 1e-9 < until) engine().tick(kFrame);
}

bool Harness::press(GameObject& object, int touches) {
    auto* button = object.get<Button>();
    if (!button) return false;
    setLastInput(InputKind::Pointer);  // a finger's press, not the keys'
    // Set before the click, so its handlers can read the count.
    Input::setTouchCount(touches);
    const bool used = button->click();
    Input::setTouchCount(0);
    return used;
}

GameObject* Harness::find(const std::string& path) { return engine().scene()->findPath(path); }

bool Harness::pressAt(Vec2 point, int touches) {
    Button* b = hitTest(*engine().scene(), point);
    if (!b) return false;
    return press(b->gameObject(), touches);
}

void Harness::pointerDown(Vec2 point) {
    Input::setTouchCount(1);
    pointer_.down(scene(), point);
}

void Harness::pointerMove(Vec2 point) {
    Input::setTouchCount(1);
    pointer_.move(point);
}

bool Harness::pointerUp(Vec2 point) {
    // The finger still counts as down while the release is handled.
    Input::setTouchCount(1);
    const bool used = pointer_.up(scene(), point);
    Input::setTouchCount(0);
    return used;
}

}  // namespace platform
