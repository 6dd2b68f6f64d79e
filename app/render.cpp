#include "app/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <vector>

#ifndef BOWLFUL_PAGE_FONT
#include <fontconfig/fontconfig.h>
#endif

#include "app/art.h"
#include "platform/focus.h"
#include "platform/motion.h"
#include "platform/widgets.h"
#include "scenes/Art.h"

namespace bowlful::app {

using platform::Color;
using platform::GameObject;
using platform::Sprite;
using platform::SpriteKind;
using platform::Vec2;

namespace {

constexpr Color kLetterbox{14, 10, 28, 255};
// The flashing outline of a shake with motion reduced: white, this many canvas pixels wide.
constexpr Color kOutline{255, 255, 255, 255};
constexpr float kOutlinePixels = 8;
// The keys' focus ring: a bright band this far outside the object's rectangle, lined inside by
// a dark one so it reads on light and dark art alike (canvas pixels).
constexpr Color kRingColour{255, 196, 0, 255};
constexpr Color kRingLining{20, 14, 40, 255};
constexpr float kRingGap = 8;
constexpr float kRingWidth = 9;
constexpr float kRingLiningWidth = 3;
// Art and texts not drawn for this many frames are dropped.
constexpr long long kForgetAfterFrames = 240;
// The largest side of art drawn, in output pixels.
constexpr int kMaxArtSide = 4096;

SDL_Texture* upload(SDL_Renderer* sdl, const art::Pixmap& p, Uint32 opaqueFormat) {
    const Uint32 format = p.opaque ? opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* t = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, p.pixels.data(), p.width * 4);
    SDL_SetTextureBlendMode(t, p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Art is drawn at the size it is made, texel for pixel, where sampling the nearest texel
    // gives what smoothing would, for less of the GPU's time (a software one's above all);
    // a stretched or turned copy smooths (Stretched below).
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

// Smoothing on for one copy that is not texel for pixel.
struct Stretched {
    SDL_Texture* texture;
    explicit Stretched(SDL_Texture* t) : texture(t) { SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear); }
    ~Stretched() { SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest); }
};

bool lightColour(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 150; }

}  // namespace

// --- view ------------------------------------------------------------------------------------

View View::fit(int outW, int outH, Vec2 canvas) {
    View v;
    v.outW = outW;
    v.outH = outH;
    v.canvas = canvas.x > 0 && canvas.y > 0 ? canvas : Vec2{kCanvasWidth, kCanvasHeight};
    v.scale = std::min(outW / v.canvas.x, outH / v.canvas.y);
    v.x = (outW - v.canvas.x * v.scale) / 2;
    // Standing on the bottom edge: the banner strip at the canvas's foot is the output's foot
    // on a tall phone too; the spare height goes above, where the backdrop reaches.
    v.y = outH - v.canvas.y * v.scale;
    return v;
}

View View::fit(int outW, int outH, const platform::Scene* scene) { return fit(outW, outH, canvasOf(scene)); }

Vec2 canvasOf(const platform::Scene* scene) {
    const Vec2 own = scene ? scene->canvasSize() : Vec2{};
    return own.x > 0 && own.y > 0 ? own : Vec2{kCanvasWidth, kCanvasHeight};
}

SDL_FPoint View::toScreen(Vec2 c) const { return {x + c.x * scale, y + (canvas.y - c.y) * scale}; }

Vec2 View::toCanvas(SDL_FPoint s) const { return {(s.x - x) / scale, canvas.y - (s.y - y) / scale}; }

// --- fonts -------------------------------------------------------------------------------------

Fonts::Fonts() {
    if (TTF_Init() != 0) {
        std::cerr << "bowlful: text is not drawn: " << TTF_GetError() << "\n";
        return;
    }
    // Fontconfig picks the closest font the system has when DejaVu is missing.
    if (const std::string path = matchFont("DejaVu Sans:bold"); !path.empty()) {
        if ((font_ = TTF_OpenFont(path.c_str(), 32))) {
            path_ = path;
            size_ = 32;
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
            TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);  // a wrapped label stays centred
#endif
        }
    }
    if (!font_) std::cerr << "bowlful: no usable font found (install fonts-dejavu-core); texts are not drawn\n";
}

