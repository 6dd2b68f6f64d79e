/*
 * Ties scene objects to bodies in a Box2D world, which counts in metres while the scene counts in
 * pixels. Positions flow both ways: moving an object teleports its body through onMoved(), and
 * step() writes the bodies' new places back to their objects. A Rigidbody joins the shared list
 * when attached and leaves it when destroyed. The world must outlive the components, because their
 * destructors destroy bodies in it.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "platform/scene.h"

namespace platform {

namespace {
// Strong gravity so a released ball drops into its bowl in well under half a second.
constexpr float kGravity = -40.0f;  // m/s^2

b2Vec2 toWorld(Vec3 p) { return {p.x / kPixelsPerMetre, p.y / kPixelsPerMetre}; }
}  // namespace

Physics::Physics() : world_(std::make_unique<b2World>(b2Vec2(0, kGravity))) {}
Physics::~Physics() = default;

void Physics::step() {
    world_->Step(kPhysicsStep, 8, 3);
    const float calm = kRestSpeed / kPixelsPerMetre;
    for (Rigidbody* r : bodies_) {
        // Kinematic bodies are placed by the scene, so nothing is read back from them.
        if (!r->body_ || r->kinematic_ || !r->body_->IsEnabled()) continue;
        // One faster step sets the count back to zero, so only an unbroken run of slow steps adds
        // up.
        r->calmSteps_ = r->body_->GetLinearVelocity().Length() <= calm ? r->calmSteps_ + 1 : 0;
        const b2Vec2 p = r->body_->GetPosition();
        GameObject& o = r->gameObject();
        // The world is flat, so the object keeps its own z.
        o.takePositionFromBody({p.x * kPixelsPerMetre, p.y * kPixelsPerMetre, o.position().z});
    }
}

// Judges the speed of this moment alone, in pixels per second, without the calm count; with no
// moving bodies it is true.
bool Physics::atRest(float speed) const {
    const float limit = speed / kPixelsPerMetre;
    for (const Rigidbody* r : bodies_) {
        if (!r->body_ || r->kinematic_ || !r->body_->IsEnabled()) continue;
        if (r->body_->GetLinearVelocity().Length() > limit) return false;
    }
    return true;
}

bool Physics::awake() const {
    for (const Rigidbody* r : bodies_) {
        if (!r->body_ || r->kinematic_ || !r->body_->IsEnabled()) continue;
        // A body counts as awake until it has settled and Box2D has also put it to sleep.
        if (!r->settled() || r->body_->IsAwake()) return true;
    }
    return false;
}

int Physics::bodyCount() const { return static_cast<int>(bodies_.size()); }

// --- Rigidbody ---

Rigidbody::Rigidbody(float radiusPixels) : radius_(radiusPixels) {}

Rigidbody::~Rigidbody() {
    // A copy that was never attached has no physics and nothing to undo.
    if (physics_) {
        std::erase(physics_->bodies_, this);
        if (body_) physics_->world().DestroyBody(body_);
    }
}

void Rigidbody::onAttached() {
    physics_ = &gameObject().scene().physics();
    b2BodyDef def;
    // A clone or a ball frozen before it was attached gets its body type here, since
    // setKinematic() only stores the flag while there is no body.
    def.type = kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position = toWorld(gameObject().position());
    def.fixedRotation = true;
    def.enabled = gameObject().activeInHierarchy();
    body_ = physics_->world().CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radius_ / kPixelsPerMetre;
    b2FixtureDef fix;
    fix.shape = &circle;
    fix.density = 1.0f;
    fix.friction = 0.05f;
    fix.restitution = 0.0f;
    body_->CreateFixture(&fix);
    physics_->bodies_.push_back(this);
}

void Rigidbody::setKinematic(bool kinematic) {
    kinematic_ = kinematic;
    calmSteps_ = 0;
    if (!body_) return;
    body_->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // Kinematic bodies keep moving at their set velocity, so a ball frozen in mid-fall would drift
    // on without this.
    body_->SetLinearVelocity({0, 0});
    body_->SetAngularVelocity(0);
    // A frozen ball costs the world nothing while it sleeps; a falling ball still meets it.
    body_->SetAwake(!kinematic);
}

Vec2 Rigidbody::velocity() const {
    if (!body_) return {};
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x * kPixelsPerMetre, v.y * kPixelsPerMetre};
}

std::unique_ptr<Component> Rigidbody::clone() const {
    // The copy gets no body until it is attached; sharing the pointer would have both destructors
    // destroy the same body.
    auto copy = std::make_unique<Rigidbody>(radius_);
    copy->kinematic_ = kinematic_;
    return copy;
}

void Rigidbody::onMoved() {
    calmSteps_ = 0;
    if (body_) {
        body_->SetTransform(toWorld(gameObject().position()), 0);
        // Teleporting does not wake a sleeping body, which would then hang in the air at its new
        // place.
        if (!kinematic_) body_->SetAwake(true);
    }
}

void Rigidbody::onActiveChanged(bool active) {
    if (body_) body_->SetEnabled(active && !gameObject().destroyed());
}

// --- StaticWalls ---

StaticWalls::StaticWalls(std::vector<Box> boxes) : boxes_(std::move(boxes)) {}

StaticWalls::~StaticWalls() {
    if (physics_ && body_) physics_->world().DestroyBody(body_);
}

void StaticWalls::onAttached() {
    physics_ = &gameObject().scene().physics();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toWorld(gameObject().position());
    def.enabled = gameObject().activeInHierarchy();
    body_ = physics_->world().CreateBody(&def);
    for (const Box& b : boxes_) {
        b2PolygonShape box;
        // SetAsBox takes half sizes, so a box 200 pixels wide passes 100 pixels in metres. Its
        // centre is relative to the body, so one body carries all the walls and moves them
        // together.
        box.SetAsBox(b.size.x / 2 / kPixelsPerMetre, b.size.y / 2 / kPixelsPerMetre,
                     {b.centre.x / kPixelsPerMetre, b.centre.y / kPixelsPerMetre}, 0);
        b2FixtureDef fix;
        fix.shape = &box;
        fix.friction = 0.05f;
        fix.restitution = 0.0f;
        body_->CreateFixture(&fix);
    }
}

std::unique_ptr<Component> StaticWalls::clone() const { return std::make_unique<StaticWalls>(boxes_); }

void StaticWalls::onMoved() {
    if (body_) body_->SetTransform(toWorld(gameObject().position()), 0);
}

void StaticWalls::onActiveChanged(bool active) {
    // The body is kept while switched off, and a destroyed object's body stays disabled whatever
    // is passed in.
    if (body_) body_->SetEnabled(active && !gameObject().destroyed());
}

}  // namespace platform
