#pragma once
// How far apart two colours look, for keeping the ball sheets readable: the CIEDE2000
// difference of their CIELAB values (sRGB, D65), as seen with normal vision or through a
// simulation of one of the three dichromacies: deuteranopia (the most common colour blindness)
// and protanopia (both red-green) and tritanopia (blue-yellow). The simulation is Machado,
// Oliveira and Fernandes 2009 at full severity, applied to linear RGB. Around 10 and above, two
// balls read as different colours at a glance; below 5 they are easily mistaken.

#include <array>

#include "platform/types.h"

namespace bowlful::colour {

using Lab = std::array<double, 3>;  // L*, a*, b*

enum class Vision { Normal, Deuteranopia, Protanopia, Tritanopia };
inline constexpr Vision kVisions[] = {Vision::Normal, Vision::Deuteranopia, Vision::Protanopia, Vision::Tritanopia};
const char* visionName(Vision vision);  // "normal", "deuteranopia", ...

Lab toLab(platform::Color c, Vision vision = Vision::Normal);
double ciede2000(const Lab& a, const Lab& b);
inline double distance(platform::Color a, platform::Color b, Vision vision = Vision::Normal) {
    return ciede2000(toLab(a, vision), toLab(b, vision));
}

}  // namespace bowlful::colour
