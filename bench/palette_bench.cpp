// Prints how far apart the balls of every sheet look: the CIEDE2000 distance of every pair of
// the colours a board deals (the largest board's twelve), with normal vision and through the
// simulations of deuteranopia, protanopia and tritanopia, then each sheet's closest pair for
// each vision. Pairs below 10 are marked "<".
//
//   build/bench/palette_bench            every pair, then the summary
//   build/bench/palette_bench --summary  the summary only
//   build/bench/palette_bench --search   nudges each sheet's colours as little as it can until
//                                        every pair is 10 apart for every vision, keeping each
//                                        colour's hue, and prints the colours to paste into
//                                        scenes/Skins.cpp
//
// The search is a greedy walk over 8-bit RGB: it moves one colour a few steps at a time while
// that lowers the shortfall below the bound (weighted heavily) plus how far every colour has
// drifted from the sheet's own (CIEDE2000, squared), halving the step when nothing helps.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "scenes/BoardScene.h"
#include "scenes/ColourDistance.h"
#include "scenes/Skins.h"

using namespace bowlful;
using colour::Vision;
using platform::Color;

namespace {

constexpr double kReadable = 10;          // ΔE00: two balls read as different colours
constexpr double kSearchTarget = 10.2;    // ΔE00 the search aims for, a little above the bound
constexpr double kShortfallWeight = 1e4;  // per squared ΔE00 below the target, against drift
constexpr double kMaxHueTurn = 12;        // degrees of CIELAB hue a chromatic colour may turn
constexpr double kChromatic = 15;         // CIELAB chroma above which a colour has a hue to keep
constexpr double kNeutralChroma = 12;     // how colourful a near-grey (white, grey) may become

std::string hex(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

int dealtColours() {
    int colours = 0;
    for (const BoardSceneData& d : boardSceneData()) colours = std::max(colours, d.Rmax);
    return colours;
}

std::vector<Color> sheetColours(const std::string& sheet, int colours) {
    const auto sprites = platform::Resources::loadAll(sheet);  // [0] is the sheet itself
    std::vector<Color> out;
    for (int i = 1; i <= colours; ++i) out.push_back(sprites[static_cast<size_t>(i)]->fill);
    return out;
}

struct Closest {
    double distance = 1e9;
    int a = 0, b = 0, below = 0;
};

Closest closestOf(const std::vector<Color>& colours, Vision vision) {
    Closest c;
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j) {
            const double d = colour::distance(colours[i], colours[j], vision);
            c.below += d < kReadable;
            if (d < c.distance) c = {d, static_cast<int>(i), static_cast<int>(j), c.below};
        }
    return c;
}

void printPairs(const std::vector<Color>& colours) {
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j) {
            std::printf("  %2zu %s / %2zu %s ", i, hex(colours[i]).c_str(), j, hex(colours[j]).c_str());
            for (Vision v : colour::kVisions) {
                const double d = colour::distance(colours[i], colours[j], v);
                std::printf(" %s %5.1f%s", colour::visionName(v), d, d < kReadable ? "<" : " ");
            }
            std::printf("\n");
        }
}

void printSummary(const std::string& sheet, const std::vector<Color>& colours) {
    for (Vision v : colour::kVisions) {
        const Closest c = closestOf(colours, v);
        std::printf("%-2s %-12s closest %5.1f (colours %d/%d, %s / %s), pairs below %.0f: %d\n", sheet.c_str(),
                    colour::visionName(v), c.distance, c.a, c.b, hex(colours[static_cast<size_t>(c.a)]).c_str(),
                    hex(colours[static_cast<size_t>(c.b)]).c_str(), kReadable, c.below);
    }
}

// --- the search ---

double hueOf(const colour::Lab& lab) { return std::atan2(lab[2], lab[1]) * 180 / 3.14159265358979323846; }
double chromaOf(const colour::Lab& lab) { return std::hypot(lab[1], lab[2]); }

// Whether `c` still belongs to the family of `from`: a red stays a red, a white stays a white.
bool keepsFamily(Color from, Color c) {
    const colour::Lab a = colour::toLab(from), b = colour::toLab(c);
    if (chromaOf(a) < kChromatic) return chromaOf(b) <= std::max(kNeutralChroma, chromaOf(a));
    double turn = std::fabs(hueOf(a) - hueOf(b));
    if (turn > 180) turn = 360 - turn;
    return turn <= kMaxHueTurn && chromaOf(b) >= kChromatic;
}

struct Search {
    std::vector<Color> from, now;

    double pairCost(size_t i, size_t j) const {
        double cost = 0;
        for (Vision v : colour::kVisions) {
            const double shortBy = std::max(0.0, kSearchTarget - colour::distance(now[i], now[j], v));
            cost += kShortfallWeight * shortBy * shortBy;
        }
        return cost;
    }
    double colourCost(size_t i) const {
        const double drift = colour::distance(from[i], now[i]);
        double cost = drift * drift;
        for (size_t j = 0; j < now.size(); ++j)
            if (j != i) cost += pairCost(i, j);
        return cost;
    }

    void run() {
        for (int step = 16; step >= 1; step /= 2) {
            for (bool moved = true; moved;) {
                moved = false;
                for (size_t i = 0; i < now.size(); ++i) {
                    const Color start = now[i];
                    double best = colourCost(i);
                    Color bestColour = start;
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dg = -1; dg <= 1; ++dg)
                            for (int db = -1; db <= 1; ++db) {
                                auto channel = [&](std::uint8_t v, int d) {
                                    return static_cast<std::uint8_t>(std::clamp(v + d * step, 0, 255));
                                };
                                const Color c{channel(start.r, dr), channel(start.g, dg), channel(start.b, db), start.a};
                                if (!keepsFamily(from[i], c)) continue;
                                now[i] = c;
                                const double cost = colourCost(i);
                                if (cost < best - 1e-9) best = cost, bestColour = c;
                            }
                    now[i] = bestColour;
                    moved |= bestColour.r != start.r || bestColour.g != start.g || bestColour.b != start.b;
                }
            }
        }
    }
};

void search(const std::string& sheet, const std::vector<Color>& colours) {
    Search s{colours, colours};
    s.run();
    std::printf("sheet %s\n", sheet.c_str());
    for (size_t i = 0; i < colours.size(); ++i)
        std::printf("  %2zu %s -> %s  moved %4.1f  {%d, %d, %d, 255},\n", i, hex(colours[i]).c_str(), hex(s.now[i]).c_str(),
                    colour::distance(colours[i], s.now[i]), s.now[i].r, s.now[i].g, s.now[i].b);
    printSummary(sheet, s.now);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    registerSkins();
    const int colours = dealtColours();
    std::vector<std::string> sheets;
    for (const std::string& sheet : ballSheetNames()) {
        const std::vector<Color> c = sheetColours(sheet, colours);
        bool again = false;  // a sheet sharing another's colours (the symbols sheet) is searched once
        for (const std::string& seen : sheets) again |= sheetColours(seen, colours) == c;
        sheets.push_back(sheet);
        if (mode == "--search") {
            if (!again) search(sheet, c);
        } else if (mode != "--summary") {
            std::printf("sheet %s, colours 0..%d\n", sheet.c_str(), colours - 1);
            printPairs(c);
        }
    }
    if (mode == "--search") return 0;
    std::printf("%s", mode == "--summary" ? "" : "\n");
    for (const std::string& sheet : ballSheetNames()) printSummary(sheet, sheetColours(sheet, colours));
}