std::string Fonts::matchFont(const std::string& pattern) {
#ifdef BOWLFUL_PAGE_FONT
    // The page brings its one font along, at this path among its files.
    (void)pattern;
    return BOWLFUL_PAGE_FONT;
#else
    if (!FcInit()) return "";
    std::string path;
    if (FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
        FcConfigSubstitute(nullptr, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, p, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(p);
    }
    return path;
#endif
}

Fonts::~Fonts() {
    if (font_) TTF_CloseFont(font_);
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* Fonts::at(int pixelSize) {
    if (!font_) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 400);
    if (pixelSize != size_ && TTF_SetFontSize(font_, pixelSize) == 0) size_ = pixelSize;
    return font_;
}

TextMeasure Fonts::measure() {
    return {[this](std::string_view line, int px) {
                TTF_Font* f = at(px);
                int w = 0, h = 0;
                if (!f || line.empty() || TTF_SizeUTF8(f, std::string(line).c_str(), &w, &h) != 0) return 0;
                return w;
            },
            [this](int px) {
                TTF_Font* f = at(px);
                return f ? TTF_FontLineSkip(f) : 0;
            }};
}

// --- renderer ----------------------------------------------------------------------------------

size_t Renderer::ArtHash::operator()(const ArtKey& k) const {
    auto c = [](Color x) { return std::uint32_t{x.r} << 24 | std::uint32_t{x.g} << 16 | std::uint32_t{x.b} << 8 | x.a; };
    size_t h = static_cast<size_t>(k.kind) * 1000003u;
    for (std::uint64_t v : {std::uint64_t{c(k.fill)}, std::uint64_t{c(k.accent)}, std::uint64_t{c(k.tint)},
                            static_cast<std::uint64_t>(k.variant), static_cast<std::uint64_t>(k.w) << 20 | static_cast<std::uint64_t>(k.h)})
        h = (h ^ v) * 0x100000001b3ull;
    return h ^ std::hash<std::string>{}(k.sheet);
}

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    // Opaque art in the output's own format copies without conversion.
    if (SDL_Texture* target = SDL_GetRenderTarget(sdl)) {
        SDL_QueryTexture(target, &opaqueFormat_, nullptr, nullptr, nullptr);
    } else if (SDL_Window* w = SDL_RenderGetWindow(sdl)) {
        const Uint32 f = SDL_GetWindowPixelFormat(w);
        if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    view_ = View::fit(w, h);
}

Renderer::~Renderer() {
    for (auto& [k, e] : art_) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
}

double Renderer::secondsSince(Uint64 start) const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool Renderer::timeForNewPicture() {
    if (!budgeted() || newPictureSpent_ < newPictureBudget_) return true;
    ready_ = false;
    return false;
}

const Renderer::Entry* Renderer::art(const Sprite& sprite, int w, int h, Color tint) {
    const ArtKey key{sprite.kind, sprite.fill, sprite.accent, tint, sprite.variant, w, h,
                     sprite.kind == platform::SpriteKind::Sheet ? sprite.name : std::string()};
    auto it = art_.find(key);
    if (it == art_.end()) {
        art::Pixmap p;
        if (!budgeted()) {
            p = art::render(sprite, w, h, tint, view_.scale);
        } else {
            if (!timeForNewPicture()) return nullptr;
            const Uint64 start = SDL_GetPerformanceCounter();
            auto u = unfinished_.find(key);
            if (u == unfinished_.end())
                u = unfinished_.emplace(key, Unfinished{art::Painting(sprite, w, h, tint, view_.scale)}).first;
            u->second.used = frame_;
            const bool whole =
                u->second.painting.paint([&] { return newPictureSpent_ + secondsSince(start) < newPictureBudget_; });
            newPictureSpent_ += secondsSince(start);
            if (!whole) {
                ready_ = false;
                return nullptr;
            }
            p = u->second.painting.take();
            unfinished_.erase(u);
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        Entry e{upload(sdl_, p, opaqueFormat_), p.width, p.height, p.pad, 0};
        if (budgeted()) newPictureSpent_ += secondsSince(start);
        if (!e.texture) return nullptr;
        it = art_.emplace(key, e).first;
    }
    it->second.used = frame_;
    return &it->second;
}

namespace {
// `over` laid on `under` (both 0xAARRGGBB, straight alpha).
std::uint32_t over(std::uint32_t top, std::uint32_t under) {
    const float ta = (top >> 24) / 255.0f, ua = (under >> 24) / 255.0f;
    const float a = ta + ua * (1 - ta);
    if (a <= 0) return 0;
    std::uint32_t out = static_cast<std::uint32_t>(a * 255 + 0.5f) << 24;
    for (int shift : {16, 8, 0}) {
        const float c = (((top >> shift) & 255) * ta + ((under >> shift) & 255) * ua * (1 - ta)) / a;
        out |= static_cast<std::uint32_t>(c + 0.5f) << shift;
    }
    return out;
}
}  // namespace

const Renderer::Entry* Renderer::text(const std::string& value, int pixelSize, int maxWidth, int maxHeight, Color colour) {
    const bool shadow = lightColour(colour);
    const std::string key = std::to_string(pixelSize) + ':' + std::to_string(maxWidth) + 'x' + std::to_string(maxHeight) +
                            ':' + std::to_string(colour.r) + ',' + std::to_string(colour.g) + ',' + std::to_string(colour.b) +
                            ':' + value;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (!fonts_.at(pixelSize) || !timeForNewPicture()) return nullptr;
        const Uint64 start = SDL_GetPerformanceCounter();
        // A text wider than its rectangle shrinks, then wraps, so labels never spill out.
        const FittedText fitted = fitText(value, pixelSize, maxWidth, maxHeight, fonts_.measure());
        TTF_Font* font = fonts_.at(fitted.pixelSize);
        const std::string& lines = fitted.lines;
        auto render = [&](SDL_Color c) {
            SDL_Surface* s = lines.find('\n') == std::string::npos ? TTF_RenderUTF8_Blended(font, lines.c_str(), c)
                                                                   : TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), c, 0);
            SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            if (s) SDL_FreeSurface(s);
            return argb;
        };
        SDL_Surface* letters = render({colour.r, colour.g, colour.b, 255});
        if (!letters) return nullptr;
        // Light letters get a soft shadow below, so they read on any backdrop; it is part of
        // the text's picture, so a text costs one copy a frame.
        const int drop = shadow ? std::max(1, static_cast<int>(std::lround(pixelSize * 0.06f))) : 0;
        std::vector<std::uint32_t> px(static_cast<size_t>(letters->w) * (letters->h + drop), 0);
        auto at = [&](SDL_Surface* s, int x, int y) {
            return reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
        };
        if (shadow) {
            for (int y = 0; y < letters->h; ++y)
                for (int x = 0; x < letters->w; ++x) {
                    const std::uint32_t a = static_cast<std::uint32_t>((at(letters, x, y) >> 24) * 0.45f);
                    px[static_cast<size_t>(y + drop) * letters->w + x] = a << 24 | 0x28143Cu;
                }
        }
        for (int y = 0; y < letters->h; ++y)
            for (int x = 0; x < letters->w; ++x) {
                std::uint32_t& p = px[static_cast<size_t>(y) * letters->w + x];
                p = over(at(letters, x, y), p);
            }
        Entry e{SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, letters->w, letters->h + drop),
                letters->w, letters->h, drop, 0};
        if (e.texture) {
            SDL_UpdateTexture(e.texture, nullptr, px.data(), letters->w * 4);
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        }
        SDL_FreeSurface(letters);
        if (budgeted()) newPictureSpent_ += secondsSince(start);
        if (!e.texture) return nullptr;
        it = texts_.emplace(key, e).first;
    }
    it->second.used = frame_;
    return &it->second;
}

