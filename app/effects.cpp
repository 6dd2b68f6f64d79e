/*
 * Turns the game's feedback hooks into confetti, a screen shake, a notice and short poses for
 * single objects. A hook only records state: particles, poses and the seconds left of the shake
 * and the notice. update() then ages and drops them, while draw(), shake() and poseOf() read them
 * without changing anything. Particles remember how many click-blocking panels were open when they
 * began, so a panel opened later removes them. Poses are matched by object address together with a
 * life token, since the scene may destroy an object in the middle of its motion.
 */
#include "app/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/motion.h"
#include "platform/widgets.h"
#include "platform/words.h"
#include "scenes/Art.h"
#include "scenes/Skins.h"

namespace bowlful::app {

using platform::Color;
using platform::GameObject;
using platform::Sprite;
using platform::SpriteKind;
using platform::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kShakeSeconds = 0.3f;
constexpr Color kConfetti[] = {
    {255, 82, 82, 255}, {255, 193, 7, 255}, {76, 217, 100, 255}, {64, 156, 255, 255},
    {224, 64, 251, 255}, {255, 145, 0, 255}, {0, 229, 255, 255}, {255, 255, 255, 255},
};
constexpr float kSizes[] = {12, 18, 26};

// Objects that take every click beneath them: the completion card and every panel.
int openPanels(platform::Scene& scene) {
    int n = 0;
    platform::forEachInDrawOrder(scene, [&n](GameObject& o) {
        if (const auto* image = o.get<platform::Image>(); image && image->blocksClicks) ++n;
    });
    return n;
}

// Runs from 0 at u = 0 to 1 at u = 1, overshooting to about 1.1 near u = 0.58 before it settles,
// which gives the pop its bounce.
float easeOutBack(float u) {
    const float c1 = 1.70158f, c3 = c1 + 1;
    return 1 + c3 * std::pow(u - 1, 3.0f) + c1 * std::pow(u - 1, 2.0f);
}

}  // namespace

float Effects::duration(Motion m) {
    switch (m) {
    case Motion::PopIn: return 0.5f;
    case Motion::Shake: return 0.5f;
    case Motion::Pulse: return 0.3f;
    case Motion::NoCoins: return 0.7f;
    }
    // poseOf() divides by this value, so a new motion needs its own case above; at 0 the next
    // update would also drop its pose at once.
    return 0;
}

void Effects::onHook(const platform::HookEvent& event, platform::Scene& scene) {
    using platform::HookKind;
    switch (event.kind) {
    // A second vibration restarts the shake at full length; the times do not add up.
    case HookKind::Vibrate: shakeLeft_ = kShakeSeconds; break;
    case HookKind::Notice:
        notice_ = platform::tr(event.detail);  // the hook's record keeps the English
        noticeLeft_ = kNoticeSeconds;
        break;
    case HookKind::Particles: {
        // Counted before any piece is made, because burst() and rain() copy panels_ into each one
        // and update() leaves the count stale while nothing falls.
        panels_ = openPanels(scene);
        // A sorted bowl bursts where it stands; anything placed nowhere in particular rains
        // over the whole screen (the shop's confetti).
        const Vec2 at{event.at.x, event.at.y};
        const Vec2 canvas = canvasOf(&scene);
        const bool placed = at.x > 0 && at.x < canvas.x && at.y > 0 && at.y < canvas.y;
        // A prefix test: rfind from position 0 can match only at the start of the text.
        if (placed && event.detail.rfind("celebrate", 0) == 0) {
            burst(at, 40);
        } else if (placed) {
            burst(at, 50);
            rain(50, canvas);
        } else {
            rain(110, canvas);
        }
        break;
    }
    case HookKind::AnimPlay:
        if (event.detail == "anim_level_completed") {
            animate(event, scene, Motion::PopIn);
            // The card that is popping in may itself block clicks. Counting it now lets its own
            // rain fall over it instead of being removed by the next update.
            panels_ = openPanels(scene);
            if (!platform::ReducedMotion::on()) rain(90, canvasOf(&scene));
        } else {
            animate(event, scene, Motion::Pulse);
        }
        break;
    case HookKind::AnimTrigger: animate(event, scene, event.detail == "NoCoins" ? Motion::NoCoins : Motion::Pulse); break;
    case HookKind::Sound:
    case HookKind::Url:
    case HookKind::SaveDownload:
    case HookKind::SaveAdd:
    case HookKind::Share: break;  // heard and done by the window, not drawn
    }
}

