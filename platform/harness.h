#pragma once
// Headless play for tests, the automation runner and benchmarks: one engine, a preference
// store, frames at a fixed step, and taps and clicks the way a player makes them.

#include <memory>
#include <string>

#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/widgets.h"

namespace platform {

class Harness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Starts from a clean slate: empty in-memory store, empty log and hook records, ad layer
    // reset, generator re-seeded with 0. Given a store, the log lines and notices recorded
    // while it was opened (a damaged file moved aside, a disk with no room) are kept: they are
    // the game's first, and its dumps show them.
    explicit Harness(std::unique_ptr<PrefStore> store = nullptr);
    ~Harness();

    Engine& engine() { return *engine_; }
    Scene& scene();
    PrefStore& prefs() { return *store_; }

    void load(const std::string& sceneName);  // at once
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

private:
    std::unique_ptr<PrefStore> store_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace platform