SDL_Rect Renderer::screenRect(Vec2 centre, Vec2 size) const {
    const SDL_FPoint c = view_.toScreen({centre.x + shake_.x, centre.y + shake_.y});
    const int w = static_cast<int>(std::lround(size.x * view_.scale));
    const int h = static_cast<int>(std::lround(size.y * view_.scale));
    return {static_cast<int>(std::lround(c.x - w / 2.0f)), static_cast<int>(std::lround(c.y - h / 2.0f)), w, h};
}

void Renderer::fillRect(Vec2 centre, Vec2 size, Color colour) {
    if (rehearsing_) return;
    const SDL_Rect r = screenRect(centre, size);
    SDL_SetRenderDrawBlendMode(sdl_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(sdl_, &r);
}

void Renderer::fillOutput(Color colour) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(sdl_, nullptr);
    if (canvasRect_.w > 0 && canvasRect_.h > 0) SDL_RenderSetClipRect(sdl_, &canvasRect_);
}

void Renderer::drawOutline(Vec2 centre, Vec2 size, float strength) {
    if (strength <= 0 || size.x <= 0 || size.y <= 0) return;
    const Color c{kOutline.r, kOutline.g, kOutline.b, static_cast<Uint8>(kOutline.a * std::min(strength, 1.0f))};
    const float w = kOutlinePixels, hx = size.x / 2 + w / 2, hy = size.y / 2 + w / 2;
    fillRect({centre.x, centre.y + hy}, {size.x + 2 * w, w}, c);
    fillRect({centre.x, centre.y - hy}, {size.x + 2 * w, w}, c);
    fillRect({centre.x - hx, centre.y}, {w, size.y}, c);
    fillRect({centre.x + hx, centre.y}, {w, size.y}, c);
}