void Effects::animate(const platform::HookEvent& event, platform::Scene& scene, Motion motion) {
    // The hook names the animated object by its position: the active object with an animator there.
    const GameObject* found = nullptr;
    platform::forEachInDrawOrder(scene, [&](GameObject& o) {
        if (found || !o.get<platform::Animator>()) return;
        const platform::Vec3 p = o.position();
        // Positions are compared with half a unit of tolerance on each axis. The first match in
        // draw order wins; later objects are skipped by the test on found.
        if (std::fabs(p.x - event.at.x) < 0.5f && std::fabs(p.y - event.at.y) < 0.5f) found = &o;
    });
    if (found) start(*found, motion);
}

void Effects::start(const GameObject& object, Motion motion) {
    // One pose per object: a new motion replaces the running one and starts from age 0. This also
    // clears an entry left by a dead object whose address has been reused.
    std::erase_if(poses_, [&](const Animated& a) { return a.object == &object; });
    poses_.push_back({&object, object.lifeToken(), motion, 0});
}

void Effects::refuse(const GameObject& button) { start(button, Motion::Shake); }

void Effects::burst(Vec2 at, int count) {
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Between 20 and 160 degrees with y pointing up, so every piece sets off upwards.
        const float angle = (20 + 140 * u(rng_)) * kPi / 180, speed = 350 + 650 * u(rng_);
        p.pos = {at.x + (u(rng_) - 0.5f) * 60, at.y + 60 + (u(rng_) - 0.5f) * 120};
        p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.life = 0.9f + 0.7f * u(rng_);
        // The star test comes first, so piece 21, divisible by both 7 and 3, is a star. Dots have
        // i % 3 == 0 and so always get the smallest size.
        p.shape = i % 7 == 0 ? 2 : i % 3 == 0 ? 1 : 0;
        p.size = kSizes[i % 3];
        p.colour = kConfetti[rng_() % std::size(kConfetti)];
        p.angle = 360 * u(rng_);
        p.spin = (u(rng_) - 0.5f) * 900;
        p.panels = panels_;
        particles_.push_back(p);
    }
}

void Effects::rain(int count, Vec2 canvas) {
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Pieces start 20 to 520 above the top edge, so they drift into view one after another
        // rather than as a single row.
        p.pos = {u(rng_) * canvas.x, canvas.y + 20 + u(rng_) * 500};
        p.vel = {(u(rng_) - 0.5f) * 200, -(250 + 250 * u(rng_))};
        p.life = 2.2f + 1.2f * u(rng_);
        p.shape = i % 9 == 0 ? 2 : 0;
        p.size = kSizes[i % 3];
        p.colour = kConfetti[rng_() % std::size(kConfetti)];
        p.angle = 360 * u(rng_);
        p.spin = (u(rng_) - 0.5f) * 600;
        p.flutter = true;
        p.life = std::min(p.life, kConfettiSeconds);
        p.panels = panels_;
        particles_.push_back(p);
    }
}

void Effects::update(float dt, platform::Scene* scene) {
    time_ += dt;
    // Only while something falls: counting the panels walks the whole scene.
    if (scene && !particles_.empty()) {
        panels_ = openPanels(*scene);
        // Only a rise in the count removes pieces: one begun under 1 panel goes when a second
        // opens, but stays when the first closes.
        std::erase_if(particles_, [this](const Particle& p) { return p.panels < panels_; });
    }
    shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    noticeLeft_ = std::max(0.0f, noticeLeft_ - dt);
    if (noticeLeft_ <= 0) notice_.clear();
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.flutter) {  // paper drifting down: steady fall, side to side
            p.pos.x += (p.vel.x + std::sin(p.age * 5 + p.angle) * 80) * dt;
            p.pos.y += p.vel.y * dt;
        } else {
            p.vel.y -= 1500 * dt;
            // The floor at 0 matters for a long frame: past about 0.83 s the factor would turn
            // negative and throw the piece backwards.
            const float drag = std::max(0.0f, 1 - 1.2f * dt);
            p.vel = {p.vel.x * drag, p.vel.y * drag};
            p.pos = {p.pos.x + p.vel.x * dt, p.pos.y + p.vel.y * dt};
        }
        p.angle += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life || p.pos.y < -100; });
    for (Animated& a : poses_) a.age += dt;
    // Expired objects go here too; the stored pointer is only ever compared, never followed.
    std::erase_if(poses_, [](const Animated& a) { return a.alive.expired() || a.age >= duration(a.motion); });
}

