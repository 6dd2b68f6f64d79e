#pragma once
// The simulated ads, as a player sees them in the window: a banner strip along the bottom,
// an interstitial the player closes (it is shown as the next level loads, so it outlives the
// scene that showed it), and a rewarded video with a countdown that earns its reward when it
// runs out (closing it early forfeits the reward).

#include "app/render.h"
#include "platform/ads.h"
#include "scenes/Art.h"

namespace bowlful::app {

class AdsOverlay {
public:
    static constexpr float kRewardSeconds = 5.0f;
    static constexpr float kCloseAfterSeconds = 1.5f;  // before an interstitial can be closed
    static constexpr float kBannerHeight = bowlful::kBannerHeight;

    // Becomes the ad network's presenter; the destructor hands presenting back.
    AdsOverlay();
    ~AdsOverlay();
    AdsOverlay(const AdsOverlay&) = delete;
    AdsOverlay& operator=(const AdsOverlay&) = delete;

    bool showing() const { return kind_ != Kind::None; }
    bool bannerVisible() const { return banner_; }

    void update(float dt);
    // A click at a point of the ad's canvas (the phone column's; the banner's strip is its foot
    // in any canvas); true when the overlay took it, so the scene does not get it.
    bool click(platform::Vec2 canvasPoint);
    // The same from an output pixel, over a scene drawn in `scene`.
    bool click(SDL_FPoint screen, const View& scene);
    // The ad's close button, pressed (ignored until the ad may be closed).
    void pressClose();
    // The banner along the foot of the renderer's view; a full-screen ad over all of it, the
    // ad's own picture in the phone column's view of the same output.
    void draw(Renderer& renderer) const;

private:
    enum class Kind { None, Rewarded, Interstitial };
    void show(platform::ads::AdKind kind, int adId);
    void finish(bool watchedToEnd);
    void drawAd(Renderer& renderer) const;

    Kind kind_ = Kind::None;
    int adId_ = 0;
    float age_ = 0;
    float clock_ = 0;
    bool banner_ = false;
};

}  // namespace bowlful::app