void Renderer::drawSprite(const Sprite& sprite, Vec2 centre, Vec2 size, Color tint, float fill, float alpha, float angle) {
    if (size.x <= 0 || size.y <= 0 || fill <= 0 || alpha <= 0) return;
    // A flat piece as large as the canvas is a dimming layer: one blended rectangle.
    if (sprite.kind == SpriteKind::Flat && size.x >= view_.canvas.x && size.y >= view_.canvas.y) {
        auto mul = [](int a, int b) { return static_cast<Uint8>(a * b / 255); };
        fillRect(centre, size,
                 {mul(sprite.fill.r, tint.r), mul(sprite.fill.g, tint.g), mul(sprite.fill.b, tint.b),
                  static_cast<Uint8>(sprite.fill.a * tint.a / 255 * std::min(alpha, 1.0f))});
        return;
    }
    const SDL_Rect r = screenRect(centre, size);
    if (r.w <= 0 || r.h <= 0) return;
    if (r.w > kMaxArtSide || r.h > kMaxArtSide) {  // nothing on a screen is this large
        if (!warnedHuge_)
            std::cerr << "bowlful: \"" << sprite.name << "\" is too large to draw (" << r.w << "x" << r.h << ")\n";
        warnedHuge_ = true;
        return;
    }
    const Entry* e = art(sprite, r.w, r.h, tint);
    if (!e || rehearsing_) return;
    const float f = std::min(fill, 1.0f);
    SDL_Rect src{0, 0, e->w, e->h};
    SDL_Rect dst{r.x - e->pad, r.y - e->pad, r.w + 2 * e->pad, r.h + 2 * e->pad};
    if (f < 1) {  // filled from the left: the shown part of the sprite, unscaled
        src.w = e->pad + static_cast<int>(std::lround(r.w * f));
        dst.w = src.w;
    }
    SDL_SetTextureAlphaMod(e->texture, static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * 255));
    if (angle != 0) {
        const Stretched smooth(e->texture);
        SDL_RenderCopyEx(sdl_, e->texture, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
    } else {
        SDL_RenderCopy(sdl_, e->texture, &src, &dst);
    }
    if (alpha < 1) SDL_SetTextureAlphaMod(e->texture, 255);
}

