// Prints how far apart the balls of every sheet look: the CIEDE2000 distance of every pair of
// the colours a board deals (the largest board's twelve), with normal vision and through a
// simulation of deuteranopia, then each sheet's closest pairs. Pairs below 10 are marked "<".
//
//   build/bench/palette_bench            every pair, then the summary
//   build/bench/palette_bench --summary  the summary only

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "scenes/BoardScene.h"
#include "scenes/ColourDistance.h"
#include "scenes/Skins.h"

using namespace bowlful;
using colour::Vision;

namespace {

constexpr double kReadable = 10;

std::string hex(platform::Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    const bool summaryOnly = argc > 1 && std::string(argv[1]) == "--summary";
    registerSkins();
    int colours = 0;
    for (const BoardSceneData& d : boardSceneData()) colours = std::max(colours, d.Rmax);

    std::vector<std::string> summary;
    for (const std::string& sheet : ballSheetNames()) {
        const auto sprites = platform::Resources::loadAll(sheet);
        if (!summaryOnly) std::printf("sheet %s, colours 0..%d\n", sheet.c_str(), colours - 1);
        for (Vision vision : {Vision::Normal, Vision::Deuteranopia}) {
            double least = 1e9;
            int below = 0;
            std::string closest;
            for (int i = 0; i < colours; ++i)
                for (int j = i + 1; j < colours; ++j) {
                    const platform::Color a = sprites[static_cast<size_t>(i) + 1]->fill;
                    const platform::Color b = sprites[static_cast<size_t>(j) + 1]->fill;
                    const double d = colour::distance(a, b, vision);
                    below += d < kReadable;
                    if (d < least) {
                        least = d;
                        closest = std::to_string(i) + "/" + std::to_string(j);
                    }
                    if (!summaryOnly && vision == Vision::Normal)
                        std::printf("  %2d %s / %2d %s  normal %5.1f%s  deuteranopia %5.1f%s\n", i, hex(a).c_str(), j,
                                    hex(b).c_str(), d, d < kReadable ? "<" : " ",
                                    colour::distance(a, b, Vision::Deuteranopia),
                                    colour::distance(a, b, Vision::Deuteranopia) < kReadable ? "<" : " ");
                }
            char line[160];
            std::snprintf(line, sizeof line, "%-2s %-12s closest %5.1f (colours %s), pairs below %.0f: %d", sheet.c_str(),
                          vision == Vision::Normal ? "normal" : "deuteranopia", least, closest.c_str(), kReadable, below);
            summary.push_back(line);
        }
    }
    std::printf("%s", summaryOnly ? "" : "\n");
    for (const std::string& s : summary) std::printf("%s\n", s.c_str());
}
