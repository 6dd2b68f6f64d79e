#include "scenes/Skins.h"

#include <iterator>

#include "board/BallSymbols.h"
#include "platform/resources.h"
#include "platform/words.h"
#include "profile/Milestones.h"

namespace bowlful {

using platform::Color;
using platform::english;
using platform::Resources;
using platform::Sprite;
using platform::SpriteKind;

namespace {

// The palettes keep every two colours a board deals (the first twelve) apart by a CIEDE2000
// distance of at least 10, with normal vision and for a deuteranope, a protanope and a
// tritanope too; build/bench/palette_bench prints the figures, and its --search nudged the
// colours there. Colours 12 and 13 are spares no board deals yet.
// Classic: bright, saturated colours.
constexpr Color kClassic[kSheetColours] = {
    {222, 47, 0, 255}, {37, 134, 205, 255}, {42, 136, 69, 255}, {255, 224, 34, 255},
    {150, 26, 189, 255}, {225, 128, 16, 255}, {76, 175, 194, 255}, {225, 39, 131, 255},
    {116, 69, 50, 255}, {195, 197, 93, 255}, {45, 5, 160, 255}, {240, 252, 242, 255},
    {84, 110, 122, 255}, {0, 121, 107, 255},
};
// Light and sweet, yet each hue its own: neighbours differ in hue or clearly in lightness.
constexpr Color kCandy[kSheetColours] = {
    {218, 80, 95, 255}, {0, 146, 255, 255}, {43, 205, 151, 255}, {245, 220, 4, 255},
    {198, 159, 223, 255}, {233, 176, 95, 255}, {123, 237, 254, 255}, {249, 99, 183, 255},
    {198, 133, 45, 255}, {248, 255, 136, 255}, {16, 99, 251, 255}, {235, 242, 242, 255},
    {150, 160, 175, 255}, {40, 180, 150, 255},
};
// Deep stones, kept apart by hue first: no two greens, blues or oranges alike.
constexpr Color kJewel[kSheetColours] = {
    {186, 2, 8, 255}, {62, 38, 177, 255}, {8, 141, 87, 255}, {247, 206, 63, 255},
    {156, 0, 231, 255}, {237, 110, 0, 255}, {51, 168, 170, 255}, {167, 24, 95, 255},
    {104, 73, 53, 255}, {138, 162, 86, 255}, {3, 29, 99, 255}, {233, 236, 208, 255},
    {60, 65, 75, 255}, {240, 130, 170, 255},
};

// The colours above by name, in the same order: each as a player would call it at a glance.
const std::vector<std::string> kClassicNames = {english("red"), english("blue"), english("green"), english("yellow"),
                                                english("purple"), english("orange"), english("turquoise"),
                                                english("pink"), english("brown"), english("olive"),
                                                english("indigo"), english("white"), english("grey"),
                                                english("teal")};
const std::vector<std::string> kCandyNames = {english("cherry"), english("blue"), english("mint"), english("lemon"),
                                              english("lilac"), english("peach"), english("sky blue"),
                                              english("pink"), english("caramel"), english("pale yellow"),
                                              english("royal blue"), english("white"), english("grey"),
                                              english("jade")};
const std::vector<std::string> kJewelNames = {english("ruby"), english("sapphire"), english("emerald"),
                                              english("gold"), english("amethyst"), english("amber"),
                                              english("turquoise"), english("garnet"), english("bronze"),
                                              english("olive"), english("navy"), english("pearl"), english("slate"),
                                              english("rose")};

void addSheet(const std::string& name, const Color (&colours)[kSheetColours], bool symbols, Color accent) {
    std::vector<Sprite> sprites;
    for (int c = 0; c < kSheetColours; ++c)
        // With symbols, colour c also carries its shape, for players who cannot tell colours apart.
        sprites.push_back({name + "_" + std::to_string(c), SpriteKind::Ball, colours[c], accent, symbols ? ballSymbol(c) : 0});
    Resources::addSheet(name, std::move(sprites));
}

struct BowlSkin {
    int number;
    Color fill, rim;
    int style;
};
constexpr BowlSkin kBowls[] = {
    {3, {180, 220, 255, 110}, {240, 250, 255, 230}, 0},  // clear glass
    {1, {255, 214, 170, 200}, {205, 133, 63, 255}, 1},   // wood
    {2, {200, 200, 210, 200}, {120, 120, 135, 255}, 2},  // steel
    {4, {255, 190, 220, 170}, {236, 64, 122, 255}, 0},   // rose glass
    {5, {255, 236, 150, 200}, {255, 179, 0, 255}, 2},    // gold
    {6, {170, 255, 200, 160}, {0, 150, 110, 255}, 1},    // jade
};

struct Backdrop {
    const char* name;
    Color top, bottom;
    int pattern;
};
constexpr Backdrop kBackdrops[] = {
    {"Back1", {72, 52, 160, 255}, {28, 20, 74, 255}, 0},    // night violet
    {"Back2", {255, 183, 77, 255}, {230, 81, 0, 255}, 1},    // sunset
    {"Back3", {77, 208, 225, 255}, {0, 96, 100, 255}, 2},    // lagoon
    {"Back4", {129, 199, 132, 255}, {27, 94, 32, 255}, 1},   // meadow
    {"Back5", {236, 64, 122, 255}, {74, 20, 140, 255}, 2},   // berry
};
// The milestone series (profile/Milestones.h), in the order it unlocks; patterns 3 and 4, rays
// and waves, are theirs alone.
constexpr Backdrop kMilestoneBackdrops[] = {
    {Milestones::kBackgrounds[0], {255, 213, 79, 255}, {191, 54, 12, 255}, 3},  // golden dawn
    {Milestones::kBackgrounds[1], {100, 255, 218, 255}, {13, 71, 161, 255}, 4},  // aurora
    {Milestones::kBackgrounds[2], {255, 138, 128, 255}, {136, 14, 79, 255}, 3},  // ruby
    {Milestones::kBackgrounds[3], {179, 157, 219, 255}, {26, 35, 126, 255}, 4},  // starlit sea
};
static_assert(std::size(kMilestoneBackdrops) == std::size(Milestones::kBackgrounds));

}  // namespace

std::string iconName(Icon icon) { return "icon." + std::to_string(static_cast<int>(icon)); }

const std::vector<std::string>& ballSheetNames() {
    static const std::vector<std::string> names = {"A", "B", "C", "S"};
    return names;
}

const std::vector<std::string>& ballColourNames(const std::string& sheet) {
    if (sheet == "B") return kCandyNames;
    if (sheet == "C") return kJewelNames;
    return kClassicNames;  // "A" and "S", the classic colours with symbols
}

const std::vector<std::string>& ballSymbolNames() {
    static const std::vector<std::string> names = {english("circle"), english("square"), english("triangle"),
                                                   english("star"), english("heart"), english("diamond"),
                                                   english("cross"), english("ring"), english("crown"),
                                                   english("moon"), english("bolt"), english("drop"),
                                                   english("flower"), english("spade")};
    return names;
}

const std::vector<int>& bowlSkinNumbers() {
    static const std::vector<int> numbers = {3, 1, 2, 4, 5, 6};
    return numbers;
}

const std::vector<std::string>& backgroundNames() {
    static const std::vector<std::string> names = {"Back1", "Back2", "Back3", "Back4", "Back5"};
    return names;
}

void registerSkins() {
    if (Resources::has("A")) return;
    addSheet("A", kClassic, false, {255, 255, 255, 255});
    addSheet("B", kCandy, false, {255, 255, 255, 255});
    addSheet("C", kJewel, false, {255, 236, 179, 255});
    addSheet("S", kClassic, true, {255, 255, 255, 255});
    for (const BowlSkin& b : kBowls)
        Resources::add({"bowl" + std::to_string(b.number), SpriteKind::Bowl, b.fill, b.rim, b.style});
    for (const Backdrop& b : kBackdrops) Resources::add({b.name, SpriteKind::Background, b.top, b.bottom, b.pattern});
    for (const Backdrop& b : kMilestoneBackdrops)
        Resources::add({b.name, SpriteKind::Background, b.top, b.bottom, b.pattern});
    for (int i = 1; i <= static_cast<int>(kLastIcon); ++i)
        Resources::add({iconName(static_cast<Icon>(i)), SpriteKind::Icon, {255, 255, 255, 255}, {}, i});
    // Panel pieces.
    // Cards are opaque: nothing of the board shows through a panel.
    Resources::add({"panel", SpriteKind::Flat, {255, 248, 231, 255}, {120, 80, 40, 255}, 0});
    Resources::add({"card.dark", SpriteKind::Flat, {38, 30, 70, 255}, {90, 78, 140, 255}, 0});
    Resources::add({"panel.dark", SpriteKind::Flat, {20, 16, 40, 200}, {}, 0});
    Resources::add({"button", SpriteKind::Flat, {255, 193, 7, 255}, {191, 120, 0, 255}, 1});
    Resources::add({"hint.from", SpriteKind::Flat, {255, 214, 0, 150}, {255, 240, 150, 255}, 0});
    Resources::add({"hint.to", SpriteKind::Flat, {105, 240, 120, 150}, {210, 255, 210, 255}, 0});
    Resources::add({"button.blue", SpriteKind::Flat, {41, 121, 255, 255}, {13, 71, 161, 255}, 1});
    Resources::add({"button.green", SpriteKind::Flat, {76, 175, 80, 255}, {27, 94, 32, 255}, 1});
    Resources::add({"button.worn", SpriteKind::Flat, {40, 36, 84, 255}, {22, 18, 48, 255}, 1});  // the skin in use
    Resources::add({"button.muted", SpriteKind::Flat, {92, 86, 108, 255}, {58, 53, 70, 255}, 1});  // a price out of reach
    Resources::add({"button.round", SpriteKind::Flat, {255, 255, 255, 60}, {255, 255, 255, 140}, 2});
    Resources::add({"badge", SpriteKind::Flat, {229, 57, 53, 255}, {255, 255, 255, 255}, 2});
    Resources::add({"meter.back", SpriteKind::Flat, {60, 40, 20, 255}, {}, 1});
    Resources::add({"meter.fill", SpriteKind::Flat, {255, 179, 0, 255}, {}, 1});
    Resources::add({"item", SpriteKind::Flat, {255, 236, 179, 255}, {191, 120, 0, 255}, 1});
}

}  // namespace bowlful