void Renderer::drawText(const std::string& value, Vec2 centre, Vec2 box, float fontSize, Color colour, float alpha,
                        float stretch, bool alignLeft) {
    if (value.empty() || fontSize <= 0 || alpha <= 0 || stretch <= 0) return;
    const int px = std::max(4, static_cast<int>(std::lround(fontSize * view_.scale)));
    const int maxWidth = box.x > 0 ? static_cast<int>(box.x * view_.scale) : 0;
    const int maxHeight = box.y > 0 ? static_cast<int>(box.y * view_.scale) : 0;
    const Entry* e = text(value, px, maxWidth, maxHeight, colour);
    if (!e || rehearsing_) return;
    const SDL_FPoint c = view_.toScreen({centre.x + shake_.x, centre.y + shake_.y});
    // The letters centred; the shadow rows hang below them (e->pad).
    const float w = e->w * stretch, h = e->h * stretch;
    const float left = alignLeft && maxWidth > 0 ? c.x - maxWidth * stretch / 2 : c.x - w / 2;
    SDL_Rect dst{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(c.y - h / 2)),
                 static_cast<int>(std::lround(w)), static_cast<int>(std::lround((e->h + e->pad) * stretch))};
    const Uint8 a = static_cast<Uint8>(colour.a * std::clamp(alpha, 0.0f, 1.0f));
    SDL_SetTextureAlphaMod(e->texture, a);
    SDL_RenderCopy(sdl_, e->texture, nullptr, &dst);
}

namespace {
bool isUnder(const GameObject& o, const GameObject* root) {
    for (const GameObject* a = &o; a; a = a->parent())
        if (a == root) return true;
    return false;
}

// A backdrop or dimming layer as large as the canvas and centred on it.
bool spansCanvas(const GameObject& o, Vec2 canvas) {
    const auto* img = o.get<platform::Image>();
    if (!img || !img->enabled || !img->sprite || img->fillAmount < 1) return false;
    if (img->sprite->kind != SpriteKind::Background && img->sprite->kind != SpriteKind::Flat) return false;
    const platform::Vec3 p = o.position();
    return o.size.x >= canvas.x && o.size.y >= canvas.y && std::fabs(p.x - canvas.x / 2) < 0.5f &&
           std::fabs(p.y - canvas.y / 2) < 0.5f;
}
// An opaque backdrop over the whole canvas: what lies under it need not be cleared.
bool coversCanvas(const GameObject& o, Vec2 canvas) {
    const auto* img = o.get<platform::Image>();
    return spansCanvas(o, canvas) && img->sprite->kind == SpriteKind::Background && img->color.a == 255 &&
           img->sprite->fill.a == 255 && img->sprite->accent.a == 255;
}
}  // namespace

