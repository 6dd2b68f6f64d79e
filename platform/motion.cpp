#include "platform/motion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/widgets.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979;
// How many times a shaken object swings to each side.
constexpr double kShakeSwings = 3;

// Every motion of every live scene: the scene asks whether any still runs.
std::vector<const Motion*>& everyMotion() {
    static std::vector<const Motion*> all;
    return all;
}

double now() { return Engine::exists() ? Engine::current().time() : 0; }

float smooth(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

Motion& motionOf(GameObject& object) {
    if (auto* m = object.get<Motion>()) return *m;
    return object.add<Motion>();
}

// The slides of the object and its ancestors: how far from where they are they are drawn.
Vec2 slidesOf(const GameObject& object) {
    Vec2 d;
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* m = o->get<Motion>()) {
            const Vec2 s = m->slideOffset();
            d.x += s.x;
            d.y += s.y;
        }
    return d;
}

// How long a glide or a slide takes whose way is `way` pixels long, in seconds.
float glideSeconds(float way) { return kGlideBaseSeconds + way / kGlideSpeed; }

// Moves `drawn` towards `want`, by at most one frame's kGlideMaxStep; true when it got there.
bool stepTowards(Vec2& drawn, Vec2 want) {
    const float dx = want.x - drawn.x, dy = want.y - drawn.y, d = std::hypot(dx, dy);
    const float most = kGlideMaxStep * Time::deltaTime() * 60;
    if (d > most) {
        drawn = {drawn.x + dx * most / d, drawn.y + dy * most / d};
        return false;
    }
    drawn = want;
    return true;
}

struct ReducedMotionState {
    bool systemWish = false;
    std::optional<bool> choice;
};
ReducedMotionState& reducedMotion() {
    static ReducedMotionState state;
    return state;
}

}  // namespace

void ReducedMotion::setSystemWish(bool on) { reducedMotion().systemWish = on; }
bool ReducedMotion::systemWish() { return reducedMotion().systemWish; }
void ReducedMotion::setChoice(std::optional<bool> choice) { reducedMotion().choice = choice; }
std::optional<bool> ReducedMotion::choice() { return reducedMotion().choice; }
bool ReducedMotion::on() { return reducedMotion().choice.value_or(reducedMotion().systemWish); }
void ReducedMotion::reset() { reducedMotion() = {}; }

Motion::~Motion() { std::erase(everyMotion(), this); }

void Motion::onAttached() { everyMotion().push_back(this); }

Vec2 Motion::onCurve(double t) const {
    // Where the object is drawn once there: its bowl may still be sliding to its new place.
    const Vec3 p = gameObject().position();
    const Vec2 slid = slidesOf(gameObject());
    const Vec2 at{p.x + slid.x, p.y + slid.y};
    const float s = smooth(static_cast<float>((t - glideStart_) / glideSeconds_));
    const float r = 1 - s, a = r * r * r, b = 3 * r * r * s, c = 3 * r * s * s, d = s * s * s;
    return {a * from_.x + b * over_.x + c * down_.x + d * at.x, a * from_.y + b * over_.y + c * down_.y + d * at.y};
}

void Motion::Update() {
    if (sliding()) {
        const float u = smooth(static_cast<float>((now() - slideStart_) / slideSeconds_));
        const Vec2 want{slideStartOffset_.x * (1 - u), slideStartOffset_.y * (1 - u)};
        // Arrived: drawn where it is from now on.
        if (stepTowards(slide_, want) && u >= 1) slideSeconds_ = 0;
    }
    if (!gliding() || carried_) return;
    const Vec2 want = onCurve(now());
    if (!stepTowards(drawn_, want)) return;
    // Arrived: drawn on the body (and its bowl's slide) from now on.
    if (now() >= glideStart_ + glideSeconds_) glideSeconds_ = 0;
}

Vec3 Motion::glided(Vec3 at) const { return gliding() ? Vec3{drawn_.x, drawn_.y, at.z} : at; }

Vec2 Motion::shakeOffset(double t) const {
    if (shakeFlashes_ || shakeStart_ < 0 || t >= shakeStart_ + kShakeSeconds || t < shakeStart_) return {};
    const double u = (t - shakeStart_) / kShakeSeconds;
    return {static_cast<float>(kShakePixels * std::sin(2 * kPi * kShakeSwings * u) * (1 - u)), 0};
}

