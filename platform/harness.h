#pragma once
// Headless play for tests, the automation runner and benchmarks: frames at a fixed step, and
// taps and clicks the way a player makes them, on a game host (platform/host.h).

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/pointer.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/widgets.h"

namespace platform {

class Harness {
public:
    static constexpr float kFrame = Host::kFrame;

    // A test's game: on a host of its own over `store` (in memory when null), which starts
    // from a clean slate (see Host); log lines stay in memory, where tests read them.
    explicit Harness(std::unique_ptr<PrefStore> store = nullptr);
    // A front end's game: plays on that front end's host, which outlives the harness (the
    // runner's taps and frames, headless or in the page).
    explicit Harness(Host& host);
    ~Harness();

    Host& host() { return host_; }
    Engine& engine() { return host_.engine(); }
    Scene& scene();
    PrefStore& prefs() { return host_.prefs(); }

    void load(const std::string& sceneName, SceneArgs args = {});  // at once
    void frame(float dt = kFrame);
    void frames(int n, float dt = kFrame);
    // Runs frames until every dynamic body is at rest and nothing is drawn moving (a glide,
    // a shake, a fade); returns how many ran (capped).
    int settle(int maxFrames = 600);
    // Steps frames until `seconds` of game time have passed.
    void runFor(float seconds);

    // Press an object's button the way a finger does: with `touches` on the screen during
    // the press. Returns false when the object has no usable button.
    bool press(GameObject& object, int touches = 1);
    // Object by path from the scene root ("Canvas/Board/Bowl1"); nullptr when none.
    GameObject* find(const std::string& path);
    // Press at a point of the canvas through the hit test, like a click in the window.
    bool pressAt(Vec2 point, int touches = 1);
    // One finger going down, moving and coming up at points of the canvas, as in the window: a
    // tap, or a drag once it has moved far enough (platform/pointer.h). The finger is on the
    // screen from down to up.
    void pointerDown(Vec2 point);
    void pointerMove(Vec2 point);
    bool pointerUp(Vec2 point);
    const PointerPress& pointer() const { return pointer_; }

private:
    std::unique_ptr<Host> ownHost_;  // null on a front end's host
    Host& host_;
    PointerPress pointer_;
};

}  // namespace platform
