// What a player sees: scenes drawn headless into PNG pictures, the art itself, the simulated
// ads on screen, the feedback effects, and the window played with the mouse.

#include <utility>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/ads_overlay.h"
#include "app/art.h"
#include "app/effects.h"
#include "app/icon.h"
#include "app/png.h"
#include "app/render.h"
#include "app/text_fit.h"
#include "app/runner.h"
#include "app/window.h"
#include "board/Board.h"
#include "core/Solver.h"
#include "platform/focus.h"
#include "platform/ads.h"
#include "platform/harness.h"
#include "platform/languages.h"
#include "platform/motion.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "platform/words.h"
#include "scenes/BoardScene.h"
#include "scenes/Skins.h"
#include "shops/PricedBallShop.h"
#include "shops/ShopSupport.h"
#include "support/runner_fixture.h"

namespace {

using namespace bowlful;
using app::RgbImage;
using platform::GameObject;
using platform::Vec2;

namespace fs = std::filesystem;

// Pictures need no display; the window runs on SDL's offscreen driver and plays no sound.
const bool kHeadless = [] {
    // This initialiser runs before main, so the drivers are chosen before a test can start SDL.
    // The last argument of 1 replaces a value already set in the environment, such as a desktop's
    // real video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The window remembers its size under the config folder: this run's own, not the user's.
    const std::string config = (std::filesystem::temp_directory_path() / ("bowlful_render_test_config_" + std::to_string(getpid()))).string();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    return true;
}();

// A folder of this run's pictures and stores, removed when the tests end.
struct Scratch {
    // The process id in the name keeps two runs on one machine from writing into, or deleting,
    // each other's folder.
    fs::path dir = fs::temp_directory_path() / ("bowlful_render_test_" + std::to_string(getpid()));
    ~Scratch() {
        // With an error code the removal reports a failure instead of throwing. An exception
        // leaving this destructor while the program shuts down would end the run with a crash
        // after the tests had passed.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

fs::path scratch(const std::string& name) {
    // The folder object is made on the first call and destroyed at normal exit, which is when its
    // contents go. Creating the directory again on later calls does nothing, so each caller may
    // simply ask for a path.
    static Scratch folder;
    fs::create_directories(folder.dir);
    return folder.dir / name;
}

// Runs a runner script on the harness; the runner's error text, empty when every line ran.
std::string play(platform::Harness& h, const std::string& script) {
    const auto played = bowlful::testing::playScript(h, script, kEntryScene);
    return played.code == 0 ? "" : played.err + "(exit non-zero)";
}

// A read failure is recorded but does not stop the test, since a fatal assertion cannot be used in
// a function that returns a value. A caller that goes on to rely on the picture's size should
// assert it first.
RgbImage readBack(const fs::path& path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(app::readPng(path.string(), image, error)) << error;
    return image;
}

::testing::AssertionResult near(RgbImage::Pixel got, platform::Color want, int tolerance) {
    // Each channel is judged by itself, so a tolerance of 14 allows red, green and blue to be 14
    // off at the same time. The result converts to a bool, which is why tests also use it as a
    // plain condition or add it to a count.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel is (" << got.r << "," << got.g << "," << got.b << "), wanted ("
                                         << int{want.r} << "," << int{want.g} << "," << int{want.b} << ")";
}

// Where a canvas point (1080x1920, y up) lands in a w x h picture: scaled to fit, centred
// across, standing on the bottom edge.
// A canvas point in a w x h picture, the canvas (the phone column's unless a scene lays itself
// out in another) scaled to fit and standing on the bottom edge.
SDL_FPoint onScreen(int w, int h, Vec2 canvas, Vec2 size = {1080, 1920}) {
    // In a 1000x1000 picture the scale is 1000/1920, about 0.52, so the canvas is 562.5 pixels
    // wide and starts at column 218.75; canvas point (540, 960) lands at (500, 500). In 1080x2400
    // the scale is 1 and the canvas top lands at row 480, leaving the spare height above it.
    const float scale = std::min(w / size.x, h / size.y);
    return {(w - size.x * scale) / 2 + canvas.x * scale, h - canvas.y * scale};
}

Vec2 centreOf(const GameObject& o) { return {o.position().x, o.position().y}; }

RgbImage::Pixel pixelAt(const RgbImage& image, Vec2 canvas) {
    const SDL_FPoint p = onScreen(image.width, image.height, canvas);
    // The clamp matters at the edges: canvas height 0 maps to row h, one past the last row, and is
    // pulled back to h - 1. Points outside the canvas give the nearest border pixel instead of
    // reading beyond the image.
    return image.at(std::clamp(static_cast<int>(p.x), 0, image.width - 1), std::clamp(static_cast<int>(p.y), 0, image.height - 1));
}

TEST(RenderTest, DealtLevelTenShowsEveryBallInItsOwnColourAtAnySize) {
    struct Case {
        const char* size;
        int w, h;
    };
    // Portrait as designed, a smaller window, a square one that letterboxes the canvas, a wide
    // one, and a tall phone whose spare height stands above the canvas.
    for (const Case& c : {Case{"1080x1920", 1080, 1920}, Case{"540x960", 540, 960}, Case{"1000x1000", 1000, 1000},
                          Case{"1920x1080", 1920, 1080}, Case{"1080x2400", 1080, 2400}}) {
        SCOPED_TRACE(c.size);
        platform::Harness h;
        registerGameScenes(h.engine());
        const fs::path png = scratch(std::string("level10_") + c.size + ".png");
        // The screenshot is the script's last line, so the harness stays exactly as it was when
        // the picture was taken. The ball positions read from the scene below therefore match the
        // pixels; a frame run in between could move them apart.
        ASSERT_EQ(play(h, "load Level10\nframes 1\nsettle\nscreenshot " + png.string() + " " + c.size + "\n"), "");
        const RgbImage image = readBack(png);
        ASSERT_EQ(image.width, c.w);
        ASSERT_EQ(image.height, c.h);

        std::set<int> colours;
        // Every seventh pixel is enough to count colours. Each is packed into one integer, red at
        // the top, so the set compares whole colours; the bound of i + 2 keeps the last read
        // inside the buffer.
        for (size_t i = 0; i + 2 < image.rgb.size(); i += 3 * 7) colours.insert(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
        EXPECT_GT(colours.size(), 500u) << "a picture of a board, not a blank one";

        Board* board = activeBoard(h.scene());
        ASSERT_NE(board, nullptr);
        int balls = 0;
        for (const auto& list : board->ballLists())
            for (const GameObject* ball : list) {
                const platform::Sprite* sprite = ball->get<platform::Image>()->sprite;
                ASSERT_NE(sprite, nullptr);
                const platform::Vec3 at = ball->position();
                // The centre of a ball must show its sprite's plain fill. This holds because no
                // symbol is switched on here; with a symbol the centre could be the symbol's
                // colour instead.
                EXPECT_TRUE(near(pixelAt(image, {at.x, at.y}), sprite->fill, 14))
                    << "ball " << sprite->name << " at " << at.x << "," << at.y;
                ++balls;
            }
        // Four balls for each of Rmax. The exact count also keeps the loop above from passing on a
        // board with no balls in it.
        EXPECT_EQ(balls, 4 * board->Rmax);
        // Only pictures with room beside the canvas come in here: 1000x1000 has a margin of 218.75
        // pixels and 1920x1080 one of 656.25. In the portrait sizes the canvas fills the width and
        // the margin is 0.
        if (onScreen(c.w, c.h, {0, 0}).x >= 2) {
            // Beside the canvas the background goes on, drawn for the whole picture: no bars.
            const platform::Sprite* back = h.find("Canvas/Background")->get<platform::Image>()->sprite;
            const float scale = std::min(c.w / 1080.0f, c.h / 1920.0f);
            // The expected side colours come from drawing the backdrop at the size of the whole
            // picture with the canvas's own scale. Drawing it at canvas size would give different
            // colours at column 1 and tell nothing about the margins.
            const app::art::Pixmap wide = app::art::render(*back, c.w, c.h, {255, 255, 255, 255}, scale);
            for (int y : {2, c.h / 2, c.h - 3}) {
                const std::uint32_t px = wide.at(1, y);
                EXPECT_TRUE(near(image.at(1, y), {static_cast<std::uint8_t>(px >> 16), static_cast<std::uint8_t>(px >> 8),
                                                  static_cast<std::uint8_t>(px), 255}, 3))
                    << "the side of the picture at row " << y;
                EXPECT_FALSE(near(image.at(1, y), {14, 10, 28, 255}, 2)) << "a letterbox bar at row " << y;
            }
        }
        // Of the sizes tried, only 1080x2400 has spare height: its canvas top is at row 480. In
        // the wide picture the height limits the scale, so the canvas top is row 0 and the check
        // is skipped.
        if (onScreen(c.w, c.h, {0, 1920}).y >= 2) {
            // Above the canvas too: the backdrop, not a bar.
            for (int x : {1, c.w / 2, c.w - 2})
                EXPECT_FALSE(near(image.at(x, 1), {14, 10, 28, 255}, 2)) << "a letterbox bar at column " << x;
        }
    }
}

// How far a ball drawn in a picture is from a drawing of `sprite` at the ball's size: the sum
// of colour differences over the middle of the ball.
long differenceFrom(const RgbImage& image, const GameObject& ball, const platform::Sprite& sprite) {
    // The ball's canvas size is used directly as a pixel size, with no scaling. The picture must
    // therefore show one pixel for one canvas point; in a smaller picture the two drawings would
    // not line up.
    const int side = static_cast<int>(std::lround(ball.size.x));
    const app::art::Pixmap art = app::art::render(sprite, side, side, {255, 255, 255, 255}, 1);
    const SDL_FPoint c = onScreen(image.width, image.height, {ball.position().x, ball.position().y});
    const int x0 = static_cast<int>(std::lround(c.x - side / 2.0f)), y0 = static_cast<int>(std::lround(c.y - side / 2.0f));
    long sum = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = x + 0.5f - side / 2.0f, dy = y + 0.5f - side / 2.0f;
            // The limit is a circle of radius 0.346 times the side, as 0.346 squared is 0.12. For
            // a ball 100 wide that is about 35 pixels of its 50, so the rim, where the ball blends
            // with what lies behind it, is left out. The added halves measure from pixel centres.
            if (dx * dx + dy * dy > side * side * 0.12f) continue;  // the middle, where symbols are
            // The drawn art has a margin of pad pixels round it, so its own first pixel is at
            // (pad, pad). Its colours are packed with red at bit 16, green at 8 and blue at 0.
            const std::uint32_t a = art.at(art.pad + x, art.pad + y);
            const RgbImage::Pixel p = image.at(x0 + x, y0 + y);
            sum += std::abs(p.r - static_cast<int>((a >> 16) & 255)) + std::abs(p.g - static_cast<int>((a >> 8) & 255)) +
                   std::abs(p.b - static_cast<int>(a & 255));
        }
    return sum;
}

TEST(RenderTest, WithTheSymbolsSwitchOnEveryBallOfEverySheetShowsItsSymbol) {
    for (const std::string& sheet : ballSheetNames()) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(sheet + (on ? ", symbols on" : ", symbols off"));
            platform::Harness h;
            registerGameScenes(h.engine());
            const fs::path png = scratch("symbols_" + sheet + ".png");
            // The largest board, twelve colours; the switch is pressed as a player presses it.
            ASSERT_EQ(play(h, "set strBall text " + sheet + "\nset levelCurrent int 263\nset level int 263\nload Level14\n" +
                                  (on ? "click Canvas/TopBar/Symbols\n" : "") + "settle\nscreenshot " + png.string() + "\n"),
                      "");
            EXPECT_EQ(platform::PlayerPrefs::GetInt("IsSymbols", 0), on ? 1 : 0);
            // The expected number is taken from the ball's own tag, so it follows the deal: a tag
            // of 4 must be dumped as symbol 5. Symbol 0 is kept for no symbol, hence the added 1.
            EXPECT_EQ(play(h, on ? "expect ballSymbols.1.0 " + std::to_string(std::stoi(h.find("Canvas/Scrollview/Bowl1")->child(2)->tag) + 1) + "\n"
                                 : "expect ballSymbols.1.0 0\n"),
                      "")
                << "the dump says so too";
            EXPECT_EQ(h.find("Canvas/TopBar/Symbols/Off")->activeSelf(), !on) << "the off mark";
            const RgbImage image = readBack(png);
            Board* board = activeBoard(h.scene());
            int balls = 0;
            for (const auto& list : board->ballLists())
                for (const GameObject* ball : list) {
                    const platform::Sprite& worn = *ball->get<platform::Image>()->sprite;
                    EXPECT_EQ(worn.name.rfind(sheet + "_", 0), 0u) << worn.name;
                    // Both copies start from the sprite worn and differ in the variant alone, so
                    // the symbol is the one thing that separates their drawings. Working on copies
                    // leaves the shared sheet unchanged.
                    platform::Sprite plain = worn, marked = worn;
                    plain.variant = 0;
                    marked.variant = std::stoi(ball->tag) + 1;
                    // The symbol sheet wears its symbols either way: that is its look.
                    const bool symbolShown = on || worn.variant != 0;
                    const long toMarked = differenceFrom(image, *ball, marked), toPlain = differenceFrom(image, *ball, plain);
                    // The picture has to be at least three times nearer to the drawing it should
                    // show than to the other. If the plain drawing is off by 9000, the marked one
                    // must be off by less than 3000. Comparing the two avoids a fixed limit that
                    // would have to suit the colours of every sheet.
                    EXPECT_LT(symbolShown ? toMarked : toPlain, (symbolShown ? toPlain : toMarked) / 3)
                        << worn.name << " (colour " << ball->tag << ")";
                    ++balls;
                }
            // Twelve colours of four balls each. The count also fails the test if the lists were
            // empty and nothing was compared.
            EXPECT_EQ(balls, 48);
        }
    }
}

// The colour an image's own art shows at a point of its rectangle (fx, fy: -0.5 .. 0.5 of its
// size from the centre, y up), drawn at the size the picture shows it; nothing when the art is
// see-through there.
std::optional<platform::Color> artAt(const GameObject& o, float scale, float fx = 0, float fy = 0) {
    // An object without an image or a sprite gives nothing, and so does a point that is not fully
    // opaque. Whether the image is enabled is not looked at, which lets a test ask what a
    // switched-off image would have shown.
    const auto* img = o.get<platform::Image>();
    if (!img || !img->sprite) return std::nullopt;
    const int w = static_cast<int>(std::lround(o.size.x * scale)), h = static_cast<int>(std::lround(o.size.y * scale));
    const app::art::Pixmap p = app::art::render(*img->sprite, w, h, img->color, scale);
    // The pixmap's rows run down while fy runs up, so fy is subtracted. For art 100 pixels square,
    // fx and fy of -0.35 read column 15 and row 85, near the lower left corner.
    const std::uint32_t px = p.at(p.pad + static_cast<int>(w * (0.5f + fx)), p.pad + static_cast<int>(h * (0.5f - fy)));
    // A half-covered pixel would be mixed with whatever is behind it in the picture, so it could
    // not serve as an expected colour.
    if ((px >> 24) != 255) return std::nullopt;
    return platform::Color{static_cast<std::uint8_t>(px >> 16), static_cast<std::uint8_t>(px >> 8), static_cast<std::uint8_t>(px), 255};
}

GameObject* pathFrom(GameObject* o, std::initializer_list<std::string> parts) {
    // A part that begins with a digit is a child index and any other a child's name, so a child
    // whose name starts with a digit can be reached only by its index. A step that finds nothing
    // yields null, and null is passed on to the end, so callers need one check.
    for (const std::string& part : parts) {
        if (!o) return nullptr;
        const bool index = !part.empty() && std::isdigit(static_cast<unsigned char>(part[0]));
        o = index ? o->child(std::stoi(part)) : o->find(part);
    }
    return o;
}

TEST(RenderTest, LevelMenuAndShopPanelShowTheirPieces) {
    struct Case {
        const char* opener;
        const char* panel;
        // Pieces that must show on top, each by its path under the panel (numbers: child index).
        std::vector<std::vector<std::string>> pieces;
        std::vector<std::string> price;  // a label that must be drawn
        std::vector<std::vector<std::string>> disabled;  // images switched off: their art must not show
    };
    const std::vector<Case> cases = {
        {"Canvas/TopBar/Levels", "Canvas/PanelLevels",
         {{"Card", "Items", "0", "Marker"},  // the current level's marker
          {"Card", "Items", "1", "Lock"},    // a locked level
          {"Card", "Home", "Icon"},
          {"Card", "Close", "Icon"}},
         {"Card", "Items", "0", "Number"},
         {{"Card", "Items", "1"}}},  // a locked level shows no tile
        {"Canvas/TopBar/Shop", "Canvas/PanelShop",
         {{"Card", "Tab1", "Icon"},
          {"Card", "Coins", "Icon"},
          {"Card", "Panel1", "Shop", "List", "1", "Buy", "Coin"},
          {"Card", "Panel1", "ShopBall", "List", "0", "Check"},  // the selected skin
          {"Card", "Panel1", "ShopBall", "List", "1", "Lock", "Icon"}},
         {"Card", "Panel1", "Shop", "List", "1", "Buy", "Price"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        platform::Harness h;
        registerGameScenes(h.engine());
        // Dropping the first seven characters removes "Canvas/", so "Canvas/PanelShop" becomes
        // "PanelShop.png". Left in, the slash would point into a folder that does not exist.
        const fs::path png = scratch(std::string(c.panel).substr(7) + ".png");
        ASSERT_EQ(play(h, std::string("load Level10\nframes 1\nclick ") + c.opener + "\nframes 2\nscreenshot " + png.string() + "\n"), "");
        const RgbImage image = readBack(png);
        GameObject* panel = h.find(c.panel);
        ASSERT_TRUE(panel && panel->activeInHierarchy());
        for (const auto& path : c.pieces) {
            GameObject* piece = panel;
            for (const std::string& part : path) piece = pathFrom(piece, {part});
            ASSERT_TRUE(piece && piece->activeInHierarchy()) << path.back();
            // The expected colour is the piece's own art drawn alone. Finding it at the same place
            // in the picture proves the piece is on top there; a panel or card painted over it
            // would show its own colour.
            const auto want = artAt(*piece, 1.0f);
            ASSERT_TRUE(want) << path.back() << " has no solid centre to look at";
            const platform::Vec3 at = piece->position();
            EXPECT_TRUE(near(pixelAt(image, {at.x, at.y}), *want, 12)) << path.back();
        }
        for (const auto& path : c.disabled) {
            GameObject* piece = panel;
            for (const std::string& part : path) piece = pathFrom(piece, {part});
            ASSERT_TRUE(piece && piece->get<platform::Image>() && !piece->get<platform::Image>()->enabled);
            // The tile is looked at near its lower left corner instead of its centre, because the
            // lock checked above belongs to the same tile and is drawn over it. The picture is
            // read at the matching point, 0.35 of the size to the left and below.
            const auto art = artAt(*piece, 1.0f, -0.35f, -0.35f);
            ASSERT_TRUE(art);
            const platform::Vec3 at = piece->position();
            EXPECT_FALSE(near(pixelAt(image, {at.x - piece->size.x * 0.35f, at.y - piece->size.y * 0.35f}), *art, 12))
                << "a switched-off image is drawn";
        }
        GameObject* label = panel;
        for (const std::string& part : c.price) label = pathFrom(label, {part});
        ASSERT_TRUE(label && label->get<platform::Text>());
        // Its letters: pixels in the label's rectangle in the label's own colour.
        const platform::Color ink = label->get<platform::Text>()->color;
        const platform::Vec3 at = label->position();
        // Each pixel close to the ink adds one, as the comparison counts as 0 or 1. Soft letter
        // edges are mixed with the background and mostly fall outside the tolerance of 30, so the
        // limit of 60 counts solid strokes.
        int letters = 0;
        for (float y = at.y - label->size.y / 2; y < at.y + label->size.y / 2; ++y)
            for (float x = at.x - label->size.x / 2; x < at.x + label->size.x / 2; ++x) letters += near(pixelAt(image, {x, y}), ink, 30);
        EXPECT_GT(letters, 60) << "\"" << label->get<platform::Text>()->text << "\" is not drawn";
    }
}

TEST(RenderTest, ScreenshotCommandRefusesWhatItCannotDo) {
    struct Case {
        std::string line, says;
    };
    for (const Case& c : {Case{"screenshot", "usage"}, Case{"screenshot out.png 10x10", "16 to 8192"},
                          Case{"screenshot out.png wide", "WIDTHxHEIGHT"},
                          Case{"screenshot /nonexistent-folder/x/out.png", "cannot write"}}) {
        platform::Harness h;
        registerGameScenes(h.engine());
        const std::string err = play(h, "load Level5\n" + c.line + "\n");
        // A run without errors returns an empty string, in which no phrase can be found, so a
        // command that wrongly succeeds fails here as well as one with another message. A size of
        // 10x10 is refused for being under the lower limit of 16.
        EXPECT_NE(err.find(c.says), std::string::npos) << c.line << " -> " << err;
    }
}

// Pixels where two drawings of one size look different: one covered and the other not, or
// both covered in clearly different colours.
int differing(const app::art::Pixmap& a, const app::art::Pixmap& b) {
    int n = 0;
    // Both drawings must have the same size, since they are walked by one index.
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const std::uint32_t p = a.pixels[i], q = b.pixels[i];
        const bool pc = (p >> 24) > 160, qc = (q >> 24) > 160;
        int far = 0;
        for (int shift : {0, 8, 16}) far = std::max(far, std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255)));
        // A pixel adds at most one, whichever of the two reasons applies. The colour test takes
        // the largest single channel difference: (200, 60, 60) against (200, 60, 160) is 100 apart
        // and counts, while a small difference in shade on all three channels does not.
        n += pc != qc || (pc && far > 90);
    }
    return n;
}
int covered(const app::art::Pixmap& p) {
    return static_cast<int>(std::count_if(p.pixels.begin(), p.pixels.end(), [](std::uint32_t px) { return (px >> 24) > 160; }));
}