float Motion::outlineFlash(double t) const {
    if (!shakeFlashes_ || shakeStart_ < 0 || t < shakeStart_ || t >= shakeStart_ + kOutlineFlashSeconds) return 0;
    return 1 - static_cast<float>((t - shakeStart_) / kOutlineFlashSeconds);
}

float Motion::opacity(double t) const {
    if (!fading_) return 1;
    if (t < fadeStart_) return 0;
    return fadeSeconds_ > 0 ? smooth(static_cast<float>((t - fadeStart_) / fadeSeconds_)) : 1;
}

const Sprite* Motion::spinFace(double t) const {
    if (faces_.empty() || spinSeconds_ <= 0 || t < spinStart_ || t >= spinStart_ + spinSeconds_) return nullptr;
    // Quick faces first, slow ones last: three quarters of them are gone by half time, and the
    // last one lingers, as a wheel slowing to a stop.
    const double rest = 1 - (t - spinStart_) / spinSeconds_;
    const double through = 1 - rest * rest;
    const size_t n = faces_.size();
    return faces_[std::min(n - 1, static_cast<size_t>(through * static_cast<double>(n)))];
}

bool Motion::running(double t) const {
    const float shakeSeconds = shakeFlashes_ ? kOutlineFlashSeconds : kShakeSeconds;
    return carried_ || gliding() || sliding() || spinFace(t) || (shakeStart_ >= 0 && t < shakeStart_ + shakeSeconds) ||
           (fading_ && t < fadeStart_ + fadeSeconds_) || t < guardEnds();
}

double Motion::guardEnds() const {
    if (guardSeconds_ <= 0) return 0;
    return std::max(guardFrom_, fading_ ? fadeStart_ + fadeSeconds_ : 0.0) + guardSeconds_;
}

void glideTo(GameObject& object, Vec3 world) {
    const Vec3 drawn = drawnPosition(object);
    object.setPosition(world);
    motionOf(object).slideSeconds_ = 0;  // the glide takes over from a slide of its own
    const float dx = world.x - drawn.x, dy = world.y - drawn.y;
    const float length = std::hypot(dx, dy);
    Motion& m = motionOf(object);
    if (length < kGlideMinPixels) {
        m.glideSeconds_ = 0;
        return;
    }
    if (ReducedMotion::on()) {  // there at once, fading in where it is
        m.glideSeconds_ = 0;
        fadeIn(object, 0, kReducedFadeSeconds);
        return;
    }
    // The way goes over the higher end, the higher the further sideways the ball goes.
    const float rise = std::min(kArcMaxPixels, kArcRise * std::fabs(dx));
    const float top = std::max(drawn.y, world.y) + rise;
    m.from_ = m.drawn_ = {drawn.x, drawn.y};
    m.over_ = {drawn.x, top};
    m.down_ = {world.x, top};
    // Length of the way, roughly: between the straight line and the way up, across and down.
    const float way = (length + (top - drawn.y) + std::fabs(dx) + (top - world.y)) / 2;
    m.glideStart_ = now();
    m.glideSeconds_ = glideSeconds(way);
}

void slideFrom(GameObject& object, Vec3 drawnFrom) {
    Motion& m = motionOf(object);
    m.slideSeconds_ = 0;
    const Vec3 drawn = drawnPosition(object);  // where it is drawn without a slide of its own
    const Vec2 offset{drawnFrom.x - drawn.x, drawnFrom.y - drawn.y};
    const float length = std::hypot(offset.x, offset.y);
    // With motion reduced a container is drawn where it is at once: a fade would hold its
    // buttons from the player's taps.
    if (length < kGlideMinPixels || ReducedMotion::on()) return;
    m.slideStartOffset_ = m.slide_ = offset;
    m.slideStart_ = now();
    m.slideSeconds_ = glideSeconds(length);
}

void shake(GameObject& object) {
    Motion& m = motionOf(object);
    m.shakeStart_ = now();
    m.shakeFlashes_ = ReducedMotion::on();
}

