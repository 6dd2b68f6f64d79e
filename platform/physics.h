#pragma once
// 2D physics on Box2D: one world per scene, stepped at a fixed 1/60 s. Scene coordinates are
// pixels; the world is in metres at kPixelsPerMetre, inside the range Box2D is tuned for.

#include <memory>
#include <vector>

#include "platform/object.h"

class b2World;
class b2Body;

namespace platform {

constexpr float kPixelsPerMetre = 100.0f;
constexpr float kPhysicsStep = 1.0f / 60.0f;
// A ball slower than this is at rest, in pixels per second.
constexpr float kRestSpeed = 5.0f;

class Physics {
public:
    Physics();
    ~Physics();
    b2World& world() { return *world_; }
    // One fixed step; then every dynamic body hands its position back to its object.
    void step();
    // True when no dynamic body moves faster than `speed` pixels per second.
    bool atRest(float speed = kRestSpeed) const;
    int bodyCount() const;
    // True while a dynamic body has not settled or Box2D has not put it to sleep.
    bool awake() const;

private:
    friend class Rigidbody;
    friend class StaticWalls;
    std::unique_ptr<b2World> world_;
    std::vector<class Rigidbody*> bodies_;
};

// A circle body on a ball: kinematic (frozen where it is placed) or dynamic (falls).
class Rigidbody : public Component {
public:
    explicit Rigidbody(float radiusPixels);
    ~Rigidbody() override;

    bool isKinematic() const { return kinematic_; }
    // Frozen bodies also lose their velocity: a kinematic body would keep gliding through
    // the bowl walls otherwise.
    void setKinematic(bool kinematic);
    float radius() const { return radius_; }
    // Frozen, or dynamic and at rest after a physics step since it was last released or moved
    // (a ball just let go has not moved yet, but it is not at rest).
    bool settled() const { return kinematic_ || calmSteps_ > 0; }
    Vec2 velocity() const;  // pixels per second

    std::unique_ptr<Component> clone() const override;
    void onMoved() override;
    void onActiveChanged(bool active) override;
    void onAttached() override;

private:
    friend class Physics;
    float radius_;
    bool kinematic_ = true;
    int calmSteps_ = 0;  // physics steps in a row without moving
    b2Body* body_ = nullptr;
    Physics* physics_ = nullptr;
};

// Static boxes that move with their object (a bowl's floor and sides).
class StaticWalls : public Component {
public:
    struct Box {
        Vec2 centre;  // relative to the object, pixels
        Vec2 size;
    };
    explicit StaticWalls(std::vector<Box> boxes);
    ~StaticWalls() override;
    const std::vector<Box>& boxes() const { return boxes_; }

    std::unique_ptr<Component> clone() const override;
    void onMoved() override;
    void onActiveChanged(bool active) override;
    void onAttached() override;

private:
    std::vector<Box> boxes_;
    b2Body* body_ = nullptr;
    Physics* physics_ = nullptr;
};

}  // namespace platform