TEST(ArtTest, EveryPictogramAndBallSymbolIsDrawnAndUnlikeTheOthers) {
    // No harness loads scenes in this test, so the sprites have to be registered before they are
    // looked up by name.
    registerSkins();
    const int side = 64;
    std::vector<app::art::Pixmap> icons;
    for (int i = 1; i <= static_cast<int>(kLastIcon); ++i) {
        const platform::Sprite* s = platform::Resources::sprite(iconName(static_cast<Icon>(i)));
        ASSERT_NE(s, nullptr) << "icon " << i;
        icons.push_back(app::art::render(*s, side, side, {255, 255, 255, 255}, 1));
        // At 64 pixels a side the limit is 4096 / 25, or 163 solid pixels.
        EXPECT_GT(covered(icons.back()), side * side / 25) << "icon " << i << " is all but empty";
    }
    // Symbols are read apart by shape alone: draw each on the same colour.
    std::vector<app::art::Pixmap> symbols;
    const auto sheet = platform::Resources::loadAll("S");
    ASSERT_EQ(sheet.size(), 15u);
    for (int v = 1; v <= 14; ++v) {
        // The sprite is copied before its fill is changed, so the sheet other code draws from
        // keeps its colours. Entry 0 of the fifteen is left out of the comparison; entries 1 to 14
        // must carry their own index as variant.
        platform::Sprite s = *sheet[static_cast<size_t>(v)];
        EXPECT_EQ(s.variant, v);
        s.fill = {30, 136, 229, 255};
        symbols.push_back(app::art::render(s, side, side, {255, 255, 255, 255}, 1));
    }
    // Two look alike when they differ on less than a sixth of the symbol or icon.
    auto inner = [](const app::art::Pixmap& p, bool symbol) {
        // An icon's size is the area it covers. A ball is covered all over whatever its symbol, so
        // for symbols only light pixels count: the fill used above has a red of 30 and fails the
        // test of more than 200, which leaves the light strokes of the symbol.
        if (!symbol) return covered(p);
        return static_cast<int>(std::count_if(p.pixels.begin(), p.pixels.end(), [](std::uint32_t px) { return (px & 255) > 200 && ((px >> 16) & 255) > 200; }));
    };
    for (const auto* group : {&icons, &symbols})
        for (size_t a = 0; a < group->size(); ++a)
            for (size_t b = a + 1; b < group->size(); ++b) {
                const bool symbol = group == &symbols;
                // The smaller of the two shapes sets the limit. With symbols of 300 and 480 light
                // pixels, more than 50 pixels must differ. Measuring against the larger one would
                // demand more of a thin shape than it has to give.
                EXPECT_GT(differing((*group)[a], (*group)[b]), std::min(inner((*group)[a], symbol), inner((*group)[b], symbol)) / 6)
                    << (symbol ? "symbols " + app::art::symbolNames()[a] + " and " + app::art::symbolNames()[b]
                               : "icons " + std::to_string(a + 1) + " and " + std::to_string(b + 1))
                    << " look alike";
            }
}

// A backdrop, made a slice at a time, covers every pixel of a size no slice divides evenly,
// and comes out the same slices or whole.
TEST(ArtTest, EveryBackdropCoversEveryPixelWhetherDrawnWholeOrInSlices) {
    registerSkins();
    for (const std::string& name : backgroundNames()) {
        SCOPED_TRACE(name);
        const platform::Sprite* s = platform::Resources::sprite(name);
        ASSERT_NE(s, nullptr);
        const app::art::Pixmap whole = app::art::render(*s, 203, 361, {255, 255, 255, 255}, 0.2f);
        EXPECT_TRUE(whole.opaque);
        EXPECT_EQ(std::count_if(whole.pixels.begin(), whole.pixels.end(), [](std::uint32_t p) { return p >> 24 != 255; }), 0);
        app::art::Painting painting(*s, 203, 361, {255, 255, 255, 255}, 0.2f);
        int slices = 1;
        while (!painting.paint([] { return false; })) ++slices;
        EXPECT_GT(slices, 10);
        EXPECT_EQ(painting.take().pixels, whole.pixels);
    }
}

TEST(ArtTest, TheGamesIconShowsBowlsWithColouredBallsDownTo16Pixels) {
    for (int side : {16, 48, 256}) {
        SCOPED_TRACE(side);
        const app::art::Pixmap icon = app::gameIcon(side);
        ASSERT_EQ(icon.width, side);
        // Whole pixels of the ball colours and of the bowls' glass, not a single dot: at 16 px
        // each ball is a few pixels of its own colour.
        auto count = [&](int r, int g, int b) {
            int n = 0;
            for (std::uint32_t p : icon.pixels)
                n += (p >> 24) == 255 && std::abs(int(p >> 16 & 255) - r) + std::abs(int(p >> 8 & 255) - g) + std::abs(int(p & 255) - b) < 60;
            return n;
        };
        // The demand grows with the area: 2 pixels at 16, 18 at 48 and 512 at 256. The glass below
        // must cover four times as much, 8 pixels at the smallest size.
        const int ballPixels = side * side / 256 * 2;  // at least two whole pixels at 16 px
        EXPECT_GE(count(229, 57, 53), ballPixels) << "red balls";
        EXPECT_GE(count(41, 121, 255), ballPixels) << "blue balls";
        EXPECT_GE(count(255, 193, 7), ballPixels) << "yellow balls";
        EXPECT_GE(count(236, 240, 255), side * side / 256 * 8) << "the bowls' glass";
        // Two bowls at least: a column of tile between two columns of glass, across the middle.
        const int y = side * 6 / 10;
        int walls = 0;
        bool inGlass = false;
        for (int x = 0; x < side; ++x) {
            const std::uint32_t p = icon.at(x, y);
            const bool glass = (p >> 16 & 255) > 150 && (p >> 8 & 255) > 150 && (p & 255) > 150;
            // Only the step from no glass into glass adds to the count, so a wall several pixels
            // thick is counted once. Two bowls have a left and a right wall each, which makes the
            // 4 expected below.
            walls += glass && !inGlass;
            inGlass = glass;
        }
        EXPECT_GE(walls, 4) << "bowl walls across the middle row";
    }
}

