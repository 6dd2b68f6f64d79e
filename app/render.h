#pragma once
// Draws a scene tree into an SDL renderer: the 1080x1920 canvas scaled to fit the output, its
// background reaching over the rest of the output, every visible object in drawing order (images with their fill amount and
// tint, texts centred in their rectangles). The art is rendered at the size it is shown, and
// text at the scaled font size, so both stay crisp. Nothing of the game's rules lives here.

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/art.h"
#include "app/png.h"
#include "app/text_fit.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "scenes/Art.h"

namespace bowlful::app {

// Where the canvas lands in the output: one uniform scale, centred across and standing on the
// bottom edge (the banner docks there on any shape of window). The canvas is the phone
// column's unless a scene lays itself out in another (the board screen in a wide window).
struct View {
    float scale = 1;
    float x = 0, y = 0;  // output pixel of the canvas's top-left corner
    int outW = 0, outH = 0;
    platform::Vec2 canvas{kCanvasWidth, kCanvasHeight};

    static View fit(int outW, int outH, platform::Vec2 canvas = {kCanvasWidth, kCanvasHeight});
    // The view of a scene: its own canvas (the phone column without a scene or a size of its own).
    static View fit(int outW, int outH, const platform::Scene* scene);
    // Canvas point (y up) to output pixel, and back.
    SDL_FPoint toScreen(platform::Vec2 canvas) const;
    platform::Vec2 toCanvas(SDL_FPoint screen) const;
};

// The canvas a scene is laid out in: its own, or the phone column's.
platform::Vec2 canvasOf(const platform::Scene* scene);

// A passing change to how an object is drawn (an animation): scale about its centre, an
// offset in canvas pixels.
struct Pose {
    float scale = 1;
    platform::Vec2 offset;
    float flash = 0;  // 0..1: the object's own panel glows red (too few coins)
    float outline = 0;  // 0..1: the object's outline flashes (a shake, with motion reduced)
};

class PoseSource {
public:
    virtual ~PoseSource() = default;
    virtual bool animating() const = 0;
    // The object's own pose; false when it has none.
    virtual bool poseOf(const platform::GameObject& object, Pose& pose) const = 0;
};

// The font for every text: DejaVu Sans Bold from Debian's fonts-dejavu-core, or the font
// fontconfig holds closest to it. Without any, texts are skipped (one line on stderr says so).
class Fonts {
public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    TTF_Font* at(int pixelSize);  // nullptr without a font
    // Widths and line heights in this font (zero without one), for fitting texts.
    TextMeasure measure();
    const std::string& path() const { return path_; }
    // The file of the system's best match for a fontconfig pattern ("DejaVu Sans:bold"), or
    // empty when fontconfig finds none.
    static std::string matchFont(const std::string& pattern);

private:
    std::string path_;
    TTF_Font* font_ = nullptr;
    int size_ = 0;
};

class Renderer {
public:
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return sdl_; }
    void setView(const View& view) { view_ = view; }
    const View& view() const { return view_; }
    // Moves everything drawn (a screen shake), in canvas pixels.
    void setShake(platform::Vec2 offset) { shake_ = offset; }

    // Clears the output, then draws every visible object of the scene.
    void drawScene(platform::Scene& scene, const PoseSource* poses = nullptr);

    // Pieces for effects and overlays, in canvas coordinates (centre and size).
    void drawSprite(const platform::Sprite& sprite, platform::Vec2 centre, platform::Vec2 size,
                    platform::Color tint = {255, 255, 255, 255}, float fill = 1, float alpha = 1, float angle = 0);
    // A text centred at `centre`, fitted into `box` (app/text_fit.h); `stretch` scales the drawn
    // letters without new ones being made (animations).
    void drawText(const std::string& text, platform::Vec2 centre, platform::Vec2 box, float fontSize,
                  platform::Color colour, float alpha = 1, float stretch = 1, bool alignLeft = false);
    void fillRect(platform::Vec2 centre, platform::Vec2 size, platform::Color colour);
    // The whole output, the canvas's letterbox bars too: a cover over everything.
    void fillOutput(platform::Color colour);
    // The edge of the rectangle, `strength` 0..1 of the outline colour: a shake's flash with
    // motion reduced.
    void drawOutline(platform::Vec2 centre, platform::Vec2 size, float strength);

    // Forgets art not drawn for a while (texts that changed, sizes of an old window).
    void endFrame();

    // New pictures (art and texts drawn for the first time) are most of a frame's work when a
    // scene comes up. With a budget, a frame makes new ones only until it has spent this long
    // on them, and the rest come in the next frames (a large backdrop a slice at a time); 0,
    // the default, makes every picture at once. A frame that had to leave pictures out is not
    // ready(): draw it rehearsing first, and for real once it is ready, so no frame shows
    // with pieces missing.
    void budgetNewPictures(double secondsPerFrame) { newPictureBudget_ = secondsPerFrame; }
    bool budgeted() const { return newPictureBudget_ > 0; }
    // While rehearsing, drawing only makes the pictures the frame needs: nothing goes on the output.
    void rehearse(bool on) { rehearsing_ = on; }
    // Since drawScene began the frame: every picture it asked for was there.
    bool ready() const { return ready_; }
    size_t cachedTextures() const { return art_.size() + texts_.size(); }
    bool hasFont() { return fonts_.at(16) != nullptr; }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0, pad = 0;
        long long used = 0;
    };
    struct ArtKey {
        platform::SpriteKind kind;
        platform::Color fill, accent, tint;
        int variant, w, h;
        std::string sheet;  // a sheet's look comes from its sprites, found by its name
        bool operator==(const ArtKey&) const = default;
    };
    struct ArtHash {
        size_t operator()(const ArtKey& k) const;
    };

    struct Unfinished {
        art::Painting painting;
        long long used = 0;
    };

    const Entry* art(const platform::Sprite& sprite, int w, int h, platform::Color tint);
    // Whether this frame may start another new picture (with a budget, until it is spent).
    bool timeForNewPicture();
    double secondsSince(Uint64 start) const;
    const Entry* text(const std::string& text, int pixelSize, int maxWidth, int maxHeight, platform::Color colour);
    void drawObject(platform::GameObject& object, const PoseSource* poses);
    SDL_Rect screenRect(platform::Vec2 centre, platform::Vec2 size) const;

    SDL_Renderer* sdl_;
    View view_;
    platform::Vec2 shake_;
    SDL_Rect canvasRect_{};  // the canvas in output pixels: everything but backdrops is clipped to it
    Fonts fonts_;
    std::unordered_map<ArtKey, Entry, ArtHash> art_;
    std::unordered_map<std::string, Entry> texts_;
    std::unordered_map<ArtKey, Unfinished, ArtHash> unfinished_;  // pictures coming in slices
    long long frame_ = 0;
    double newPictureBudget_ = 0, newPictureSpent_ = 0;
    bool rehearsing_ = false;
    bool ready_ = true;
    bool moving_ = false;  // something of the scene is drawn away from where it is
    bool warnedHuge_ = false;
    Uint32 opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
};

// Draws the scene once into a w x h picture with SDL's software renderer (no display, no
// window needed), then `over` on top (effects, ads) when given. Throws std::runtime_error
// when SDL cannot draw.
RgbImage renderScene(platform::Scene& scene, int w, int h, const std::function<void(Renderer&)>& over = {});

// The screenshot of a scene as a PNG file; false with `error` filled when it fails.
bool saveScreenshot(platform::Scene& scene, const std::string& path, int w, int h, std::string& error);

}  // namespace bowlful::app