void Renderer::drawObject(GameObject& o, const PoseSource* poses) {
    // Balls travelling, bowls shaking and panels fading in are drawn where the player sees them.
    const platform::Vec3 p = moving_ ? platform::drawnPosition(o) : o.position();
    const float alpha = moving_ ? platform::drawnOpacity(o) : 1;
    if (alpha <= 0) return;
    Vec2 centre{p.x, p.y};
    // At rest: its size as drawn under a fitted panel.
    const float zoom = o.drawnScale();
    const Vec2 rest{o.size.x * zoom, o.size.y * zoom};
    Vec2 size = rest;
    // Animated objects and their children: scale about the animated object's centre, then move.
    float flash = 0;
    float outline = moving_ ? platform::outlineFlash(o) : 0;
    if (poses && poses->animating()) {
        for (const GameObject* a = &o; a; a = a->parent()) {
            Pose pose;
            if (!poses->poseOf(*a, pose)) continue;
            if (a == &o) {
                flash = pose.flash;
                outline = std::max(outline, pose.outline);
            }
            const platform::Vec3 ac = a->position();
            centre = {ac.x + (centre.x - ac.x) * pose.scale + pose.offset.x, ac.y + (centre.y - ac.y) * pose.scale + pose.offset.y};
            size = {size.x * pose.scale, size.y * pose.scale};
        }
    }
    if (spansCanvas(o, view_.canvas)) {
        // The scene's backdrop and its dimming layers reach over the whole output, so a window
        // of another shape shows the background at its sides, not bars (a shake shows no seam).
        // It keeps its centre, so it reaches twice its furthest distance to an output edge.
        const float margin = shake_.x != 0 || shake_.y != 0 ? 40.0f : 0.0f;
        const Vec2 low = view_.toCanvas({0, static_cast<float>(view_.outH)});
        const Vec2 high = view_.toCanvas({static_cast<float>(view_.outW), 0});
        const Vec2 out{2 * std::max(centre.x - low.x, high.x - centre.x) + margin,
                       2 * std::max(centre.y - low.y, high.y - centre.y) + margin};
        const auto* img = o.get<platform::Image>();
        SDL_RenderSetClipRect(sdl_, nullptr);
        drawSprite(*img->sprite, centre, {std::max(size.x, out.x), std::max(size.y, out.y)}, img->color, 1);
        SDL_RenderSetClipRect(sdl_, &canvasRect_);
        return;
    }
    // A button that cannot be pressed now may be dimmed, with everything on it.
    Color dim{255, 255, 255, 255};
    for (const GameObject* a = &o; a; a = a->parent())
        if (const auto* button = a->get<platform::Button>(); button && !button->interactable) {
            dim = button->disabledTint;
            break;
        }
    auto dimmed = [&dim](Color c) {
        auto mul = [](int x, int y) { return static_cast<std::uint8_t>(x * y / 255); };
        return Color{mul(c.r, dim.r), mul(c.g, dim.g), mul(c.b, dim.b), mul(c.a, dim.a)};
    };
    // A spinning picture shows its faces before its own sprite.
    const auto* picture = o.get<platform::Image>();
    const Sprite* own = !picture ? nullptr : moving_ ? platform::drawnSprite(o) : picture->sprite;
    if (picture && picture->enabled && own && size.x > 0 && size.y > 0) {
        const Color tint = dimmed(picture->color);
        // A ball with a symbol of its own (the symbols switch) is drawn as that ball with it.
        Sprite marked;
        const bool mark = picture->symbol > 0 && own->kind == SpriteKind::Ball && own->variant != picture->symbol;
        if (mark) {
            marked = *own;
            marked.variant = picture->symbol;
        }
        const Sprite& sprite = mark ? marked : *own;
        if (size.x == rest.x && size.y == rest.y) {
            drawSprite(sprite, centre, size, tint, picture->fillAmount, alpha);
        } else {
            // Mid-animation: stretch the art of the resting size instead of drawing new art each frame.
            const SDL_Rect resting = screenRect(centre, rest), now = screenRect(centre, size);
            if (resting.w > 0 && resting.h > 0 && now.w > 0 && now.h > 0) {
                if (const Entry* e = art(sprite, resting.w, resting.h, tint); e && !rehearsing_) {
                    const float k = size.x / rest.x;
                    const int pad = static_cast<int>(std::lround(e->pad * k));
                    SDL_Rect dst{now.x - pad, now.y - pad, now.w + 2 * pad, now.h + 2 * pad};
                    SDL_SetTextureAlphaMod(e->texture, static_cast<Uint8>(alpha * 255));
                    const Stretched smooth(e->texture);
                    SDL_RenderCopy(sdl_, e->texture, nullptr, &dst);
                    SDL_SetTextureAlphaMod(e->texture, 255);
                }
            }
        }
    }
    if (flash > 0)
        if (const auto* img = o.get<platform::Image>(); img && img->enabled && img->sprite && img->sprite->kind == SpriteKind::Flat) {
            // The same panel in red, laid over it: what it holds stays readable on top.
            Sprite red = *img->sprite;
            red.fill = {229, 40, 40, 255};
            red.accent = {255, 205, 210, 255};
            drawSprite(red, centre, size, {255, 255, 255, 255}, 1, flash);
        }
    drawOutline(centre, size, outline * alpha);
    if (auto* t = o.get<platform::Text>(); t && !t->text.empty()) {
        // Mid-animation the text of the resting size is stretched, like the art.
        const float k = rest.x > 0 ? size.x / rest.x : 1;
        drawText(t->text, centre, rest, t->fontSize * zoom, dimmed(t->color), alpha, k, t->alignLeft);
    }
}

