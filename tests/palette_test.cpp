// The ball sheets stay readable: every two colours a board deals look apart, with normal
// vision and for each of the three kinds of dichromat.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/resources.h"
#include "scenes/BoardScene.h"
#include "scenes/ColourDistance.h"
#include "scenes/Skins.h"

namespace {

using namespace bowlful;
using colour::Vision;

TEST(ColourDistance, Ciede2000MatchesThePublishedTestData) {
    // Pairs and differences from Sharma, Wu and Dalal (2005), table 1: a hue near blue, the
    // grey axis, large differences, and the hue-angle wrap that naive versions get wrong.
    struct Pair {
        colour::Lab a, b;
        double want;
    };
    const Pair pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
    };
    for (const Pair& p : pairs) {
        EXPECT_NEAR(colour::ciede2000(p.a, p.b), p.want, 5e-5) << p.want;
        EXPECT_NEAR(colour::ciede2000(p.b, p.a), p.want, 5e-5) << "either way round";
    }
    // sRGB white is L* 100 with no colour; the simulation keeps greys grey.
    const colour::Lab white = colour::toLab({255, 255, 255, 255});
    EXPECT_NEAR(white[0], 100, 0.01);
    EXPECT_NEAR(colour::distance({128, 128, 128, 255}, {128, 128, 128, 255}, Vision::Deuteranopia), 0, 1e-9);
    EXPECT_NEAR(colour::distance({229, 57, 53, 255}, {67, 160, 71, 255}, Vision::Deuteranopia), 5.2, 0.05)
        << "red and green look alike to a deuteranope";
}

TEST(ColourDistance, EachDichromacySeesThePrimariesAsPublished) {
    // Each primary through the published severity-1.0 matrix (its column, clamped to the gamut)
    // and encoded back to 8-bit sRGB by hand: the simulated primary must look like that colour.
    struct Case {
        Vision vision;
        platform::Color primary, seen;
    };
    constexpr platform::Color kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
    const Case cases[] = {
        {Vision::Deuteranopia, kRed, {163, 144, 0, 255}}, {Vision::Deuteranopia, kGreen, {239, 214, 58, 255}},
        {Vision::Deuteranopia, kBlue, {0, 61, 251, 255}}, {Vision::Protanopia, kRed, {109, 95, 0, 255}},
        {Vision::Protanopia, kGreen, {255, 229, 0, 255}}, {Vision::Protanopia, kBlue, {0, 89, 255, 255}},
        {Vision::Tritanopia, kRed, {255, 0, 15, 255}},    {Vision::Tritanopia, kGreen, {0, 247, 217, 255}},
        {Vision::Tritanopia, kBlue, {0, 107, 150, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(colour::visionName(c.vision)) + " " + std::to_string(c.primary.r) + "," +
                     std::to_string(c.primary.g) + "," + std::to_string(c.primary.b));
        EXPECT_LT(colour::ciede2000(colour::toLab(c.primary, c.vision), colour::toLab(c.seen)), 0.5);
        EXPECT_LT(colour::ciede2000(colour::toLab({200, 200, 200, 255}, c.vision), colour::toLab({200, 200, 200, 255})), 0.05)
            << "a grey stays the same grey";
    }
}

// The closest two colours of a sheet among those a board deals, and how many pairs are
// closer than 10.
struct Spread {
    double closest = 1e9;
    int below10 = 0;
};
Spread spreadOf(const std::string& sheet, Vision vision) {
    registerSkins();
    int colours = 0;
    for (const BoardSceneData& d : boardSceneData()) colours = std::max(colours, d.Rmax);
    const auto sprites = platform::Resources::loadAll(sheet);
    Spread s;
    for (int i = 1; i <= colours; ++i)
        for (int j = i + 1; j <= colours; ++j) {
            const double d = colour::distance(sprites[static_cast<size_t>(i)]->fill, sprites[static_cast<size_t>(j)]->fill, vision);
            s.closest = std::min(s.closest, d);
            s.below10 += d < 10;
        }
    return s;
}

TEST(Palettes, EveryTwoColoursOfASheetLookApartForEveryEye) {
    for (const std::string& sheet : ballSheetNames())
        for (Vision vision : colour::kVisions) {
            SCOPED_TRACE(sheet + " " + colour::visionName(vision));
            const Spread s = spreadOf(sheet, vision);
            EXPECT_GE(s.closest, 10.0);
            EXPECT_EQ(s.below10, 0);
        }
}

}  // namespace