// A phone cuts its own shape (a circle, a squircle) out of the maskable icon: it must be opaque
// to every edge, and all of the bowls and balls must lie within the middle 80% circle.
TEST(ArtTest, TheMaskableIconIsFullBleedWithItsBowlsInsideTheSafeCircle) {
    constexpr int side = 192;
    const app::art::Pixmap icon = app::gameIcon(side, app::IconShape::Maskable);
    ASSERT_EQ(icon.width, side);
    int drawn = 0, outside = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t p = icon.at(x, y);
            ASSERT_EQ(p >> 24, 255u) << "a see-through pixel at " << x << "," << y;
            // The night sky is dark; glass and balls are bright in some channel.
            if (std::max({p >> 16 & 255, p >> 8 & 255, p & 255}) < 160) continue;
            ++drawn;
            outside += std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) > 0.4 * side;
        }
    EXPECT_GT(drawn, side * side / 10) << "the bowls and balls are drawn";
    EXPECT_EQ(outside, 0) << "pixels of the bowls outside the safe circle";
}

// --- small faults on screen, each seen in a picture ------------------------------------------

// A scene played up to a point, drawn at the canvas's own size (one picture pixel a canvas pixel).
struct OnScreen : ::testing::Test {
    platform::Harness h;
    void SetUp() override { registerGameScenes(h.engine()); }
    // The fatal assertion leaves this helper alone, not the test that called it. After a script
    // that failed, the test still runs its next lines on whatever state was reached.
    void run(const std::string& script) { ASSERT_EQ(play(h, script), ""); }
    // The scene is drawn afresh on each call and no frame is run, so two pictures taken one after
    // the other differ just by what the test changed between them. The callback draws on top of
    // the finished scene.
    RgbImage picture(const std::function<void(app::Renderer&)>& over = {}) { return app::renderScene(h.scene(), 1080, 1920, over); }
    GameObject& at(const std::string& path) {
        GameObject* o = h.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    Board& board() { return *activeBoard(h.scene()); }
};

// Pixels of a canvas rectangle that differ between two pictures.
int changedIn(const RgbImage& a, const RgbImage& b, Vec2 centre, Vec2 size) {
    // The rectangle is walked in steps of one canvas point, so the result is a number of pixels
    // only for a 1080x1920 picture. In a smaller one the same pixel would be counted several
    // times. A summed difference of 30 or less is taken as equal.
    int n = 0;
    for (float y = centre.y - size.y / 2; y < centre.y + size.y / 2; ++y)
        for (float x = centre.x - size.x / 2; x < centre.x + size.x / 2; ++x) {
            const auto p = pixelAt(a, {x, y}), q = pixelAt(b, {x, y});
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
        }
    return n;
}

// The canvas columns (left, right) where `with` differs from `without` inside a rectangle.
std::pair<float, float> changedColumns(const RgbImage& with, const RgbImage& without, Vec2 centre, Vec2 size) {
    // The two limits start on the wrong sides of each other, so a rectangle with no change returns
    // left greater than right. With centre 540 and width 200 that is 740 and 340, which callers
    // detect by asserting left < right.
    float left = centre.x + size.x, right = centre.x - size.x;
    for (float y = centre.y - size.y / 2; y < centre.y + size.y / 2; ++y)
        for (float x = centre.x - size.x / 2; x < centre.x + size.x / 2; ++x) {
            const auto p = pixelAt(with, {x, y}), q = pixelAt(without, {x, y});
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 30) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    return {left, right};
}

// The settings read down two straight edges: the labels' first letters in one column, the
// states' in another, whatever the words' lengths.
TEST_F(OnScreen, TheSettingsLabelsAndStatesStartInTwoColumns) {
    run("load Level1\nclick Canvas/TopBar/Settings\nframes 5\n");
    const RgbImage with = picture();
    std::vector<GameObject*> labels, states;
    for (const auto& row : at("Canvas/PanelSettings/Card").children()) {
        if (!row->get<platform::Button>()) continue;
        for (const char* name : {"Label", "State"})
            if (GameObject* t = row->find(name); t && !t->get<platform::Text>()->text.empty())
                (name == std::string("Label") ? labels : states).push_back(t);
    }
    ASSERT_GE(labels.size(), 6u);
    ASSERT_GE(states.size(), 4u);
    std::vector<std::string> saved;
    for (GameObject* t : labels) saved.push_back(std::exchange(t->get<platform::Text>()->text, ""));
    for (GameObject* t : states) saved.push_back(std::exchange(t->get<platform::Text>()->text, ""));
    const RgbImage without = picture();
    for (const auto* column : {&labels, &states}) {
        const float first = changedColumns(with, without, centreOf(*column->front()), column->front()->size).first;
        for (const GameObject* t : *column) {
            const float left = changedColumns(with, without, centreOf(*t), t->size).first;
            EXPECT_NEAR(left, first, 3) << t->parent()->name() << "/" << t->name();
        }
    }
}

// WCAG's relative luminance of a pixel and the contrast ratio of two (1 to 21).
double luminance(RgbImage::Pixel p) {
    auto linear = [](int c) {
        const double v = c / 255.0;
        // The stored channel values are not proportional to light, so each is made linear before
        // weighting; without this, middle greys would count as far too bright.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
}
double contrast(RgbImage::Pixel a, RgbImage::Pixel b) {
    const double la = luminance(a), lb = luminance(b);
    // The brighter of the two goes on top, so the order of the arguments does not matter and the
    // ratio is at least 1. White against black gives 1.05 / 0.05, which is 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// With a budget for new pictures (the page), the first board's pictures come in over many
// frames; the frames still waiting put nothing on the output, and the one that shows is the
// picture drawn all at once.
TEST_F(OnScreen, BudgetedPicturesComeInOverFramesAndShowTheSamePicture) {
    run("set level int 1\nset levelCurrent int 1\nload Level1\nsettle\n");
    constexpr int w = 721, ht = 1440;  // a phone's screen: the backdrop is far more than a frame's budget
    const RgbImage whole = app::renderScene(h.scene(), w, ht);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, ht, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    constexpr Uint32 kUntouched = 0x00FF00FF;
    SDL_FillRect(surface, nullptr, kUntouched);
    auto pixel = [&](int x, int y) { return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF; };
    int waited = 0;
    {
        app::Renderer renderer(sdl);
        renderer.setView(app::View::fit(w, ht, &h.scene()));
        renderer.budgetNewPictures(1e-9);  // one slice or one small picture a frame
        for (;; ++waited) {
            ASSERT_LT(waited, 5000) << "the pictures never came in";
            renderer.rehearse(true);
            renderer.drawScene(h.scene());
            renderer.rehearse(false);
            if (renderer.ready()) break;
        }
        for (auto [x, y] : {std::pair{0, 0}, {w / 2, ht / 2}, {w - 1, ht - 1}}) EXPECT_EQ(pixel(x, y), kUntouched) << x << "," << y;
        renderer.drawScene(h.scene());
        SDL_RenderPresent(sdl);
    }
    EXPECT_GT(waited, 40) << "the backdrop alone comes in slices";
    int differing = 0;
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 p = pixel(x, y);
            const std::uint8_t* q = &whole.rgb[(static_cast<size_t>(y) * w + x) * 3];
            differing += (p >> 16 & 255) != q[0] || (p >> 8 & 255) != q[1] || (p & 255) != q[2];
        }
    EXPECT_EQ(differing, 0) << "pixels unlike the picture drawn at once";
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// A ball carried over another bowl is drawn whole under the finger, over that bowl's glass,
// looking as it did at rest in its own bowl.
TEST_F(OnScreen, ACarriedBallIsDrawnWholeOverTheBowlItIsCarriedTo) {
    run("set level int 1\nset levelCurrent int 1\nload Level1\nsettle\n");
    // The last ball in bowl 1's list is the one a press on that bowl lifts. Its place is copied
    // before the drag, since the object itself moves along with the pointer.
    const GameObject& ball = *board().ballLists()[1].back();
    const Vec2 rest = centreOf(ball);
    const RgbImage before = picture();
    // Over the left wall of bowl 3, the empty one.
    const Vec2 bowl = centreOf(at("Canvas/Scrollview/Bowl3"));
    // A finger on the wall puts half the ball inside the bowl and half outside, so a ball drawn
    // behind the glass, or cut off at the bowl's edge, would show up as differing pixels.
    const Vec2 finger{bowl.x - at("Canvas/Scrollview/Bowl3").size.x / 2, bowl.y};
    const Vec2 from = centreOf(at("Canvas/Scrollview/Bowl1"));
    auto words = [](Vec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    // The pointer is left pressed, so the picture that follows is taken in the middle of the drag.
    // The three frames give the ball time to follow.
    run("pointer down " + words(from) + "\npointer move " + words(finger) + "\nframes 3\n");
    const RgbImage carried = picture();
    int unlike = 0, seen = 0;
    // Keeping to 0.8 of the radius leaves out the rim, whose soft edge is mixed with a different
    // background in the two places and would differ even for a ball drawn correctly.
    const float r = kBallRadius * 0.8f;
    for (float dy = -r; dy <= r; ++dy)
        for (float dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy > r * r) continue;
            const auto p = pixelAt(carried, {finger.x + dx, finger.y + dy}), q = pixelAt(before, {rest.x + dx, rest.y + dy});
            unlike += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
            ++seen;
        }
    EXPECT_LT(unlike, seen / 50) << unlike << " of " << seen << " pixels unlike the ball at rest";
    // Without this the test above could pass on its own terms while nothing moved. More than half
    // as many pixels as the ball's disc has must have changed at the finger since the picture
    // taken before the drag.
    EXPECT_GT(changedIn(carried, before, finger, {2 * r, 2 * r}), seen / 2) << "the ball is there, not the bowl";
    run("pointer up " + words(finger) + "\nsettle\n");
}

TEST_F(OnScreen, TheNoVideoNoticeLeavesTheBottomButtonsInView) {
    run("load Level10\nsettle\n");
    app::Effects fx;
    // The event is handed to the effects directly, so no ad has to fail first. No listener
    // connects these effects to the harness, and nothing else is in them.
    fx.onHook({platform::HookKind::Notice, "No video right now. Try again later.", {}}, h.scene());
    // Both pictures show the same unmoved scene, and only the first has the effects drawn over it.
    // A button counts as covered if a single pixel of its rectangle changes.
    const RgbImage with = picture([&](app::Renderer& r) { fx.draw(r); }), without = picture();
    int noticed = 0;
    for (const char* button : {"Undo", "AddBowl", "AddCoins", "Restart"}) {
        GameObject& b = at(std::string("Canvas/BottomBar/") + button);
        EXPECT_EQ(changedIn(with, without, centreOf(b), b.size), 0) << button << " is covered";
    }
    // The buttons above would also be unchanged if the notice were not drawn at all, so its own
    // rectangle has to show more than 1000 changed pixels.
    noticed = changedIn(with, without, app::Effects::kNoticeCentre, app::Effects::kNoticeSize);
    EXPECT_GT(noticed, 1000) << "the notice shows";
}

TEST_F(OnScreen, TheUndoAdBadgeLeavesTheCaptionWhole) {
    run("load Level10\nsettle\n");
    // A move and its undo, as often as the budget allows; the badge then asks for an ad.
    const SolveResult solution = solve(board().position());
    ASSERT_FALSE(solution.moves.empty());
    const auto move = solution.moves.begin();
    // The undo puts the board back where it was, so the first move of the solution is legal again
    // in each round and no new solution is needed. The limit of ten rounds ends the loop even if
    // the budget never reaches zero.
    for (int tries = 0; tries < 10 && board().snapshot().undoBudget > 0; ++tries)
        run("tap Bowl" + std::to_string(move->from) + "\ntap Bowl" + std::to_string(move->to) +
            "\nsettle\nclick Canvas/BottomBar/Undo\nsettle\n");
    GameObject& badge = at("Canvas/BottomBar/Undo/Ad");
    ASSERT_TRUE(badge.activeSelf());
    const RgbImage shown = picture();
    // Hiding the badge alone makes every changed pixel one that the badge had painted. None may
    // lie in the caption's rectangle, while its own rectangle must show more than 500.
    badge.SetActive(false);
    const RgbImage hidden = picture();
    GameObject& caption = at("Canvas/BottomBar/Undo/Caption");
    EXPECT_EQ(changedIn(shown, hidden, centreOf(caption), caption.size), 0) << "the badge covers UNDO";
    EXPECT_GT(changedIn(shown, hidden, centreOf(badge), badge.size), 500) << "the badge shows";
}

TEST_F(OnScreen, CardsHideTheBoardBehindThem) {
    struct Case {
        std::string script, card;
    };
    const std::vector<Case> cases = {
        {"set levelCurrent int 117\nset level int 117\nload Level10\nplay-solution\nwait 3\n", "Canvas/PanelLevelCompleted/Card"},
        {"load Level10\nclick Canvas/TopBar/Shop\nframes 2\n", "Canvas/PanelShop/Card/Paper"},
        {"load Level10\nclick Canvas/TopBar/Levels\nframes 2\n", "Canvas/PanelLevels/Card"},
        {"set Coins int 300\nload Level10\nclick Canvas/TopBar/Shop\nframes 2\nclick Canvas/PanelShop/Card/Panel1/ShopBall/Draw\nframes 2\n",
         "Canvas/PanelShop/Card/Panel1/ShopBall/DrawPanel/Card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        run(c.script);
        GameObject& card = at(c.card);
        ASSERT_TRUE(card.activeInHierarchy());
        const RgbImage image = picture();
        // Where a bowl or a ball lies under the card, the card's own paint shows, nothing of the bowl.
        int looked = 0;
        for (int k = 1; k < board().nBow; ++k) {
            const Vec2 bowl = centreOf(*board().ui.Scrollview->find("Bowl" + std::to_string(k)));
            const Vec2 rel{(bowl.x - card.position().x) / card.size.x, (bowl.y - 100 - card.position().y) / card.size.y};
            if (std::fabs(rel.x) > 0.4f || std::fabs(rel.y) > 0.4f) continue;
            const auto paint = artAt(card, 1.0f, rel.x, rel.y);
            ASSERT_TRUE(paint) << "the card is see-through";
            const auto seen = pixelAt(image, {bowl.x, bowl.y - 100});
            // Bare card there, or something drawn on it: never the card's colour mixed with a ball's.
            if (near(seen, *paint, 4)) ++looked;
        }
        EXPECT_GT(looked, 0) << "no bare card over a bowl to look at";
    }
}

// The keys' focus ring: an amber band round what has the focus, a few pixels clear of it, on
// every side; only while the player is on the keys.
TEST_F(OnScreen, TheFocusRingGoesRoundTheFocusedObjectForAPlayerOnTheKeys) {
    const platform::Color amber{255, 196, 0, 255};
    for (const char* path : {"Canvas/Scrollview/Bowl2", "Canvas/BottomBar/Hint", "Canvas/TopBar/Shop"}) {
        SCOPED_TRACE(path);
        run("load Level1\nsettle\n");
        GameObject& o = at(path);
        // The focus is set directly and no key is pressed, so the object stays selected for both
        // pictures and the kind of input last used is all that differs between them.
        h.scene().setSelected(&o);
        // An object 200 wide gets a half width of 115: half of its size and 15 points more. The
        // four points are the middles of the band's sides, where rounded corners cannot matter.
        const Vec2 c = centreOf(o), half{o.size.x / 2 + 15, o.size.y / 2 + 15};  // the band's middle
        const Vec2 sides[] = {{c.x, c.y + half.y}, {c.x, c.y - half.y}, {c.x - half.x, c.y}, {c.x + half.x, c.y}};
        // The kind of input is a global setting and not part of the scene, so it has to be set
        // before each picture. Each round of the loop ends with it on the pointer.
        platform::setLastInput(platform::InputKind::Keys);
        const RgbImage keys = picture();
        for (Vec2 side : sides) EXPECT_TRUE(near(pixelAt(keys, side), amber, 10)) << side.x << " " << side.y;
        platform::setLastInput(platform::InputKind::Pointer);
        const RgbImage pointer = picture();
        for (Vec2 side : sides) EXPECT_FALSE(near(pixelAt(pointer, side), amber, 10)) << side.x << " " << side.y;
    }
}

TEST_F(OnScreen, ARestingCoinBonusKeepsItsLabelAndLooksResting) {
    run("load Level10\nsettle\n");
    GameObject& bonus = at("Canvas/BottomBar/AddCoins");
    // One fixed point of the button's face, 60 to the left of and 20 below its centre. The art is
    // sampled further down at the same offset, divided by the button's size to make it a fraction.
    const auto face = [&](const RgbImage& image) { return pixelAt(image, {centreOf(bonus).x - 60, centreOf(bonus).y - 20}); };
    const RgbImage ready = picture();
    // The order of the lines matters: the ad has to be loaded and a frame run before the click can
    // show it, and the reward has to be reported before the ad closes, or it counts as given up
    // early.
    run("ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddCoins\nad rewarded earned\nad rewarded closed\nframes 1\n");  // watched to the end
    const RgbImage resting = picture();
    EXPECT_TRUE(bonus.find("Amount")->activeInHierarchy());
    EXPECT_EQ(bonus.find("Amount")->get<platform::Text>()->text, "+200");
    EXPECT_FALSE(bonus.find("Ad")->activeInHierarchy()) << "no ad to watch while it rests";
    const auto bright = artAt(bonus, 1.0f, -60 / bonus.size.x, -20 / bonus.size.y);
    ASSERT_TRUE(bright);
    EXPECT_TRUE(near(face(ready), *bright, 6));
    // Dimming multiplies each channel by the tint over 255, so a channel of 200 under a tint of
    // 128 would come out at 100. The tolerance is wider here than for the bright face.
    EXPECT_TRUE(near(face(resting), {static_cast<std::uint8_t>(bright->r * kDimmedButton.r / 255),
                                     static_cast<std::uint8_t>(bright->g * kDimmedButton.g / 255),
                                     static_cast<std::uint8_t>(bright->b * kDimmedButton.b / 255), 255}, 25))
        << "dimmed while it rests";
    EXPECT_GT(changedIn(ready, resting, centreOf(*bonus.find("Amount")), {100, 30}), 50) << "its label dims too";
    // The wait runs on the game's clock, so it costs no real time. The button's rest has to be
    // over by 10.1 seconds.
    run("wait 10.1\n");
    EXPECT_TRUE(near(face(picture()), *bright, 6)) << "bright again once the rest is over";
}

TEST_F(OnScreen, TheUsedExtraBowlButtonDimsAndIgnoresPresses) {
    run("load Level10\nsettle\n");
    GameObject& add = at("Canvas/BottomBar/AddBowl");
    const RgbImage before = picture();
    run("ad rewarded loaded\nframes 1\nclick Canvas/BottomBar/AddBowl\nad rewarded earned\nad rewarded closed\nframes 1\n");  // watched to the end
    EXPECT_FALSE(add.get<platform::Button>()->interactable);
    // A press on a button that is not interactable is refused and answers false, so a second bowl
    // cannot be asked for. The next line checks that the player can see this too.
    EXPECT_FALSE(h.press(add));
    EXPECT_GT(changedIn(before, picture(), centreOf(add), add.size), 2000) << "the button looks used";
}

TEST_F(OnScreen, TheBallSheetStandsAboveTheBanner) {
    run("load Level10\nclick Canvas/TopBar/Balls\nframes 2\n");
    GameObject& card = at("Canvas/PanelBalls/Card");
    // Canvas heights run upwards from the bottom edge, so the lower edge of the card is its centre
    // less half its height. It must be no lower than the top of the banner strip; the layout is
    // checked by numbers, and no picture is needed.
    EXPECT_GE(card.position().y - card.size.y / 2, app::AdsOverlay::kBannerHeight);
    for (const auto& item : at("Canvas/PanelBalls/Card/List").children())
        EXPECT_GE(item->position().y - item->size.y / 2, app::AdsOverlay::kBannerHeight) << item->name();
}

TEST_F(OnScreen, ADrawsNewCardShowsThePrizeWhole) {
    // Every prize at the size the card shows it: its edges stay clear, nothing is cut off.
    for (const char* shop : {"ShopBall", "ShopBowl"}) {
        SCOPED_TRACE(shop);
        // The text is compared through a string, since comparing the two character pointers would
        // test their addresses and not their letters.
        const bool balls = shop == std::string("ShopBall");
        run(std::string("load Level10\nclick Canvas/TopBar/Shop\nframes 1\nclick Canvas/PanelShop/Card/") + (balls ? "Tab1" : "Tab2") + "\nframes 2\n");
        GameObject* panel = pathFrom(h.find("Canvas/PanelShop/Card"), {balls ? "Panel1" : "Panel2", shop});
        ASSERT_NE(panel, nullptr);
        GameObject& preview = *pathFrom(panel, {"DrawPanel", "Card", "Preview"});
        GameObject& list = *panel->find("List");
        ASSERT_GT(list.childCount(), 2);
        for (int i = 0; i < list.childCount(); ++i) {
            // The prize's picture is the second child of each list item. It is drawn below at the
            // size of the draw's preview, not at the size of the list.
            const platform::Sprite* prize = list.child(i)->child(1)->get<platform::Image>()->sprite;
            ASSERT_NE(prize, nullptr);
            const int w = static_cast<int>(preview.size.x), hgt = static_cast<int>(preview.size.y);
            const app::art::Pixmap p = app::art::render(*prize, w, hgt, {255, 255, 255, 255}, 1);
            // A bowl's rim reaches its rectangle's top and sides by design; its bottom must not.
            int cut = 0;
            // Only the outermost columns are examined: art that is cut off still has paint in
            // them. An alpha of up to 8 of 255 is too faint to see and is let through. Bowls skip
            // this loop and are judged by their bottom row alone.
            if (balls)
                for (int y = 0; y < p.height; ++y) cut += (p.at(0, y) >> 24) > 8 || (p.at(p.width - 1, y) >> 24) > 8;
            for (int x = 0; x < p.width; ++x) cut += (p.at(x, p.height - 1) >> 24) > 8 || (balls && (p.at(x, 0) >> 24) > 8);
            EXPECT_EQ(cut, 0) << prize->name << " touches the edge of its picture";
        }
    }
}

TEST_F(OnScreen, CoinsTellWhatThePlayerCanAffordAndWhatIsWorn) {
    run("set Coins int 600\nset itemIsPurchased1 int 1\nload Level10\nclick Canvas/TopBar/Shop\nframes 2\n");
    GameObject& list = at("Canvas/PanelShop/Card/Panel1/Shop/List");
    // The item's fourth child is the button for using it and its third the one for buying it; the
    // label is the first child of each. A change in the order of an item's children would break
    // both helpers.
    auto caption = [&](int item) { return list.child(item)->child(3)->child(0)->get<platform::Text>()->text; };
    auto price = [&](int item) { return list.child(item)->child(2)->child(0)->get<platform::Text>()->color; };
    EXPECT_EQ(caption(0), "IN USE");
    EXPECT_EQ(caption(1), "USE");
    EXPECT_EQ(price(2), kTooDearColour) << "800 with 600 coins";
    run("click Canvas/PanelShop/Card/Panel1/Shop/List/BallItem1/Select\nclick Canvas/TopBar/Shop\nframes 1\n");
    EXPECT_EQ(caption(0), "USE");
    EXPECT_EQ(caption(1), "IN USE");
    // Prices follow the balance by the next frame, the draws' too.
    struct Case {
        int coins;
        platform::Color item2, item3, ballDraw, themeDraw;
    };
    // A balance that equals the price is enough: at 800 coins the item priced 800 turns payable.
    // With 299 all four are too dear, with 1200 none is, and 600 pays for the ball draw alone.
    for (const Case& c : {Case{600, kTooDearColour, kTooDearColour, kPriceColour, kTooDearColour},
                          Case{800, kPriceColour, kTooDearColour, kPriceColour, kTooDearColour},
                          Case{299, kTooDearColour, kTooDearColour, kTooDearColour, kTooDearColour},
                          Case{1200, kPriceColour, kPriceColour, kPriceColour, kPriceColour}}) {
        SCOPED_TRACE(c.coins);
        // The labels are recoloured by a frame and not by the change of the balance itself, so one
        // frame has to run before they are read.
        run("set Coins int " + std::to_string(c.coins) + "\nframes 1\n");
        EXPECT_EQ(price(2), c.item2);
        EXPECT_EQ(price(3), c.item3);
        EXPECT_EQ(at("Canvas/PanelShop/Card/Panel1/ShopBall/Draw/Price").get<platform::Text>()->color, c.ballDraw);
        run("click Canvas/PanelShop/Card/Tab3\nframes 1\n");
        EXPECT_EQ(at("Canvas/PanelShop/Card/Panel3/ShopBack/Draw/Price").get<platform::Text>()->color, c.themeDraw);
        run("click Canvas/PanelShop/Card/Tab1\n");
    }
    // A press it cannot pay still answers: the "NoCoins" animation, from a draw as from a price.
    platform::Hooks::clearRecorded();
    run("set Coins int 100\nframes 1\nclick Canvas/PanelShop/Card/Panel1/ShopBall/Draw\nclick Canvas/PanelShop/Card/Panel1/Shop/List/BallItem3/Buy\n");
    int noCoins = 0;
    for (const auto& e : platform::Hooks::recorded()) noCoins += e.kind == platform::HookKind::AnimTrigger && e.detail == "NoCoins";
    // Exactly one animation for each refused press: a missing one leaves the player without an
    // answer, and a repeated one would also be caught.
    EXPECT_EQ(noCoins, 2);
}

TEST_F(OnScreen, EveryDrawButtonReadsItsWordAndPriceApart) {
    // The widest price is the themes' 1000: "DRAW1000" ran together once.
    for (const char* tab : {"Panel1/ShopBall", "Panel2/ShopBowl", "Panel3/ShopBack"}) {
        SCOPED_TRACE(tab);
        // The sixth character of the path is the panel's number, so "Panel2/ShopBowl" leads to the
        // button "Tab2".
        const std::string tabButton = std::string("Tab") + tab[5];
        run("set Coins int 5000\nload Level10\nclick Canvas/TopBar/Shop\nframes 1\nclick Canvas/PanelShop/Card/" + tabButton + "\nframes 2\n");
        GameObject& draw = at(std::string("Canvas/PanelShop/Card/") + tab + "/Draw");
        GameObject& word = *draw.find("Caption");
        GameObject& price = *draw.find("Price");
        EXPECT_EQ(word.get<platform::Text>()->text, "DRAW");
        // The word and the price are hidden one at a time, and each picture is compared with the
        // one showing both. The word is switched on again before the price goes off; otherwise the
        // second comparison would find both of them missing.
        const RgbImage both = picture();
        word.SetActive(false);
        const RgbImage noWord = picture();
        word.SetActive(true);
        price.SetActive(false);
        const RgbImage noPrice = picture();
        price.SetActive(true);
        const auto [wordLeft, wordRight] = changedColumns(both, noWord, centreOf(draw), draw.size);
        const auto [priceLeft, priceRight] = changedColumns(both, noPrice, centreOf(draw), draw.size);
        ASSERT_LT(wordLeft, wordRight) << "the word is drawn";
        ASSERT_LT(priceLeft, priceRight) << "the price is drawn";
        // At least a space of the caption's font (about a third of its size) between them.
        EXPECT_GE(priceLeft - wordRight, word.get<platform::Text>()->fontSize / 3)
            << "\"" << word.get<platform::Text>()->text << "\" ends at " << wordRight << ", \""
            << price.get<platform::Text>()->text << "\" starts at " << priceLeft;
        EXPECT_LE(priceRight, centreOf(draw).x + draw.size.x / 2) << "the price stays on its button";
    }
}

TEST_F(OnScreen, TheWornSkinsInUseReadsClearlyAndCannotBePressed) {
    run("set itemIsPurchased1 int 1\nload Level10\nclick Canvas/TopBar/Shop\nframes 2\n");
    GameObject& select = at("Canvas/PanelShop/Card/Panel1/Shop/List/BallItem0/Select");
    GameObject& caption = *select.child(0);
    ASSERT_EQ(caption.get<platform::Text>()->text, "IN USE");
    EXPECT_FALSE(h.press(select)) << "the skin worn is not selected again";
    EXPECT_FALSE(select.get<platform::Button>()->interactable);
    // The letters' cores against the lightest of the face behind them (its gloss included).
    const RgbImage shown = picture();
    caption.SetActive(false);
    const RgbImage bare = picture();
    caption.SetActive(true);
    // Both start at black, so the first brighter pixel replaces them. The lightest pixel of the
    // picture with the word stands for its letters and the lightest of the bare one for the face.
    RgbImage::Pixel letters{0, 0, 0}, behind{0, 0, 0};
    const Vec2 c = centreOf(caption), box = caption.size;
    for (float y = c.y - box.y / 2; y < c.y + box.y / 2; ++y)
        for (float x = c.x - box.x / 2; x < c.x + box.x / 2; ++x) {
            // This works for letters lighter than their button. If the face were the lighter of
            // the two, both searches would end on the face, the ratio would fall to about 1, and
            // the check below would fail.
            if (luminance(pixelAt(shown, {x, y})) > luminance(letters)) letters = pixelAt(shown, {x, y});
            if (luminance(pixelAt(bare, {x, y})) > luminance(behind)) behind = pixelAt(bare, {x, y});
        }
    const double ratio = contrast(letters, behind);
    std::cout << "\"IN USE\" contrast " << ratio << ":1 (letters " << letters.r << "," << letters.g << "," << letters.b
              << " on " << behind.r << "," << behind.g << "," << behind.b << ")\n";
    // A ratio of 4.5 is the usual minimum for readable text of normal size.
    EXPECT_GE(ratio, 4.5);
    // The owned skin not worn still reads "USE" on a button that takes the press.
    GameObject& other = at("Canvas/PanelShop/Card/Panel1/Shop/List/BallItem1/Select");
    EXPECT_EQ(other.child(0)->get<platform::Text>()->text, "USE");
    EXPECT_NE(other.get<platform::Image>()->sprite, select.get<platform::Image>()->sprite) << "worn and not worn look alike";
    run("click Canvas/PanelShop/Card/Panel1/Shop/List/BallItem1/Select\nclick Canvas/TopBar/Shop\nframes 1\n");
    // The face is compared as a sprite from the resources, so this holds just when the newly
    // selected item wears the very face kept for the one in use, and the item given up no longer
    // does.
    EXPECT_EQ(other.get<platform::Image>()->sprite, platform::Resources::sprite(PricedBallShop::kWornFace)) << "the face follows the skin worn";
    EXPECT_NE(select.get<platform::Image>()->sprite, platform::Resources::sprite(PricedBallShop::kWornFace));
}

TEST_F(OnScreen, TheSymbolsSwitchSaysWhatItDoesAndItsWordCoversNothing) {
    run("set levelCurrent int 117\nset level int 117\nload Level10\nsettle\n");
    GameObject& symbols = at("Canvas/TopBar/Symbols");
    GameObject& caption = *symbols.find("Caption");
    EXPECT_EQ(caption.get<platform::Text>()->text, "SYMBOLS");
    constexpr int kW = 540, kH = 960;  // the window's first size
    const RgbImage shown = app::renderScene(h.scene(), kW, kH);
    caption.SetActive(false);
    const RgbImage bare = app::renderScene(h.scene(), kW, kH);
    caption.SetActive(true);
    // The word's pixels, as a rectangle on the picture.
    int left = kW, right = -1, top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto p = shown.at(x, y), q = bare.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 30) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left) << "the word is drawn";
    // Rows in a picture run downwards, so standing under the switch means a larger row number than
    // its lower edge. One row is allowed for rounding at this half size.
    const SDL_FPoint below = onScreen(kW, kH, {centreOf(symbols).x, centreOf(symbols).y - symbols.size.y / 2});
    EXPECT_GE(top, below.y - 1) << "the word stands under its switch";
    for (const char* path : {"Canvas/TopBar/Sound", "Canvas/TopBar/Vibrate", "Canvas/TopBar/Symbols", "Canvas/TopBar/Coins",
                             "Canvas/TopBar/Levels", "Canvas/TopBar/Rate", "Canvas/TopBar/Balls", "Canvas/TopBar/Shop",
                             "Canvas/Board/LevelLabel"}) {
        GameObject& o = at(path);
        const SDL_FPoint a = onScreen(kW, kH, {centreOf(o).x - o.size.x / 2, centreOf(o).y + o.size.y / 2});
        const SDL_FPoint b = onScreen(kW, kH, {centreOf(o).x + o.size.x / 2, centreOf(o).y - o.size.y / 2});
        // Two rectangles are apart as soon as one of them ends before the other begins, across or
        // down. The point a is the object's upper left corner and b its lower right one, both in
        // picture pixels.
        const bool apart = right < a.x || left >= b.x || bottom < a.y || top >= b.y;
        EXPECT_TRUE(apart) << "the word (" << left << "," << top << ")-(" << right << "," << bottom << ") overlaps " << path;
    }
}

TEST_F(OnScreen, TheCompletionCardClosesUpWithoutAGiftAndNextHoldsStill) {
    struct Layout {
        float cardHeight, cardTop, nextY, giftY;  // canvas points
        bool gift;
    };
    auto layout = [&] {
        GameObject& card = at("Canvas/PanelLevelCompleted/Card");
        GameObject& next = *card.find("NextButton");
        GameObject& gift = *card.find("buttonGift");
        EXPECT_GT(next.position().y - next.size.y / 2, card.position().y - card.size.y / 2) << "the buttons stay on the card";
        EXPECT_EQ(card.find("RestartButton")->position().y, next.position().y);
        return Layout{card.size.y, card.position().y + card.size.y / 2, next.position().y, gift.position().y, gift.activeSelf()};
    };
    auto finish = [&](float meter) {
        run("set levelCurrent int 117\nset level int 117\nset score float " + std::to_string(meter) +
            "\nload Level10\nplay-solution\nwait 3\n");
        return layout();
    };
    const Layout gift = finish(0.99f), none = finish(0);
    ASSERT_TRUE(gift.gift) << "a full meter offers the gift";
    ASSERT_FALSE(none.gift);
    EXPECT_EQ(gift.cardHeight, 900) << "with the gift the card is as it was";
    EXPECT_EQ(none.cardHeight, gift.cardHeight - 140) << "the gift's row goes with it";
    EXPECT_EQ(none.cardTop, gift.cardTop);
    EXPECT_EQ(none.nextY, gift.nextY) << "NEXT stays where it is, gift or none";
    EXPECT_LT(gift.giftY, gift.nextY) << "the gift's row lies under NEXT, never where NEXT is";
    // The gift claimed, the card closes up there and then; NEXT does not move.
    finish(0.99f);
    run("ad rewarded loaded\nframes 1\nclick Canvas/PanelLevelCompleted/Card/buttonGift\nad rewarded earned\nad rewarded closed\nframes 1\n");
    const Layout claimed = layout();
    ASSERT_FALSE(claimed.gift) << "the gift is claimed";
    EXPECT_EQ(claimed.cardHeight, none.cardHeight);
    EXPECT_EQ(claimed.nextY, none.nextY);
}

TEST_F(OnScreen, TheHintsPriceSaysFreeOrWhetherItCanBePaid) {
    struct Case {
        int level, coins;
        std::string label;
        platform::Color colour;
        bool ownFace;
    };
    // Level 3 is free even with no coins. On level 40 the hint costs 25, which 10 coins cannot pay
    // and exactly 25 can.
    for (const Case& c : {Case{3, 0, "FREE", kPriceColour, true}, Case{40, 10, "25", kTooDearColour, false},
                          Case{40, 25, "25", kPriceColour, true}}) {
        SCOPED_TRACE(c.level);
        run("set Coins int " + std::to_string(c.coins) + "\nset levelCurrent int " + std::to_string(c.level) +
            "\nset level int " + std::to_string(c.level) + "\nload Level10\nframes 2\n");
        const auto* price = at("Canvas/BottomBar/Hint/Price").get<platform::Text>();
        EXPECT_EQ(price->text, c.label);
        EXPECT_EQ(price->color, c.colour);
        // The button wears its green face when the hint can be had and another one when the coins
        // fall short, so both sides of the comparison have to agree in each case.
        EXPECT_EQ(at("Canvas/BottomBar/Hint").get<platform::Image>()->sprite == platform::Resources::sprite("button.green"), c.ownFace);
    }
}

TEST_F(OnScreen, TheLevelMenuTicksFinishedLevels) {
    run("set level int 18\nload Level10\nclick Canvas/TopBar/Levels\nframes 2\n");
    const RgbImage image = picture();
    GameObject& items = at("Canvas/PanelLevels/Card/Items");
    for (int level = 1; level <= 25; ++level) {
        SCOPED_TRACE(level);
        GameObject& item = *items.child(level - 1);
        const bool ticked = item.find("Tick")->activeSelf();
        // With level 18 reached, levels 1 to 17 carry the tick, 18 the marker and 19 to 25 the
        // lock, so each item shows exactly one of the three. Items are numbered from 0, hence the
        // child at level - 1.
        EXPECT_EQ(ticked, level < 18);
        EXPECT_EQ(item.find("Marker")->activeSelf(), level == 18);
        EXPECT_EQ(item.find("Lock")->activeSelf(), level > 18);
        if (ticked) {
            GameObject& tick = *item.find("Tick");
            const auto paint = artAt(tick, 1.0f);
            ASSERT_TRUE(paint);
            EXPECT_TRUE(near(pixelAt(image, centreOf(tick)), *paint, 12)) << "the tick is drawn";
        }
    }
}

// --- the simulated ads on screen ---------------------------------------------------------

struct AdsOnScreen : ::testing::Test {
    platform::Harness h;
    std::unique_ptr<app::AdsOverlay> overlay;

    void SetUp() override {
        registerGameScenes(h.engine());
        overlay = std::make_unique<app::AdsOverlay>();
        // The setting has to be in place before the board loads, as the ads are asked for once the
        // game runs. With every request filled, the tests do not depend on chance.
        platform::ads::network().fill = platform::ads::NetworkSettings::Fill::Always;
        h.load("Level10");
        h.runFor(1.0f);  // the network fills the rewarded ad, banner and interstitial
    }
    // The player's clock: overlay and game advance together.
    void spend(float seconds) {
        // The loop takes whole frames until the time is reached, so it may run up to one frame
        // longer than asked. The overlay steps first, so an ad that ends in this step is already
        // closed when the game's frame runs.
        for (float t = 0; t < seconds; t += platform::Harness::kFrame) {
            overlay->update(platform::Harness::kFrame);
            h.frame();
        }
    }
    // Bowl0 is the extra bowl. It is part of the scene from the start and is switched on when it
    // has been earned, so its active flag tells whether the reward was paid.
    bool extraBowl() { return h.find("Canvas/Scrollview/Bowl0")->activeSelf(); }
};

TEST_F(AdsOnScreen, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    EXPECT_TRUE(overlay->bannerVisible());
    EXPECT_TRUE(overlay->click({540, 60})) << "the banner strip takes its own clicks";

    ASSERT_TRUE(h.press(*h.find("Canvas/BottomBar/AddBowl")));
    ASSERT_TRUE(overlay->showing());
    EXPECT_TRUE(overlay->click({540, 960})) << "nothing under the ad gets the click";
    spend(2.0f);
    // Two seconds in, the video can be closed but has not yet paid. The click is therefore the way
    // to give up the reward, and the time spent next shows that none arrives late.
    ASSERT_TRUE(overlay->click({975, 1815}));  // the close button, early
    spend(1.5f);
    EXPECT_FALSE(overlay->showing());
    EXPECT_FALSE(extraBowl()) << "closed early: no reward";

    spend(1.0f);  // the next rewarded ad loads
    ASSERT_TRUE(h.press(*h.find("Canvas/BottomBar/AddBowl")));
    ASSERT_TRUE(overlay->showing());
    // Nobody clicks this time: the ad has to close by itself, 0.2 seconds after the countdown at
    // the latest. The reward is looked for only after a further stretch of frames.
    spend(app::AdsOverlay::kRewardSeconds + 0.2f);
    EXPECT_FALSE(overlay->showing()) << "the countdown ran out and the video closed";
    spend(1.5f);
    EXPECT_TRUE(extraBowl());
}

TEST_F(AdsOnScreen, InAWideWindowTheBannerRunsAlongTheFootAndTheAdStandsInTheMiddle) {
    ASSERT_TRUE(overlay->bannerVisible());
    const int w = 1920, ht = 1080;
    // The new size takes effect on the next frame, which lays the scene out again. Reading the
    // canvas size before that frame would give the portrait canvas.
    h.engine().setOutputSize({w, ht});
    h.frame();
    const Vec2 canvas = h.scene().canvasSize();
    ASSERT_LT(canvas.y, 1920) << "the board screen is laid out wide";
    const RgbImage image = app::renderScene(h.scene(), w, ht, [&](app::Renderer& r) { overlay->draw(r); });
    // The banner's height is given in canvas points, and the wide canvas is less than 1920 high,
    // so the strip is scaled by the picture's height over the canvas's own.
    const int strip = static_cast<int>(app::AdsOverlay::kBannerHeight * ht / canvas.y);
    // Columns close to both ends are included, since a strip kept to a phone's width in the middle
    // would pass at the centre and leave the corners bare.
    for (int x : {4, w / 4, w - 5})
        for (int y : {ht - 1, ht - strip + 6}) EXPECT_TRUE(near(image.at(x, y), {250, 248, 255, 255}, 3)) << x << "," << y;
    // A click at the bottom corner is the banner's; one over the bowls is the board's.
    const app::View view = app::View::fit(w, ht, &h.scene());
    EXPECT_TRUE(overlay->click(SDL_FPoint{4, ht - 4.0f}, view));
    EXPECT_FALSE(overlay->click(SDL_FPoint{w / 2.0f, ht / 2.0f}, view));
    // The video is a phone's screen in the middle: its close button where the phone column has it.
    ASSERT_TRUE(h.press(*h.find("Canvas/BottomBar/AddBowl")));
    ASSERT_TRUE(overlay->showing());
    EXPECT_TRUE(overlay->click(SDL_FPoint{w - 5.0f, 5}, view)) << "nothing under the ad gets the click";
    EXPECT_TRUE(overlay->showing());
    // The video keeps to the 1080x1920 canvas even though the board does not, so the default size
    // is used here. At a scale of 0.5625 the point (975, 1815) lands at about (1205, 59), well
    // inside the window's right edge.
    EXPECT_TRUE(overlay->click(onScreen(w, ht, {975, 1815}), view));
    spend(1.0f);
    EXPECT_FALSE(overlay->showing());
}

TEST_F(AdsOnScreen, TheBannerStandsOnTheBottomEdgeOfAnyWindow) {
    ASSERT_TRUE(overlay->bannerVisible());
    struct Case {
        const char* shape;
        int w, h;
    };
    // As designed, a tall phone (20:9) with height to spare, and a wide desktop window.
    for (const Case& c : {Case{"portrait", 1080, 1920}, Case{"tall phone", 1080, 2400}, Case{"wide", 1920, 1080}}) {
        SCOPED_TRACE(c.shape);
        const RgbImage image = app::renderScene(h.scene(), c.w, c.h, [&](app::Renderer& r) { overlay->draw(r); });
        const float scale = std::min(c.w / 1080.0f, c.h / 1920.0f);
        const int strip = static_cast<int>(app::AdsOverlay::kBannerHeight * scale);
        // The strip's pale face from the window's last row up to its own height, and not above.
        // Sampled left of centre: the banner's texts and button stand to the right.
        const int x = c.w / 2 - static_cast<int>(150 * scale);
        for (int y : {c.h - 1, c.h - strip / 4, c.h - strip + 6})
            EXPECT_TRUE(near(image.at(x, y), {250, 248, 255, 255}, 3)) << "row " << y;
        // Eight rows above the strip the pale colour must be gone. This bounds the height from
        // above, as a banner that is too tall would pass all the samples before it.
        EXPECT_FALSE(near(image.at(x, c.h - strip - 8), {250, 248, 255, 255}, 12)) << "the board, above the strip";
    }
}

TEST_F(AdsOnScreen, AVideosDarkCoverReachesEveryEdgeOfATallPhone) {
    ASSERT_TRUE(h.press(*h.find("Canvas/BottomBar/AddBowl")));
    ASSERT_TRUE(overlay->showing());
    // Drawn for the phone column with spare height above it, and with the board laid out for
    // the tall screen itself: the band at the top is as dark as the rest.
    for (bool laidOutTall : {false, true}) {
        SCOPED_TRACE(laidOutTall ? "laid out tall" : "the phone column");
        if (laidOutTall) {
            h.engine().setOutputSize({1080, 2400});
            h.frame();
            ASSERT_EQ(h.scene().canvasSize(), (Vec2{1080, 2400}));
        }
        const RgbImage image = app::renderScene(h.scene(), 1080, 2400, [&](app::Renderer& r) { overlay->draw(r); });
        for (int x : {5, 540, 1074})
            for (int y : {5, 240, 470}) EXPECT_TRUE(near(image.at(x, y), {10, 8, 24, 255}, 20)) << x << "," << y;
    }
}

TEST_F(AdsOnScreen, InterstitialAfterAFifthLevelStaysUntilThePlayerClosesIt) {
    // The runner plays level 5 to its end; it presents ads its own way, so the overlay comes after.
    overlay.reset();
    ASSERT_EQ(play(h, "set levelCurrent int 5\nset level int 5\nload Level10\nwait 1\nplay-solution\n"), "");
    overlay = std::make_unique<app::AdsOverlay>();
    // Told by its life, not its address: the next board may be built where this one was.
    const auto finished = activeBoard(h.scene())->gameObject().lifeToken();
    ASSERT_TRUE(h.press(*h.find("Canvas/PanelLevelCompleted/Card/NextButton")));
    ASSERT_TRUE(overlay->showing());
    spend(0.5f);
    ASSERT_TRUE(finished.expired());
    EXPECT_EQ(activeBoard(h.scene())->snapshot().levelCurrent, 6) << "level 6 loaded under the ad";
    // Half a second in, this click must not close the ad. What the click answers is not checked,
    // only that the ad is still there after it.
    overlay->click({975, 1815});
    EXPECT_TRUE(overlay->showing()) << "too early to close, and still there after the scene changed";
    // The full closing time is spent on top of the half second already gone, so the same click is
    // certain to come late enough.
    spend(app::AdsOverlay::kCloseAfterSeconds);
    EXPECT_TRUE(overlay->click({975, 1815}));
    EXPECT_FALSE(overlay->showing());
}

// --- feedback --------------------------------------------------------------------------------

TEST(EffectsTest, FinishedLevelBurstsShakesAndPopsTheTitleIn) {
    platform::Harness h;
    registerGameScenes(h.engine());
    app::Effects fx;
    // The listener holds references to the effects and the harness, both local to this test. It is
    // therefore taken off again after the script, before either of them goes out of scope.
    platform::Hooks::setListener([&](const platform::HookEvent& e) { fx.onHook(e, h.scene()); });
    EXPECT_EQ(play(h, "load Level1\nframes 1\nsettle\nplay-solution\n"), "");
    platform::Hooks::setListener(nullptr);

    ASSERT_TRUE(activeBoard(h.scene())->snapshot().completed);
    EXPECT_GT(fx.particleCount(), 0) << "sorted bowls burst";
    EXPECT_NE(fx.shake().x, 0.0f) << "vibration shows as a shake";
    GameObject* title = h.find("Canvas/PanelLevelCompleted/Card/Title");
    ASSERT_NE(title, nullptr);
    app::Pose pose;
    // The effects' own clock has not been advanced yet, so the title's animation is still at its
    // first instant. That is why the scale read here has to be close to nothing.
    ASSERT_TRUE(fx.poseOf(*title, pose)) << "the completion animation plays on the title";
    EXPECT_LT(pose.scale, 0.2f) << "it pops in from nothing";
    // Two seconds are longer than both the pop and the shake. After that no pose is reported at
    // all, which means the title is drawn as it is laid out.
    fx.update(2.0f);
    EXPECT_FALSE(fx.poseOf(*title, pose)) << "and rests at its own size";
    EXPECT_EQ(fx.shake().x, 0.0f);
}

// The win's confetti falls over the card for at most three seconds, and none of it is left
// over a panel that opens above the card.
TEST(EffectsTest, ConfettiEndsWithinThreeSecondsAndNeverFallsOverAPanelOpenedAfterIt) {
    platform::Harness h;
    registerGameScenes(h.engine());
    app::Effects fx;
    platform::Hooks::setListener([&](const platform::HookEvent& e) { fx.onHook(e, h.scene()); });
    const auto win = [&] {
        EXPECT_EQ(play(h, "load Level1\nframes 1\nsettle\nplay-solution\nframes 90\n"), "");
        ASSERT_TRUE(h.find("Canvas/PanelLevelCompleted")->activeInHierarchy());
        fx.update(1 / 60.0f, &h.scene());
        ASSERT_GT(fx.particleCount(), 0) << "confetti over the card";
    };
    win();
    int frames = 0;
    for (; fx.particleCount() > 0 && frames < 600; ++frames) {
        EXPECT_TRUE(fx.animating()) << "the window keeps drawing while confetti falls";
        fx.update(1 / 60.0f, &h.scene());
    }
    EXPECT_LE(frames, static_cast<int>(app::Effects::kConfettiSeconds * 60)) << "gone within three seconds";
    EXPECT_FALSE(fx.animating());

    win();
    h.find("Canvas/PanelShop")->SetActive(true);
    fx.update(1 / 60.0f, &h.scene());
    EXPECT_EQ(fx.particleCount(), 0) << "none over the shop";
    platform::Hooks::setListener(nullptr);
}

TEST(EffectsTest, ANoticeShowsInThePlayersLanguageWhileItsHookStaysEnglish) {
    platform::Harness h;
    registerGameScenes(h.engine());
    h.load("Level1");
    app::Effects fx;
    // The language is a global setting, so the test puts English back at its end; left in French,
    // it would change the texts that later tests compare.
    platform::useLanguage("fr");
    platform::Hooks::setListener([&](const platform::HookEvent& e) { fx.onHook(e, h.scene()); });
    platform::Hooks::emit({platform::HookKind::Notice, platform::kSavedAgainNotice, {}});
    platform::Hooks::setListener(nullptr);
    // The translation happens where the notice is shown. The recorded event keeps the English
    // text, so whatever reads the record does not depend on the player's language.
    EXPECT_EQ(fx.notice(), "Progression enregistrée");
    ASSERT_FALSE(platform::Hooks::recorded().empty());
    EXPECT_EQ(platform::Hooks::recorded().back().detail, "Progress saved") << "what the dump and the log read";
    platform::useLanguage("en");
}

TEST(EffectsTest, PurchaseWithoutEnoughCoinsShakesTheCoinBox) {
    platform::Harness h;
    registerGameScenes(h.engine());
    app::Effects fx;
    platform::Hooks::setListener([&](const platform::HookEvent& e) { fx.onHook(e, h.scene()); });
    h.load("Level10");
    h.frame();
    ASSERT_TRUE(h.press(*h.find("Canvas/TopBar/Shop")));
    h.frames(2);
    GameObject* buy = pathFrom(h.find("Canvas/PanelShop/Card/Panel1/Shop/List"), {"1", "Buy"});
    ASSERT_NE(buy, nullptr);
    // The press itself succeeds even though the coins are too few: the button stays pressable so
    // that the refusal can be shown.
    ASSERT_TRUE(h.press(*buy));
    platform::Hooks::setListener(nullptr);

    GameObject* coins = h.find("Canvas/PanelShop/Card/Coins");
    ASSERT_NE(coins, nullptr);
    fx.update(0.05f);
    app::Pose pose;
    ASSERT_TRUE(fx.poseOf(*coins, pose)) << "the refused purchase shakes the balance";
    EXPECT_NE(pose.offset.x, 0.0f);
    EXPECT_EQ(pose.scale, 1.0f);
    // Together with the 0.05 seconds before, 0.17 seconds have passed. The shift is checked early
    // in the animation and the flash here, when it is past half of its strength.
    fx.update(0.12f);
    ASSERT_TRUE(fx.poseOf(*coins, pose));
    EXPECT_GT(pose.flash, 0.5f) << "and flashes it red";
    // Drawn, the dark box glows red.
    const RgbImage calm = app::renderScene(h.scene(), 1080, 1920);
    // The callback draws the whole scene once more, this time with the effects' poses, over the
    // plain one. The calm picture has no effects at all, so the glow is the difference between
    // them.
    const RgbImage flashed = app::renderScene(h.scene(), 1080, 1920, [&](app::Renderer& r) { r.drawScene(h.scene(), &fx); });
    const Vec2 spot{centreOf(*coins).x + 95, centreOf(*coins).y};  // bare box beside the balance, within the shake
    const auto before = pixelAt(calm, spot), during = pixelAt(flashed, spot);
    EXPECT_GT(during.r - before.r, 80) << "red " << before.r << " -> " << during.r;
    // Red must rise by more than 80 while green stays nearly level. A box that just turned
    // brighter or white would raise both and fail here.
    EXPECT_LT(during.g, before.g + 30);
}

// With motion reduced the window moves nothing: no confetti, no screen shake, the title shows
// at its own size at once, a refused button keeps its place and flashes its outline, a
// balance too low flashes red in place, and a bowl that refuses a drop is drawn with a bright
// outline that is gone once the flash is over.
TEST(EffectsTest, WithReducedMotionTheWindowFlashesInPlaceOfEveryMotion) {
    platform::Harness h;
    registerGameScenes(h.engine());
    app::Effects fx;
    platform::Hooks::setListener([&](const platform::HookEvent& e) { fx.onHook(e, h.scene()); });
    // The setting comes before the load, so the whole level is played with it on. The wait at the
    // end lets the completion card come up fully.
    EXPECT_EQ(play(h, "set IsReducedMotion int 1\nload Level1\nframes 1\nsettle\nplay-solution\nwait 3\n"), "");
    platform::Hooks::setListener(nullptr);
    ASSERT_TRUE(activeBoard(h.scene())->snapshot().completed);
    EXPECT_EQ(fx.particleCount(), 0);
    EXPECT_EQ(fx.shake().x, 0.0f);
    app::Pose pose;
    GameObject* title = h.find("Canvas/PanelLevelCompleted/Card/Title");
    ASSERT_NE(title, nullptr);
    // The title still has a pose, but at full size from the start. The effect is kept and its
    // movement left out, which differs from having no effect running.
    ASSERT_TRUE(fx.poseOf(*title, pose));
    EXPECT_EQ(pose.scale, 1.0f) << "no pop";

    GameObject* next = h.find("Canvas/PanelLevelCompleted/Card/NextButton");
    GameObject* coins = h.find("Canvas/TopBar/Coins");
    ASSERT_TRUE(next && coins);
    fx.refuse(*next);
    platform::Hooks::emit({platform::HookKind::AnimTrigger, "NoCoins", coins->position()});
    // The listener was taken off above, so emitting the event only records it. It is passed to the
    // effects by hand from the end of the record.
    fx.onHook(platform::Hooks::recorded().back(), h.scene());
    fx.update(0.12f);
    ASSERT_TRUE(fx.poseOf(*next, pose));
    EXPECT_EQ(pose.offset.x, 0.0f);
    EXPECT_GT(pose.outline, 0.5f) << "the refused button's outline flashes";
    ASSERT_TRUE(fx.poseOf(*coins, pose));
    EXPECT_EQ(pose.offset.x, 0.0f);
    EXPECT_GT(pose.flash, 0.5f) << "too few coins still flash red";

    EXPECT_EQ(play(h, "set levelCurrent int 101\nset level int 101\nload Level10\nsettle\ntap Bowl1\nsettle\n"), "");
    // The first picture is taken with the ball of bowl 1 already lifted and at rest. The refusal
    // is then the one thing that changes near bowl 2, and the same picture serves again for the
    // check at the end.
    const RgbImage calm = app::renderScene(h.scene(), 1080, 1920);
    EXPECT_EQ(play(h, "tap Bowl2\nframes 2\n"), "");  // bowl 2 is full: it refuses the drop
    const RgbImage flashed = app::renderScene(h.scene(), 1080, 1920);
    const GameObject* bowl = h.find("Canvas/Scrollview/Bowl2");
    ASSERT_NE(bowl, nullptr);
    const Vec2 edge{centreOf(*bowl).x - bowl->size.x / 2 - 4, centreOf(*bowl).y};  // its left edge, clear of the balls
    // The strip is 6 points wide and 100 high, about 600 pixels, so a third of it has to change.
    EXPECT_GT(changedIn(calm, flashed, edge, {6, 100}), 200) << "the outline shows";
    const auto lit = pixelAt(flashed, edge);
    // The darkest of the three channels must pass 150, which asks for a light, almost white
    // outline; a strong single colour would fail.
    EXPECT_GT(std::min({lit.r, lit.g, lit.b}), 150) << "bright: " << lit.r << "," << lit.g << "," << lit.b;
    EXPECT_EQ(play(h, "wait 1\n"), "");
    EXPECT_EQ(changedIn(calm, app::renderScene(h.scene(), 1080, 1920), edge, {6, 100}), 0) << "and is gone";
}

// --- the window --------------------------------------------------------------------------------

// What SDL sends for one press: from a mouse it may add finger events made up from the mouse,
// from a finger mouse events made up from the touch. The game must count each press once.
enum class Source { Mouse, Finger };

void pushButton(Uint32 type, Uint32 which, SDL_FPoint p) {
    SDL_Event e{};
    e.type = type;
    // This field is how a receiver can tell the two kinds apart: 0 stands for a real mouse here,
    // and SDL_TOUCH_MOUSEID marks a button event made up from a touch.
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(p.y);
    SDL_PushEvent(&e);
}

void pushFinger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, SDL_FPoint p, const app::AppOptions& window) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    // SDL gives finger positions as fractions of the window, not in pixels: 270 in a window 540
    // wide becomes 0.5.
    e.tfinger.x = p.x / window.width;
    e.tfinger.y = p.y / window.height;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

void pushPress(const app::AppOptions& window, Source source, Vec2 canvas) {
    const platform::Scene* scene = platform::Engine::exists() ? platform::Engine::current().scene() : nullptr;
    // A wide window lays its scene out on a canvas of another size, so the canvas is asked from
    // the running scene. Before there is an engine or a scene, or while its size is still zero,
    // the portrait canvas is used.
    const Vec2 size = scene && scene->canvasSize().x > 0 ? scene->canvasSize() : Vec2{1080, 1920};
    const SDL_FPoint p = onScreen(window.width, window.height, canvas, size);
    // The real events go first and the made-up ones after them, both at the same point. Finger 1
    // on touch device 7 stands for a real finger; SDL_MOUSE_TOUCHID marks touches derived from the
    // mouse. Press and release are queued together, so a whole press waits for the window's next
    // look at its events.
    if (source == Source::Mouse) {
        pushButton(SDL_MOUSEBUTTONDOWN, 0, p);
        pushButton(SDL_MOUSEBUTTONUP, 0, p);
        pushFinger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, p, window);
        pushFinger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, p, window);
    } else {
        pushFinger(SDL_FINGERDOWN, 7, 1, p, window);
        pushFinger(SDL_FINGERUP, 7, 1, p, window);
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, p);
        pushButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, p);
    }
}