namespace {
// A frame of `width` around a rectangle (centre, inner size), as four bars.
void drawFrame(Renderer& r, platform::Vec2 c, platform::Vec2 inner, float width, Color colour) {
    const float w = inner.x + 2 * width;
    r.fillRect({c.x, c.y + (inner.y + width) / 2}, {w, width}, colour);
    r.fillRect({c.x, c.y - (inner.y + width) / 2}, {w, width}, colour);
    r.fillRect({c.x - (inner.x + width) / 2, c.y}, {width, inner.y}, colour);
    r.fillRect({c.x + (inner.x + width) / 2, c.y}, {width, inner.y}, colour);
}

// Around what has the keys' focus, where it is drawn, while the player is on the keys.
void drawFocusRing(Renderer& r, platform::Scene& scene) {
    if (platform::lastInput() != platform::InputKind::Keys) return;
    const GameObject* o = platform::focused(scene);
    if (!o) return;
    const platform::Vec3 at = platform::drawnPosition(*o);
    const float zoom = o->drawnScale();
    const platform::Vec2 inner{o->size.x * zoom + 2 * kRingGap, o->size.y * zoom + 2 * kRingGap};
    drawFrame(r, {at.x, at.y}, inner, kRingLiningWidth, kRingLining);
    drawFrame(r, {at.x, at.y}, {inner.x + 2 * kRingLiningWidth, inner.y + 2 * kRingLiningWidth}, kRingWidth, kRingColour);
}
}  // namespace

