#pragma once
// What the window adds to a scene when the game asks for feedback: particle bursts, a short
// screen shake in place of the vibration motor a desktop lacks, and the named animations
// (the completion title popping in, the "NoCoins" shake of a shop item).

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/render.h"
#include "core/Tuning.h"
#include "platform/runtime.h"

namespace bowlful::app {

class Effects : public PoseSource {
public:
    // Reacts to one hook of the game; objects are looked up in `scene`.
    void onHook(const platform::HookEvent& event, platform::Scene& scene);
    // Advances everything by dt real seconds. With the scene, confetti under a panel opened
    // since it began is gone: it never falls over a panel.
    void update(float dt, platform::Scene* scene = nullptr);
    // Particles, over the scene.
    void draw(Renderer& renderer) const;
    // The screen's offset right now, in canvas pixels.
    platform::Vec2 shake() const;
    // Forgets everything (a new scene).
    void clear();

    // Confetti counts: the window draws every frame until the last piece is gone.
    bool animating() const override { return !poses_.empty() || !particles_.empty(); }
    bool poseOf(const platform::GameObject& object, Pose& pose) const override;

    int particleCount() const { return static_cast<int>(particles_.size()); }
    // The message the player is being told right now ("notice" hooks), empty when none.
    const std::string& notice() const { return notice_; }

    // A press on a button that cannot be pressed now: it shakes its head.
    void refuse(const platform::GameObject& button);

    // How long a notice shows, in seconds.
    static constexpr float kNoticeSeconds = tuning::kNoticeSeconds;
    // Where the notices show: above the bottom bar's buttons, below the bowls.
    static constexpr platform::Vec2 kNoticeCentre{540, 545};
    static constexpr platform::Vec2 kNoticeSize{940, 110};

    // Bursts of confetti: around a point, or falling over the whole screen. No piece lasts
    // longer than kConfettiSeconds.
    void burst(platform::Vec2 at, int count);
    void rain(int count, platform::Vec2 canvas);
    static constexpr float kConfettiSeconds = 3;

private:
    struct Particle {
        platform::Vec2 pos, vel;
        float age = 0, life = 1, size = 12, angle = 0, spin = 0;
        platform::Color colour;
        int shape = 0;  // 0 strip, 1 dot, 2 star
        bool flutter = false;
        int panels = 0;  // panels open when it began
    };
    enum class Motion { PopIn, Shake, Pulse, NoCoins };
    struct Animated {
        const platform::GameObject* object;
        std::weak_ptr<const char> alive;
        Motion motion;
        float age = 0;
    };

    void animate(const platform::HookEvent& event, platform::Scene& scene, Motion motion);
    void start(const platform::GameObject& object, Motion motion);
    static float duration(Motion m);

    std::vector<Particle> particles_;
    int panels_ = 0;  // panels open at the last hook or update that saw the scene
    std::vector<Animated> poses_;
    std::string notice_;
    float noticeLeft_ = 0;
    float shakeLeft_ = 0;
    float time_ = 0;
    std::minstd_rand rng_{20240611u};
};

}  // namespace bowlful::app
