#pragma once
// Motion for the eye: a ball travelling to where it was put, a bowl shaking its head, a panel
// fading in. Only the drawing moves. An object's position, its body and what it answers to a
// click change at once, exactly as if it had jumped, so the rules, the physics and the tests
// play the same game whether a front end draws it or not. Front ends draw an object where
// drawnPosition() says and as opaque as drawnOpacity() says; the runner reports both.
//
// Motions follow the engine's game clock, frame by frame, so a picture taken between two frames
// shows exactly what the window shows.

#include <optional>
#include <vector>

#include "platform/object.h"
#include "platform/resources.h"

namespace platform {

// Moving an object by more than this many canvas pixels draws it travelling.
inline constexpr float kGlideMinPixels = 1.0f;
// A glide takes this long plus its length at kGlideSpeed: short hops are quick, long flights
// take their time.
inline constexpr float kGlideBaseSeconds = 0.12f;
inline constexpr float kGlideSpeed = 3000.0f;  // pixels per second
// However far and however fast the body beneath falls meanwhile, a travelling object is never
// drawn more than this much further on from one frame of 1/60 s to the next: it catches up.
inline constexpr float kGlideMaxStep = 55.0f;  // pixels per frame
// A sideways flight rises above its higher end by this fraction of its width (at most
// kArcMaxPixels).
inline constexpr float kArcRise = 0.45f;
inline constexpr float kArcMaxPixels = 200.0f;
// A shaken object swings sideways three times over kShakeSeconds, its swings dying away from
// kShakePixels (canvas pixels, about a third of a bowl's width: seen at a glance on a phone).
inline constexpr float kShakeSeconds = 0.36f;
inline constexpr float kShakePixels = 30.0f;

// Reduced motion, for players whom motion on screen troubles: flights draw the object where it
// is at once, fading in over kReducedFadeSeconds; slides draw it where it is; a shake is a
// brief outline flash over kOutlineFlashSeconds; and no confetti and no vibration (every front
// end shows it as a screen shake) is asked for. The front ends draw the outline and leave out
// their own bounces and showers while it is on.
inline constexpr float kReducedFadeSeconds = 0.15f;
inline constexpr float kOutlineFlashSeconds = 0.3f;

struct ReducedMotion {
    // What the system asks for (the browser's prefers-reduced-motion); front ends report it.
    static void setSystemWish(bool on);
    static bool systemWish();
    // The player's own choice, which counts over the system's; nullopt follows the system.
    static void setChoice(std::optional<bool> choice);
    static std::optional<bool> choice();
    // True while motion is reduced.
    static bool on();
    // Both back to off and no choice: a new host starts clean.
    static void reset();
};

// The motions of one object; added to it by the calls below. It steps its glide every frame.
class Motion : public Script {
public:
    ~Motion() override;
    void onAttached() override;
    void Update() override;

    // Where the object is drawn, given where it is.
    Vec3 glided(Vec3 at) const;
    Vec2 shakeOffset(double now) const;
    // 0 to 1: how strongly the object's outline flashes (its shake, with motion reduced).
    float outlineFlash(double now) const;
    float opacity(double now) const;
    bool running(double now) const;
    bool gliding() const { return glideSeconds_ > 0; }
    bool sliding() const { return slideSeconds_ > 0; }
    bool carried() const { return carried_; }
    Vec2 carriedAt() const { return carriedAt_; }
    // The face a spin draws at time `now`; nullptr when no spin runs then.
    const Sprite* spinFace(double now) const;
    // How far from where it is the object and what it holds are drawn by its slide.
    Vec2 slideOffset() const { return sliding() ? slide_ : Vec2{}; }

private:
    friend void glideTo(GameObject&, Vec3);
    friend void slideFrom(GameObject&, Vec3);
    friend void shake(GameObject&);
    friend void fadeIn(GameObject&, float, float);
    friend void holdHidden(GameObject&);
    friend void guardPresses(GameObject&, float);
    friend bool takesPresses(const GameObject&);
    friend void spin(GameObject&, std::vector<const Sprite*>, float);
    friend void stopSpin(GameObject&);
    friend void carry(GameObject&, Vec2);
    friend void letGo(GameObject&);