void fadeIn(GameObject& object, float delay, float seconds) {
    Motion& m = motionOf(object);
    m.fading_ = true;
    m.fadeStart_ = now() + std::max(0.0f, delay);
    m.fadeSeconds_ = std::max(0.0f, seconds);
}

void holdHidden(GameObject& object) {
    Motion& m = motionOf(object);
    m.fading_ = true;
    m.fadeStart_ = std::numeric_limits<double>::infinity();
    m.fadeSeconds_ = 0;
}

void guardPresses(GameObject& object, float seconds) {
    Motion& m = motionOf(object);
    m.guardFrom_ = now();
    m.guardSeconds_ = std::max(0.0f, seconds);
}

bool takesPresses(const GameObject& object) {
    if (drawnOpacity(object) < 1) return false;
    const double t = now();
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* m = o->get<Motion>(); m && t < m->guardEnds()) return false;
    return true;
}

void spin(GameObject& object, std::vector<const Sprite*> faces, float seconds) {
    Motion& m = motionOf(object);
    m.faces_ = std::move(faces);
    m.spinStart_ = now();
    m.spinSeconds_ = std::max(0.0f, seconds);
}

void stopSpin(GameObject& object) {
    if (auto* m = object.get<Motion>()) m->faces_.clear();
}

bool spinning(const GameObject& object) {
    const auto* m = object.get<Motion>();
    return m && m->spinFace(now());
}

const Sprite* drawnSprite(const GameObject& object) {
    const auto* m = object.get<Motion>();
    if (const Sprite* face = m ? m->spinFace(now()) : nullptr) return face;
    const auto* img = object.get<Image>();
    return img ? img->sprite : nullptr;
}

void carry(GameObject& object, Vec2 at) {
    Motion& m = motionOf(object);
    m.glideSeconds_ = 0;  // the pointer takes over from a glide or a slide
    m.slideSeconds_ = 0;
    m.carried_ = true;
    m.carriedAt_ = at;
}

void letGo(GameObject& object) {
    auto* m = object.get<Motion>();
    if (!m || !m->carried_) return;
    m->carried_ = false;
    const Vec3 to = drawnPosition(object);
    const Vec2 from = m->carriedAt_;
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    if (length < kGlideMinPixels) return;
    if (ReducedMotion::on()) {  // no flight back from the finger: it fades in where it rests
        fadeIn(object, 0, kReducedFadeSeconds);
        return;
    }
    // Straight back: the curve's middle points lie at its ends.
    m->from_ = m->drawn_ = m->over_ = from;
    m->down_ = {to.x, to.y};
    m->glideStart_ = now();
    m->glideSeconds_ = glideSeconds(length);
}

bool travelling(const GameObject& object) {
    const auto* m = object.get<Motion>();
    return m && (m->gliding() || m->carried());
}

Vec3 drawnPosition(const GameObject& object) {
    const double t = now();
    Vec3 p = object.position();
    const auto* own = object.get<Motion>();
    // Under the pointer, whatever its bowl does.
    if (own && own->carried()) return {own->carriedAt().x, own->carriedAt().y, p.z};
    if (own && own->gliding()) {
        p = own->glided(p);  // the glide's way already ends where the slides draw it
    } else {
        const Vec2 s = slidesOf(object);
        p.x += s.x;
        p.y += s.y;
    }
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* m = o->get<Motion>()) {
            const Vec2 d = m->shakeOffset(t);
            p.x += d.x;
            p.y += d.y;
        }
    return p;
}

float drawnOpacity(const GameObject& object) {
    const double t = now();
    float a = 1;
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* m = o->get<Motion>()) a *= m->opacity(t);
    return a;
}

float outlineFlash(const GameObject& object) {
    const auto* m = object.get<Motion>();
    return m ? m->outlineFlash(now()) : 0;
}

bool moving(const Scene& scene) {
    const double t = now();
    return std::any_of(everyMotion().begin(), everyMotion().end(), [&](const Motion* m) {
        const GameObject& o = m->gameObject();
        return &o.scene() == &scene && m->running(t) && o.activeInHierarchy();
    });
}

}  // namespace platform
