/*
 * Turns two sRGB colours into one number for how different they look. A colour is first made
 * linear, then optionally passed through a matrix that imitates a colour blindness, and then
 * converted by way of XYZ to Lab. The difference formula works on two such Lab values, so both
 * must have been made with the same vision. Nothing here keeps state.
 */
#include "scenes/ColourDistance.h"

#include <algorithm>
#include <cmath>

namespace bowlful::colour {

namespace {

constexpr double kPi = 3.14159265358979323846;
double rad(double degrees) { return degrees * kPi / 180; }
double deg(double radians) { return radians * 180 / kPi; }

// Undoes the sRGB curve, giving 0 to 1. Value 10 is 0.0392, on the straight part, and gives about
// 0.003; 11 is 0.0431 and already takes the power branch.
double linear(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Machado et al. 2009, severity 1.0: what a dichromat sees, linear RGB to linear RGB.
using Simulation = double[3][3];
// Each row sums to 1 within rounding, here and in the two matrices below, so greys and white pass
// through unchanged.
constexpr Simulation kDeuteranopia = {
    {0.367322, 0.860646, -0.227968},
    {0.280085, 0.672501, 0.047413},
    {-0.011820, 0.042940, 0.968881},
};
constexpr Simulation kProtanopia = {
    {0.152286, 1.052583, -0.204868},
    {0.114503, 0.786281, 0.099216},
    {-0.003882, -0.048116, 1.051998},
};
constexpr Simulation kTritanopia = {
    {1.255528, -0.076749, -0.178779},
    {-0.078411, 0.930809, 0.147602},
    {0.004733, 0.691367, 0.303900},
};

// A null result means no simulation, and toLab then skips the matrix step.
const Simulation* simulationOf(Vision vision) {
    switch (vision) {
        case Vision::Normal: return nullptr;
        case Vision::Deuteranopia: return &kDeuteranopia;
        case Vision::Protanopia: return &kProtanopia;
        case Vision::Tritanopia: return &kTritanopia;
    }
    return nullptr;
}

}  // namespace

const char* visionName(Vision vision) {
    switch (vision) {
        case Vision::Normal: return "normal";
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Protanopia: return "protanopia";
        case Vision::Tritanopia: return "tritanopia";
    }
    return "?";
}

Lab toLab(platform::Color c, Vision vision) {
    double rgb[3] = {linear(c.r), linear(c.g), linear(c.b)};
    if (const Simulation* m = simulationOf(vision)) {
        // A separate buffer, since each output row reads all three input channels. The clamp is
        // needed because some weights are negative: pure blue under deuteranopia would give red
        // -0.228.
        double seen[3];
        for (int i = 0; i < 3; ++i)
            seen[i] = std::clamp((*m)[i][0] * rgb[0] + (*m)[i][1] * rgb[1] + (*m)[i][2] * rgb[2], 0.0, 1.0);
        std::copy(seen, seen + 3, rgb);
    }
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    auto f = [](double t) {
        // The cube root and the straight line meet at t = d * d * d, where both give 6/29, so the
        // curve has no jump. The line keeps the slope finite near black.
        constexpr double d = 6.0 / 29;
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29;
    };
    // Dividing by the D65 white point makes white come out as L* 100 with a* and b* close to 0.
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Sharma, Wu and Dalal (2005), "The CIEDE2000 colour-difference formula", with kL = kC = kH = 1.
double ciede2000(const Lab& p, const Lab& q) {
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // Near grey, g approaches 0.5 and stretches a* by half; for vivid colours it falls towards 0.
    // Two pure greys give 0 / 25^7, so there is no division by zero.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double c1p = std::hypot(a1, p[2]), c2p = std::hypot(a2, q[2]);
    auto hueOf = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hueOf(p[2], a1), h2 = hueOf(q[2], a2);
    const double dL = q[0] - p[0], dC = c2p - c1p;
    double dh = 0;
    // Takes the short way round the hue circle: from 350 to 10 the raw difference is -340, which
    // becomes 20. If either colour is grey it has no hue, and the difference stays 0.
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lMean = (p[0] + q[0]) / 2, cMean = (c1p + c2p) / 2;
    double hMean = h1 + h2;
    // The mean must lie on the short arc too: 350 and 10 give 0, not 180. With a grey, whose hue
    // is 0, the plain sum is already the other colour's hue.
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
        else if (h1 + h2 < 360) hMean = (h1 + h2 + 360) / 2;
        else hMean = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
                     0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cMeanP7 = std::pow(cMean, 7);
    const double rc = 2 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sc = 1 + 0.045 * cMean, sh = 1 + 0.015 * cMean * t;
    // Couples the chroma and hue terms. It matters only for vivid colours with a mean hue near
    // 275, since dTheta fades quickly on both sides.
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

}  // namespace bowlful::colour