void Renderer::drawScene(platform::Scene& scene, const PoseSource* poses) {
    // A rehearsal is the frame before its real drawing: it counts as the same frame.
    if (!rehearsing_) ++frame_;
    newPictureSpent_ = 0;
    ready_ = true;
    moving_ = platform::moving(scene);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, kLetterbox.r, kLetterbox.g, kLetterbox.b, 255);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    const SDL_Rect canvas{static_cast<int>(std::lround(view_.x)), static_cast<int>(std::lround(view_.y)),
                          static_cast<int>(std::lround(view_.canvas.x * view_.scale)),
                          static_cast<int>(std::lround(view_.canvas.y * view_.scale))};
    canvasRect_ = canvas;
    // Clearing a full-screen output costs as much as drawing the backdrop; when the scene's
    // first picture is an opaque backdrop over the canvas, only the letterbox bars are cleared.
    // A rehearsal puts nothing on the output: nothing to clear.
    const bool shaken = shake_.x != 0 || shake_.y != 0;
    bool cleared = rehearsing_ || shaken;
    if (shaken && !rehearsing_) {
        SDL_RenderClear(sdl_);
    } else if (!cleared) {
        const SDL_Rect bars[] = {{0, 0, canvas.x, view_.outH},
                                 {canvas.x + canvas.w, 0, view_.outW - canvas.x - canvas.w, view_.outH},
                                 {0, 0, view_.outW, canvas.y},
                                 {0, canvas.y + canvas.h, view_.outW, view_.outH - canvas.y - canvas.h}};
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_RenderFillRect(sdl_, &b);
    }
    SDL_RenderSetClipRect(sdl_, &canvas);
    std::vector<GameObject*> travelling;
    const GameObject* travellingUnder = nullptr;
    auto drawTravelling = [&] {
        for (GameObject* t : travelling) drawObject(*t, poses);
        travelling.clear();
    };
    platform::forEachInDrawOrder(scene, [&](GameObject& o) {
        if (!cleared) {
            const auto* img = o.get<platform::Image>();
            const auto* txt = o.get<platform::Text>();
            if (!(img && img->enabled && img->sprite) && !(txt && !txt->text.empty())) return;  // draws nothing
            cleared = true;
            Pose moved;
            if (!coversCanvas(o, view_.canvas) || (poses && poses->animating() && poses->poseOf(o, moved))) {
                SDL_SetRenderDrawColor(sdl_, kLetterbox.r, kLetterbox.g, kLetterbox.b, 255);
                SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
                SDL_RenderFillRect(sdl_, &canvas);
            }
        }
        // A ball on its way is drawn over the bowls it passes: after everything else under the
        // grid its slot belongs to (its container's container).
        if (!travelling.empty() && !isUnder(o, travellingUnder)) drawTravelling();
        if (moving_ && platform::travelling(o)) {
            const GameObject* container = o.parent() ? o.parent() : &o;
            travellingUnder = container->parent() ? container->parent() : container;
            travelling.push_back(&o);
            return;
        }
        drawObject(o, poses);
    });
    drawTravelling();
    drawFocusRing(*this, scene);
    if (!cleared) {  // an empty scene
        SDL_SetRenderDrawColor(sdl_, kLetterbox.r, kLetterbox.g, kLetterbox.b, 255);
        SDL_RenderFillRect(sdl_, &canvas);
    }
}

void Renderer::endFrame() {
    auto forget = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (frame_ - it->second.used > kForgetAfterFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    if (frame_ % 60 == 0) {
        forget(art_);
        forget(texts_);
        std::erase_if(unfinished_, [this](const auto& u) { return frame_ - u.second.used > kForgetAfterFrames; });
    }
}

// --- headless pictures -------------------------------------------------------------------------

RgbImage renderScene(platform::Scene& scene, int w, int h, const std::function<void(Renderer&)>& over) {
    if (w < 16 || h < 16 || w > 8192 || h > 8192)
        throw std::runtime_error("picture size " + std::to_string(w) + "x" + std::to_string(h) + " is outside 16..8192");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) throw std::runtime_error(std::string("cannot make a picture: ") + SDL_GetError());
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        SDL_FreeSurface(surface);
        throw std::runtime_error(std::string("cannot draw: ") + SDL_GetError());
    }
    {
        Renderer renderer(sdl);
        renderer.setView(View::fit(w, h, &scene));
        renderer.drawScene(scene);
        if (over) over(renderer);
        SDL_RenderPresent(sdl);
    }
    SDL_DestroyRenderer(sdl);
    RgbImage image;
    image.width = w;
    image.height = h;
    image.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) {
            Uint8* out = &image.rgb[(static_cast<size_t>(y) * w + x) * 3];
            out[0] = static_cast<Uint8>(row[x] >> 16);
            out[1] = static_cast<Uint8>(row[x] >> 8);
            out[2] = static_cast<Uint8>(row[x]);
        }
    }
    SDL_FreeSurface(surface);
    return image;
}

bool saveScreenshot(platform::Scene& scene, const std::string& path, int w, int h, std::string& error) {
    try {
        return writePng(path, renderScene(scene, w, h), error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace bowlful::app