TEST(WindowTest, ClicksOrTapsFinishLevelOneAndTheGameGoesOnToLevelTwo) {
    for (Source source : {Source::Mouse, Source::Finger}) {
        SCOPED_TRACE(source == Source::Mouse ? "mouse" : "finger");
        const fs::path prefs = scratch("window_prefs.sqlite3");
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
        app::AppOptions options;
        options.prefsPath = prefs.string();

        std::vector<rules::Move> moves;
        size_t next = 0;
        long long waitUntil = 10;
        bool nextPressed = false, soundPressed = false, twoFingersTried = false, twoFingersLifted = true;
        int soundAfterPress = -1;
        std::string reached;
        const int code = app::runWindow(options, [&](long long frame) {
            platform::Scene& scene = *platform::Engine::current().scene();
            if (scene.name() != "Level1") {
                if (reached.empty()) {  // the player closes the window
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
                reached = scene.name();
                return frame < 100000;
            }
            if (frame > 6000) return false;  // the game is stuck
            // The player waits for what moves on screen: balls, and the card fading in.
            if (frame < waitUntil || !scene.physics().atRest() || platform::moving(scene)) return true;
            Board& board = *activeBoard(scene);
            const Vec2 bowl1 = centreOf(*board.ui.Scrollview->find("Bowl1"));
            waitUntil = frame + 4;
            if (!soundPressed) {  // one press switches the sound off; a press counted twice would not
                pushPress(options, source, centreOf(*scene.findPath("Canvas/TopBar/Sound")));
                soundPressed = true;
                return true;
            }
            if (soundAfterPress < 0) soundAfterPress = platform::PlayerPrefs::GetInt("IsSound", 1);
            if (source == Source::Finger && !twoFingersTried) {
                // A tap while another finger rests on the screen lifts nothing.
                // The resting finger is on the background above the bowls, so lifting it taps nothing.
                const SDL_FPoint rest = onScreen(options.width, options.height, {540, 1480});
                const SDL_FPoint tap = onScreen(options.width, options.height, bowl1);
                pushFinger(SDL_FINGERDOWN, 7, 1, rest, options);
                pushFinger(SDL_FINGERDOWN, 7, 2, tap, options);
                pushFinger(SDL_FINGERUP, 7, 2, tap, options);
                pushFinger(SDL_FINGERUP, 7, 1, rest, options);
                twoFingersTried = true;
                return true;
            }
            if (twoFingersTried && twoFingersLifted) twoFingersLifted = board.snapshot().lifted.has_value();
            if (board.snapshot().completed) {
                if (!nextPressed && board.ui.Panellevelcompleted->activeInHierarchy()) {
                    pushPress(options, source, centreOf(*scene.findPath("Canvas/PanelLevelCompleted/Card/NextButton")));
                    nextPressed = true;
                }
                return true;
            }
            if (moves.empty()) {
                const SolveResult solution = solve(board.position());
                if (solution.outcome != SolveOutcome::Solved) return false;
                moves = solution.moves;
            }
            if (next >= 2 * moves.size()) return true;
            const rules::Move& m = moves[next / 2];
            const int bowl = next % 2 == 0 ? m.from : m.to;
            pushPress(options, source, centreOf(*board.ui.Scrollview->find("Bowl" + std::to_string(bowl))));
            ++next;
            return true;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(reached, "Level2") << "after " << next << " presses on bowls";
        EXPECT_EQ(soundAfterPress, 0) << "one press of the sound switch";
        if (source == Source::Finger) {
            EXPECT_FALSE(twoFingersLifted) << "a two-finger tap lifted a ball";
        }

        // Closing the window kept the progress.
        std::string error;
        auto store = platform::PrefStore::open(prefs.string(), error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->getInt("level", 1), 2);
        EXPECT_EQ(store->getInt("levelCurrent", 1), 2);
    }
}

// One finger or the mouse moving to `canvas` while pressed, with what SDL makes up from it for
// the other source (which the game must not count again).
void pushMove(const app::AppOptions& window, Source source, Vec2 canvas) {
    const SDL_FPoint p = onScreen(window.width, window.height, canvas);
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEMOTION;
    mouse.motion.which = source == Source::Mouse ? 0 : SDL_TOUCH_MOUSEID;
    // The held button has to be part of the motion event, which otherwise describes a pointer
    // moving with nothing pressed.
    mouse.motion.state = SDL_BUTTON_LMASK;
    mouse.motion.x = static_cast<int>(p.x);
    mouse.motion.y = static_cast<int>(p.y);
    SDL_PushEvent(&mouse);
    SDL_Event finger{};
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.touchId = source == Source::Mouse ? SDL_MOUSE_TOUCHID : 7;
    // The finger's number must be the same as in the events for pressing and letting go, or the
    // movement would belong to another finger.
    finger.tfinger.fingerId = 1;
    finger.tfinger.x = p.x / window.width;
    finger.tfinger.y = p.y / window.height;
    finger.tfinger.pressure = 1;
    SDL_PushEvent(&finger);
}

void pushEnd(const app::AppOptions& window, Source source, Uint32 mouseType, Uint32 fingerType, Vec2 canvas) {
    const SDL_FPoint p = onScreen(window.width, window.height, canvas);
    // One end of a drag, either the press or the release, as the two event types say. Each call
    // sends the mouse event and the finger event for it, with the marks that show which of the two
    // was derived.
    pushButton(mouseType, source == Source::Mouse ? 0 : SDL_TOUCH_MOUSEID, p);
    pushFinger(fingerType, source == Source::Mouse ? SDL_MOUSE_TOUCHID : 7, 1, p, window);
}

// Level 1 played by dragging, with the mouse and with a finger: first a ball let go over no
// bowl, which goes back, then every move of the solution as one drag. Mid-drag the lifted ball
// is drawn under the pointer.
TEST(WindowTest, DragsFinishLevelOneAndABallLetGoOverNoBowlGoesBack) {
    for (Source source : {Source::Mouse, Source::Finger}) {
        SCOPED_TRACE(source == Source::Mouse ? "mouse" : "finger");
        const fs::path prefs = scratch("window_drag_prefs.sqlite3");
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
        app::AppOptions options;
        options.prefsPath = prefs.string();
        options.sizeGiven = true;  // the size the pushed points assume, not one an earlier window left

        std::vector<rules::Move> moves;
        size_t next = 0;
        long long waitUntil = 10;
        bool lettingGo = false, putBack = false, held = false, nextPressed = false;
        std::string dealt, afterPutBack;
        Vec2 pointer;
        float farthestFromPointer = 0;
        int drawnAway = 0;
        std::string reached;
        const int code = app::runWindow(options, [&](long long frame) {
            platform::Scene& scene = *platform::Engine::current().scene();
            if (scene.name() != "Level1") {
                if (reached.empty()) {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
                reached = scene.name();
                return frame < 100000;
            }
            if (frame > 6000) return false;
            Board& board = *activeBoard(scene);
            if (held) {
                // Mid-drag: the lifted ball is drawn where the pointer is.
                const Board::Snapshot s = board.snapshot();
                if (s.lifted) {
                    const auto& ball = s.balls[static_cast<size_t>(*s.lifted)].back();
                    farthestFromPointer = std::max(farthestFromPointer, std::hypot(ball.drawn.x - pointer.x, ball.drawn.y - pointer.y));
                    if (std::hypot(ball.drawn.x - ball.at.x, ball.drawn.y - ball.at.y) > 100) ++drawnAway;
                }
            }
            if (frame < waitUntil) return true;
            if (held) {
                const Vec2 to = lettingGo ? Vec2{540, 720} : centreOf(*board.ui.Scrollview->find("Bowl" + std::to_string(moves[next].to)));
                pushMove(options, source, to);
                pushEnd(options, source, SDL_MOUSEBUTTONUP, SDL_FINGERUP, to);
                held = false;
                if (lettingGo) lettingGo = false, putBack = true;
                else ++next;
                waitUntil = frame + 4;
                return true;
            }
            if (!scene.physics().atRest() || platform::moving(scene)) return true;
            if (board.snapshot().completed) {
                if (!nextPressed && board.ui.Panellevelcompleted->activeInHierarchy()) {
                    pushPress(options, source, centreOf(*scene.findPath("Canvas/PanelLevelCompleted/Card/NextButton")));
                    nextPressed = true;
                }
                return true;
            }
            if (moves.empty()) {
                dealt = board.snapshot().position;
                const SolveResult solution = solve(board.position());
                if (solution.outcome != SolveOutcome::Solved) return false;
                moves = solution.moves;
                lettingGo = true;
            }
            if (putBack && afterPutBack.empty()) afterPutBack = board.snapshot().position;
            if (next >= moves.size()) return true;
            const int from = lettingGo ? 1 : moves[next].from;
            const Vec2 at = centreOf(*board.ui.Scrollview->find("Bowl" + std::to_string(from)));
            pushEnd(options, source, SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, at);
            pointer = {at.x + 150, at.y + 400};  // well away from where the lifted ball hovers
            pushMove(options, source, {at.x + 20, at.y + 50});
            pushMove(options, source, pointer);
            held = true;
            waitUntil = frame + 6;
            return true;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(reached, "Level2") << "after " << next << " drags";
        EXPECT_EQ(afterPutBack, dealt) << "the ball let go over no bowl went back";
        EXPECT_GT(drawnAway, 0) << "the carried ball was seen away from its body";
        EXPECT_LT(farthestFromPointer, 3.0f) << "and under the pointer";
    }
}

// A web address the game opens (rating it, its store page) reaches the window's browser
// opener. One that is not https is logged and left unopened, so no browser starts here.
TEST(WindowTest, AClickAtABowlsDrawnPlaceLiftsFromItInATallOrAWideWindow) {
    struct Case {
        const char* shape;
        int w, h;
    };
    for (const Case& c : {Case{"tall phone", 540, 1200}, Case{"wide", 1600, 900}}) {
        SCOPED_TRACE(c.shape);
        const fs::path prefs = scratch("window_shape_prefs.sqlite3");
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
        app::AppOptions options;
        options.prefsPath = prefs.string();
        options.width = c.w;
        options.height = c.h;
        options.sizeGiven = true;  // as --size asks: not the size remembered
        std::optional<int> lifted;
        bool pressed = false;
        const int code = app::runWindow(options, [&](long long frame) {
            platform::Scene& scene = *platform::Engine::current().scene();
            if (frame > 600) return false;
            if (frame < 10 || !scene.physics().atRest() || platform::moving(scene)) return true;
            Board& board = *activeBoard(scene);
            if (!pressed) {
                pushPress(options, Source::Mouse, centreOf(*board.ui.Scrollview->find("Bowl2")));
                pressed = true;
                return true;
            }
            lifted = board.snapshot().lifted;
            return false;
        });
        EXPECT_EQ(code, 0);
        // The press lands at the drawn place of a window this size: only there is the bowl hit.
        EXPECT_EQ(lifted, std::optional<int>(2)) << "the ball of the bowl clicked is lifted";
    }
}

// A board at rest (level 6: no hand to show the first move) runs no frames and draws nothing,
// while a rest of the game's own still ends, on the game's clock, with the window asleep
// through it; a click is played at once. Real time only paces the window here: what is checked
// is what the game did (frames run, its clock).
TEST(WindowTest, ABoardAtRestDrawsNothingYetItsWaitsEndOnTimeAndAClickWakesIt) {
    const fs::path prefs = scratch("window_rest_prefs.sqlite3");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
    {
        std::string error;
        auto store = platform::PrefStore::open(prefs.string(), error);
        ASSERT_TRUE(store) << error;
        store->setInt("level", 6);
        store->setInt("levelCurrent", 6);
    }
    app::AppOptions options;
    options.prefsPath = prefs.string();
    options.adFill = platform::ads::NetworkSettings::Fill::Never;
    constexpr double kRestMeasured = 1.0;  // real seconds the window is left at rest
    constexpr float kWaitSeconds = 1.5f;   // game seconds
    Uint64 restFrom = 0, waitFrom = 0, clickFrom = 0;
    bool waitEnded = false;
    double clockAtWait = 0, clockAtEnd = 0;
    long long ticksAtRestFrom = -1, ticksOverRest = -1, ticksAtWait = -1, ticksOverWait = -1, ticksAtClick = -1;
    std::optional<int> lifted;
    const auto seconds = [](Uint64 from) { return (SDL_GetTicks64() - from) / 1000.0; };
    const int code = app::runWindow(options, [&](long long pass) {
        platform::Engine& e = platform::Engine::current();
        platform::Scene& scene = *e.scene();
        if (pass > 20000) return false;  // stuck
        if (pass < 10 || scene.name() != "Level6") return true;
        Board& board = *activeBoard(scene);
        if (ticksAtRestFrom < 0) {
            if (e.needsFrames()) return true;
            ticksAtRestFrom = e.frameCount();
            restFrom = SDL_GetTicks64();
            return true;
        }
        if (ticksOverRest < 0) {
            if (seconds(restFrom) < kRestMeasured) return true;
            ticksOverRest = e.frameCount() - ticksAtRestFrom;
            clockAtWait = e.time();
            ticksAtWait = e.frameCount();
            platform::waitSeconds(board.gameObject(), kWaitSeconds, [&] {
                waitEnded = true;
                clockAtEnd = platform::Engine::current().time();
                ticksOverWait = platform::Engine::current().frameCount() - ticksAtWait;
            });
            waitFrom = SDL_GetTicks64();
            return true;
        }
        if (!waitEnded) return seconds(waitFrom) < 4 * kWaitSeconds;
        if (ticksAtClick < 0) {
            if (e.needsFrames()) return true;
            ticksAtClick = e.frameCount();
            pushPress(options, Source::Mouse, centreOf(*board.ui.Scrollview->find("Bowl1")));
            clickFrom = SDL_GetTicks64();
            return true;
        }
        // The click wakes the board within a pass or two; on a busy machine a few more.
        lifted = board.snapshot().lifted;
        return !lifted && seconds(clickFrom) < 5;
    }, 0.25);
    EXPECT_EQ(code, 0);
    ASSERT_GE(ticksOverRest, 0) << "the board never came to rest";
    EXPECT_LE(ticksOverRest, 3) << "frames run in a second at rest";
    ASSERT_TRUE(waitEnded) << "a wait of " << kWaitSeconds << " s never ended at rest";
    EXPECT_GE(clockAtEnd - clockAtWait, kWaitSeconds - 1e-4) << "it ended early on the game's clock";
    EXPECT_LE(ticksOverWait, 3) << "frames run through a wait at rest";
    EXPECT_EQ(lifted, std::optional<int>(1)) << "the click was played";
}

TEST(WindowTest, AWebAddressTheGameOpensReachesTheBrowserOpener) {
    const fs::path prefs = scratch("window_url.sqlite3");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
    app::AppOptions options;
    options.prefsPath = prefs.string();
    std::vector<std::string> said;
    const int code = app::runWindow(options, [&](long long frame) {
        if (frame == 3) {
            // The log also holds lines from before the call, so its length is noted and only what
            // follows is kept. Taking the smaller of the two lengths keeps the start inside the
            // list if the log became shorter in between.
            const size_t before = platform::Log::lines().size();
            platform::Application::OpenURL("http://example.invalid/rate");
            const auto& lines = platform::Log::lines();
            said.assign(lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())), lines.end());
        }
        return frame < 5;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(said, (std::vector<std::string>{"Opening http://example.invalid/rate", "Not a web address; not opened"}));
}

TEST(WindowTest, ASharedTextGoesOnTheClipboardAndThePlayerIsToldSo) {
    const fs::path prefs = scratch("window_share.sqlite3");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
    app::AppOptions options;
    options.prefsPath = prefs.string();
    const std::string text = "Bowlful daily puzzle 2027-01-04\n\U0001F7E9\U0001F7E8\nhttps://bowlful.games/play/#daily=2027-01-04";
    SDL_SetClipboardText("");
    std::string onClipboard;
    std::vector<std::string> said;
    const int code = app::runWindow(options, [&](long long frame) {
        if (frame == 3) {
            const size_t before = platform::Log::lines().size();
            platform::Application::Share(text);
            const auto& lines = platform::Log::lines();
            said.assign(lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())), lines.end());
            char* copied = SDL_GetClipboardText();
            onClipboard = copied ? copied : "";
            SDL_free(copied);
        }
        return frame < 5;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(onClipboard, text);
    EXPECT_EQ(said, std::vector<std::string>{"The shared text is on the clipboard"});
}

TEST(WindowTest, WithoutADisplayOrAStoreTheGameSaysWhyAndStops) {
    struct Case {
        std::string env, args;
        int code;
        std::string says;
    };
    const fs::path errFile = scratch("window_stderr.txt");
    // In the first case the unknown driver replaces the offscreen one for this command alone. The
    // second case keeps the offscreen driver inherited from this process and fails at its store
    // instead, as no folder can be made under /proc.
    for (const Case& c : {Case{"SDL_VIDEODRIVER=no-such-display", "--prefs " + scratch("p.sqlite3").string(),
                               app::kExitNoDisplay, "cannot open the game window"},
                          Case{"", "--prefs /proc/bowlful/prefs.sqlite3", app::kExitPrefs, "cannot be used"}}) {
        // The game runs as a process of its own, since its exit code and its error output are what
        // is tested. The path of the program is a literal joined to its neighbours at compile
        // time, and each case overwrites the error file of the one before.
        const std::string command = "env " + c.env + " " BOWLFUL_EXE " " + c.args + " 2>" + errFile.string();
        const int status = std::system(command.c_str());
        // The result of system is a wait status, not the exit code. The code can be taken out of
        // it only if the process ended normally.
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << command;
        std::ifstream in(errFile);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// ---------------------------------------------------------------------------------------
// Texts in their boxes

// A font whose every letter is as wide as 0.5 of its size and whose lines are 1.2 apart.
const app::TextMeasure kEvenLetters{[](std::string_view line, int px) { return static_cast<int>(line.size()) * px / 2; },
                                    [](int px) { return px * 6 / 5; }};

TEST(TextFit, AWideTextShrinksToAFloorThenWrapsAndShrinksFurtherOnlyWhenAWordIsTooLong) {
    struct Case {
        const char* name;
        const char* text;
        int px, boxW, boxH;
        int wantPx;
        const char* wantLines;
    };
    // Ten letters at 40 are 200 wide; at 36 they are 180 and fit. The floor is three quarters, 30:
    // there "ONE TWO THREE" is 195 wide and FOUR wraps. Two lines in a height of 60 need 25, as 26
    // gives 2 x 31. Twenty letters in one word fit at 20.
    for (const Case& c : {
             Case{"fits as it is", "UNDO", 40, 200, 60, 40, "UNDO"},
             Case{"no box: never shrinks", "A LONG CAPTION", 40, 0, 0, 40, "A LONG CAPTION"},
             Case{"a little wide: smaller on one line", "ABCDEFGHIJ", 40, 180, 60, 36, "ABCDEFGHIJ"},
             Case{"much too wide: wraps at the floor", "ONE TWO THREE FOUR", 40, 200, 120, 30, "ONE TWO THREE\nFOUR"},
             Case{"too tall when wrapped: smaller still", "ONE TWO THREE FOUR", 40, 200, 60, 25, "ONE TWO THREE\nFOUR"},
             Case{"one long word: shrinks past the floor", "ABCDEFGHIJKLMNOPQRST", 40, 200, 60, 20, "ABCDEFGHIJKLMNOPQRST"},
             Case{"its own lines stay", "ONE\nTWO", 40, 200, 40, 40, "ONE\nTWO"},
         }) {
        SCOPED_TRACE(c.name);
        const app::FittedText f = app::fitText(c.text, c.px, c.boxW, c.boxH, kEvenLetters);
        EXPECT_EQ(f.pixelSize, c.wantPx);
        EXPECT_EQ(f.lines, c.wantLines);
        EXPECT_TRUE(f.fits);
        // A width of 0 stands for no box, so there is no limit to compare with.
        if (c.boxW > 0) {
            EXPECT_LE(f.width, c.boxW);
        }
    }
}

TEST(TextFit, TheFontOfTheGameHasEveryLetterOfEveryLanguage) {
    app::Fonts fonts;
    TTF_Font* font = fonts.at(32);
    ASSERT_NE(font, nullptr) << "no font";
    for (const platform::ShippedCatalogue& file : platform::shippedCatalogues()) {
        const platform::Catalogue c = platform::readCatalogue(file.text, file.file);
        // The set names each missing letter once, however often it occurs, and keeps them in
        // order, so the one reported is the lowest.
        std::set<Uint32> missing;
        for (const auto& [english, translated] : c.texts) {
            // UTF-8 to code points.
            for (size_t i = 0; i < translated.size();) {
                const unsigned char b = static_cast<unsigned char>(translated[i]);
                // The first byte tells the length. For é, the bytes C3 A9, n is 2; the mask FF >>
                // 3 leaves 3 of the first byte, and 3 << 6 | 29 (hexadecimal) gives E9.
                const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                Uint32 cp = n == 1 ? b : b & (0xFF >> (n + 1));
                // The second condition ends the loop at the end of the text, so a letter cut short
                // does not read beyond it.
                for (int k = 1; k < n && i + k < translated.size(); ++k) cp = cp << 6 | (translated[i + k] & 0x3F);
                i += n;
                // A line break is handled by the layout and needs no glyph, so it is not counted
                // as missing.
                if (cp != '\n' && !TTF_GlyphIsProvided32(font, cp)) missing.insert(cp);
            }
        }
        EXPECT_TRUE(missing.empty()) << fonts.path() << " lacks " << missing.size() << " letters of " << file.file
                                     << ", the first U+" << std::hex << (missing.empty() ? 0 : *missing.begin());
    }
}

}  // namespace