    // Where a glide's curve is at time t: a cubic curve from `from`, up over `over` (above its
    // start) and `down` (above its end), to wherever the object is now, so a ball leaves its
    // bowl upwards, comes down into the next one, and is met where it falls meanwhile.
    Vec2 onCurve(double t) const;

    Vec2 from_, over_, down_;
    Vec2 drawn_;  // where the glide has got to, frame by frame
    double glideStart_ = 0;
    float glideSeconds_ = 0;
    Vec2 slideStartOffset_, slide_;  // the slide's offset at its start and as drawn now
    double slideStart_ = 0;
    float slideSeconds_ = 0;
    double shakeStart_ = -1;
    bool shakeFlashes_ = false;  // the shake started with motion reduced: a flash, no swing
    double fadeStart_ = 0;  // fully transparent until then
    float fadeSeconds_ = 0;
    bool fading_ = false;
    double guardFrom_ = 0;  // presses are held from the fade's end (or this) for guardSeconds_
    float guardSeconds_ = 0;
    // When presses are taken again; 0 without a guard.
    double guardEnds() const;
    std::vector<const Sprite*> faces_;  // what a spin shows before the image's own sprite
    double spinStart_ = 0;
    float spinSeconds_ = 0;
    bool carried_ = false;
    Vec2 carriedAt_;  // where the pointer holds it
};

// Moves `object` to `world` at once and draws it travelling there from where it is drawn now:
// straight up or down for a vertical move, along an arc for a sideways one.
void glideTo(GameObject& object, Vec3 world);
// Draws `object` and everything under it travelling from `drawnFrom` (where it was drawn
// before it moved) in a straight line to where it is now, at the pace of glideTo and never more
// than kGlideMaxStep a frame. For a container that moved at once with what it holds: a bowl
// the grid re-flows, its balls with it. A ball's own glide meanwhile ends where its bowl is drawn.
void slideFrom(GameObject& object, Vec3 drawnFrom);
// Draws `object` and everything under it shaking sideways for a moment (with motion reduced,
// its outline flashes instead).
void shake(GameObject& object);
// Draws `object` and everything under it invisible for `delay` seconds, then fading in over
// `seconds`. Buttons under it take no press until it is fully shown.
void fadeIn(GameObject& object, float delay, float seconds);
// Draws `object` and everything under it invisible, its buttons taking no press, until a
// fadeIn() shows it.
void holdHidden(GameObject& object);
// Buttons under `object` take no press for `seconds` after its fade-in ends (or from now, with
// none running): a tap meant for what was there before the card came lands on nothing.
void guardPresses(GameObject& object, float seconds);
// True when `object` takes presses now: fully shown and past the guards of it and its ancestors.
bool takesPresses(const GameObject& object);

// Draws `object`'s image as each of `faces` in turn for `seconds`, slowing, and then as the
// image's own sprite, which is what it holds all along: only the drawing spins.
void spin(GameObject& object, std::vector<const Sprite*> faces, float seconds);
// Ends the object's spin at once: it is drawn as its own sprite from now on.
void stopSpin(GameObject& object);
// True while the object's spin runs.
bool spinning(const GameObject& object);
// The sprite the object's image is drawn with now: a face of its spin, or its own.
const Sprite* drawnSprite(const GameObject& object);

// Draws `object` at `at` (canvas points) from now until letGo(): a ball carried under the
// finger. Where it is, its body and what it answers to a click stay as they were.
void carry(GameObject& object, Vec2 at);
// Ends a carry: the object is drawn travelling from where it was carried to where it is, a
// way that a glideTo() right after starts from.
void letGo(GameObject& object);

// True while the object's own glide runs or it is carried (glides are for objects without
// children: balls).
bool travelling(const GameObject& object);
// Where the object is drawn (its own glide, the slides and the shakes of it and its ancestors).
Vec3 drawnPosition(const GameObject& object);
// How opaque the object is drawn, 0 to 1 (the fades of it and its ancestors).
float drawnOpacity(const GameObject& object);
// 0 to 1: how strongly the object's own outline is drawn flashing now.
float outlineFlash(const GameObject& object);
// True while an active object of the scene travels, is carried, shakes, spins or waits to be
// shown.
bool moving(const Scene& scene);

}  // namespace platform