Vec2 Effects::shake() const {
    if (shakeLeft_ <= 0) return {};
    // The swing shrinks with the time left: 14 at the start, 7 with 0.15 s to go. The vertical
    // part is half as wide.
    const float amp = 14 * shakeLeft_ / kShakeSeconds;
    return {std::sin(time_ * 95 + 1) * amp, std::cos(time_ * 71) * amp * 0.5f};
}

bool Effects::poseOf(const GameObject& object, Pose& pose) const {
    for (const Animated& a : poses_) {
        // The token is checked as well as the address, since a new object may occupy a dead one's
        // memory before update() clears the entry.
        if (a.object != &object || a.alive.expired()) continue;
        const float u = std::clamp(a.age / duration(a.motion), 0.0f, 1.0f);
        switch (a.motion) {
        case Motion::PopIn: pose.scale = std::max(0.0f, easeOutBack(u)); break;
        case Motion::Shake: pose.offset = {18 * std::sin(a.age * 48) * (1 - u), 0}; break;
        case Motion::Pulse: pose.scale = 1 + 0.12f * std::sin(kPi * u); break;
        case Motion::NoCoins:  // a hard shake and two red flashes: the balance is too low
            pose.offset = {22 * std::sin(a.age * 52) * (1 - u), 0};
            // Peaks at u = 0.25 and u = 0.75, the second weaker: about 0.77, then 0.6.
            pose.flash = 0.85f * std::fabs(std::sin(2 * kPi * u)) * (1 - 0.4f * u);
            break;
        }
        if (platform::ReducedMotion::on()) {
            // Nothing grows or swings: a refused press flashes its outline, too few coins flash red.
            pose.scale = 1;
            pose.offset = {};
            if (a.motion == Motion::Shake) pose.outline = 1 - u;
        }
        return true;
    }
    return false;
}

void Effects::draw(Renderer& renderer) const {
    static const Sprite strip{"fx.strip", SpriteKind::Flat, {255, 255, 255, 215}, {255, 255, 255, 255}, 0};
    static const Sprite star{"fx.star", SpriteKind::Icon, {255, 255, 255, 255}, {}, static_cast<int>(Icon::Star)};
    for (const Particle& p : particles_) {
        // Opaque for the first 70% of its life, then fading evenly: with a life of 2 s, full at
        // 1.4 s, half at 1.7 s and gone at 2 s.
        const float fade = 1 - std::clamp((p.age - p.life * 0.7f) / (p.life * 0.3f), 0.0f, 1.0f);
        switch (p.shape) {
        case 0: renderer.drawSprite(strip, p.pos, {p.size, p.size * 0.5f}, p.colour, 1, fade, p.angle); break;
        case 1: {
            // The dot carries its colour in the sprite and is drawn with a white tint, so it is
            // built per piece; strip and star are shared and tinted.
            const Sprite dot{"fx.dot", SpriteKind::Ball, p.colour, {255, 255, 255, 255}, 0};
            renderer.drawSprite(dot, p.pos, {p.size, p.size}, {255, 255, 255, 255}, 1, fade);
            break;
        }
        default: renderer.drawSprite(star, p.pos, {p.size * 1.6f, p.size * 1.6f}, p.colour, 1, fade, p.angle); break;
        }
    }
    if (!notice_.empty()) {  // a toast above the bottom bar, fading out at the end
        const float fade = std::min(1.0f, noticeLeft_ / 0.4f);
        if (const Sprite* pill = platform::Resources::sprite("panel.dark"))
            renderer.drawSprite(*pill, kNoticeCentre, kNoticeSize, {255, 255, 255, 255}, 1, fade);
        renderer.drawText(notice_, kNoticeCentre, {kNoticeSize.x - 60, kNoticeSize.y - 20}, 38, {255, 255, 255, 255}, fade);
    }
}

// Poses must go with the scene whose objects they point to. panels_ keeps its old count, which the
// confetti hooks refresh before they use it.
void Effects::clear() {
    particles_.clear();
    poses_.clear();
    notice_.clear();
    noticeLeft_ = 0;
    shakeLeft_ = 0;
}

}  // namespace bowlful::app
