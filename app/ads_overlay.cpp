/*
 * Plays the part of an ad network's screen: it draws a banner, an interstitial or a rewarded video
 * and reports how each full-screen ad ended. The presenter callbacks start an ad, update() ages
 * it, and a close press or the end of the countdown leads to finish(), which hands the result to
 * finishShow(). One full-screen ad is up at a time and it takes every click, while the banner is a
 * separate flag. age_ restarts with each ad and drives the countdowns; clock_ runs on and drives
 * the animation.
 */
#include "app/ads_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/resources.h"
#include "platform/words.h"
#include "scenes/Art.h"
#include "scenes/Skins.h"

namespace bowlful::app {

using platform::Color;
using platform::Resources;
using platform::Vec2;

namespace {

constexpr Vec2 kClose{975, 1815};
constexpr float kCloseSize = 110;
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kInk{40, 30, 60, 255};

void sprite(Renderer& r, const std::string& name, Vec2 at, Vec2 size, Color tint = kWhite, float fill = 1) {
    if (const platform::Sprite* s = Resources::sprite(name)) r.drawSprite(*s, at, size, tint, fill);
}

bool inside(Vec2 p, Vec2 centre, Vec2 size) {
    return std::fabs(p.x - centre.x) <= size.x / 2 && std::fabs(p.y - centre.y) <= size.y / 2;
}

// The advertised "game": a few balls bouncing in a box, so the ad moves like a video.
void drawVideo(Renderer& r, float t) {
    sprite(r, "Back3", {540, 1060}, {900, 1160});
    const auto sheet = Resources::loadAll("B");
    // Entry 0 of the sheet is not used, so nine balls need ten entries; a shorter sheet shows
    // fewer balls.
    for (int i = 0; i < 9 && i + 1 < static_cast<int>(sheet.size()); ++i) {
        const float phase = t * (1.1f + 0.17f * i) + i * 1.7f;
        const float x = 540 + std::sin(phase * 0.9f + i) * 360;
        // The absolute sine makes each ball bounce up from y = 700, by 420 to 510 units depending
        // on i % 4.
        const float y = 700 + std::fabs(std::sin(phase * 1.6f)) * (420 + 30 * (i % 4));
        r.drawSprite(*sheet[static_cast<size_t>(i) + 1], {x, y}, {96, 96});
    }
    r.drawText("BOWLFUL DELUXE", {540, 1420}, {860, 130}, 96, kWhite);
    r.drawText(platform::tr("Sort faster. Sort prettier."), {540, 1320}, {860, 70}, 50, kWhite);
    r.drawText(platform::tr("SIMULATED AD"), {540, 540}, {600, 50}, 34, {255, 255, 255, 200});
}

}  // namespace

AdsOverlay::AdsOverlay() {
    // Both callbacks capture this, so the presenter has to be cleared before the overlay dies; the
    // destructor does that.
    platform::ads::setPresenter({[this](platform::ads::AdKind kind, int adId) { show(kind, adId); },
                                 [this](bool visible) { banner_ = visible; }});
    platform::ads::network().presentsAds = true;
}

AdsOverlay::~AdsOverlay() {
    platform::ads::setPresenter({});
    platform::ads::network().presentsAds = false;
}

void AdsOverlay::show(platform::ads::AdKind kind, int adId) {
    if (kind == platform::ads::AdKind::Banner) return;
    // The ad being replaced ends as not watched to the end. Showing the same id again only
    // restarts its age.
    if (showing() && adId_ != adId) finish(false);  // one ad at a time
    kind_ = kind == platform::ads::AdKind::Rewarded ? Kind::Rewarded : Kind::Interstitial;
    adId_ = adId;
    age_ = 0;
}

void AdsOverlay::finish(bool watchedToEnd) {
    // The state is cleared before finishShow() runs, so an ad shown from inside that call is not
    // wiped out afterwards.
    const int id = adId_;
    kind_ = Kind::None;
    adId_ = 0;
    platform::ads::finishShow(id, watchedToEnd);
}

void AdsOverlay::update(float dt) {
    clock_ += dt;
    if (!showing()) return;
    age_ += dt;
    if (kind_ == Kind::Interstitial) return;  // it stays until closed, even when its scene has gone
    // A rewarded video whose scene has gone has nobody left to reward.
    if (!platform::ads::findRewarded(adId_)) {
        // Dropped without finishShow(), as no rewarded ad with this id is left. adId_ keeps its
        // old value, which show() disregards because it tests showing() first.
        kind_ = Kind::None;
        return;
    }
    if (age_ >= kRewardSeconds) finish(true);
}

bool AdsOverlay::click(Vec2 p) {
    if (showing()) {
        if (inside(p, kClose, {kCloseSize * 1.3f, kCloseSize * 1.3f})) pressClose();
        return true;  // an ad covers the whole screen
    }
    // Canvas y grows upwards, so the strip at the foot is every y up to kBannerHeight.
    return banner_ && p.y <= kBannerHeight;
}

bool AdsOverlay::click(SDL_FPoint screen, const View& scene) {
    return click(showing() ? View::fit(scene.outW, scene.outH).toCanvas(screen) : scene.toCanvas(screen));
}

void AdsOverlay::pressClose() {
    // A rewarded ad can be closed at once, an interstitial only after 1.5 seconds. showing() is
    // tested as well because age_ keeps its last value when no ad is up.
    const bool canClose = kind_ == Kind::Rewarded || age_ >= kCloseAfterSeconds;
    if (showing() && canClose) finish(false);
}

void AdsOverlay::draw(Renderer& r) const {
    const View scene = r.view();
    const Vec2 canvas = scene.canvas;
    if (banner_) {
        // Along the whole foot of the scene's canvas, what it says in the middle.
        const float mid = canvas.x / 2, dx = mid - kCanvasWidth / 2;
        r.fillRect({mid, kBannerHeight / 2}, {canvas.x, kBannerHeight}, {250, 248, 255, 255});
        r.fillRect({mid, kBannerHeight - 2}, {canvas.x, 4}, {200, 190, 230, 255});
        // dx is the left edge of a kCanvasWidth column centred on the canvas, so the contents stay
        // together in the middle of a wider one.
        sprite(r, iconName(Icon::AdBadge), {dx + 80, 75}, {86, 86});
        r.drawText("Bowlful Deluxe", {dx + 400, 100}, {480, 60}, 46, kInk);
        r.drawText(platform::tr("Simulated banner ad"), {dx + 400, 48}, {480, 40}, 30, {110, 100, 140, 255});
        sprite(r, "button.green", {dx + 900, 75}, {220, 96});
        r.drawText(platform::tr("GET"), {dx + 900, 80}, {200, 70}, 44, kWhite);
    }
    if (!showing()) return;
    r.fillOutput({10, 8, 24, 238});
    // The ad itself is a phone's full screen, standing in the middle at the output's height.
    r.setView(View::fit(scene.outW, scene.outH));
    drawAd(r);
    r.setView(scene);
}

void AdsOverlay::drawAd(Renderer& r) const {
    drawVideo(r, clock_);
    if (kind_ == Kind::Rewarded) {
        // Rounded up, so it reads 5 at the start and 1 through the last second.
        const int left = std::max(0, static_cast<int>(std::ceil(kRewardSeconds - age_)));
        sprite(r, "panel.dark", {250, 1815}, {400, 100});
        r.drawText(platform::tr("Reward in {} s", {std::to_string(left)}), {250, 1815}, {370, 80}, 46, kWhite);
        sprite(r, "meter.back", {540, 420}, {860, 50});
        sprite(r, "meter.fill", {540, 420}, {848, 38}, kWhite, std::min(1.0f, age_ / kRewardSeconds));
        r.drawText(platform::tr("Close early and the reward is lost"), {540, 340}, {900, 50}, 36, {255, 255, 255, 190});
        sprite(r, "button.round", kClose, {kCloseSize, kCloseSize});
        sprite(r, iconName(Icon::Close), kClose, {kCloseSize * 0.5f, kCloseSize * 0.5f});
    } else {
        sprite(r, "panel.dark", {250, 1815}, {400, 100});
        r.drawText(platform::tr("Advertisement"), {250, 1815}, {370, 80}, 46, kWhite);
        if (age_ >= kCloseAfterSeconds) {
            sprite(r, "button.round", kClose, {kCloseSize, kCloseSize});
            sprite(r, iconName(Icon::Close), kClose, {kCloseSize * 0.5f, kCloseSize * 0.5f});
            r.drawText(platform::tr("Tap X to go on playing"), {540, 380}, {900, 60}, 42, kWhite);
        } else {
            // Reads 2 for the first half second and 1 for the next full one; then the close button
            // takes its place.
            const int left = static_cast<int>(std::ceil(kCloseAfterSeconds - age_));
            r.drawText(std::to_string(left), kClose, {kCloseSize, kCloseSize}, 54, kWhite);
        }
    }
}

}  // namespace bowlful::app
