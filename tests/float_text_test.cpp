// The web build's stand-ins for floating-point std::to_chars / std::from_chars must print and
// read exactly what the standard library does here: saved values and printed numbers are the
// same text in the browser as on the desktop.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "web/float_text.h"

namespace {

template <class F>
std::string native(F v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class F>
std::string ours(F v) {
    char buf[400];
    const auto r = bowlful::web::shortestText(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

TEST(FloatText, PrintsLikeTheStandardLibrary) {
    const float floats[] = {0.0f, -0.0f, 1, 35, 350, 0.35f, 0.1f, 1.0f / 3, 1e4f, 1e5f, 1e-3f, 1e-4f, 123456792.0f,
                            1e11f, 1234e5f, 1234e6f, 1234e-7f, 1234e-8f, 16777216.0f, 16777217.0f, 0.2f, 20.5f, -7.25f,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float f : floats) EXPECT_EQ(ours(f), native(f)) << "bits " << std::bit_cast<std::uint32_t>(f);
    const double doubles[] = {0.0, 1, 0.1, 1e23, 5e-324, 1.7976931348623157e308, 9007199254740993.0, 1e15, 1e16,
                              123456789012345678.0, 2.5e-5, 1.0 / 3};
    for (double d : doubles) EXPECT_EQ(ours(d), native(d)) << d;
}

// Every power of two (where the rounding interval is lopsided) and a spread of random bits.
TEST(FloatText, PrintsLikeTheStandardLibraryAcrossTheRange) {
    int mismatches = 0;
    auto check = [&](auto v) {
        if (ours(v) != native(v) && ++mismatches <= 10) ADD_FAILURE() << native(v) << " printed as " << ours(v);
    };
    for (std::uint32_t e = 0; e < 255; ++e) check(std::bit_cast<float>(e << 23));
    for (std::uint64_t e = 0; e < 2047; ++e) check(std::bit_cast<double>(e << 52));
    std::mt19937_64 rng(20261223);
    for (int i = 0; i < 300000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f)) check(f);
    }
    for (int i = 0; i < 100000; ++i) {
        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(d)) check(d);
    }
    // Short decimals, as the game writes them: rewards, scores, times.
    for (int i = -20000; i <= 20000; ++i) check(static_cast<float>(i) / 100);
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatText, TooSmallABufferIsRefused) {
    char buf[3];  // "0.35" needs four
    const auto r = bowlful::web::shortestText(buf, buf + sizeof buf, 0.35f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

// What the runner reads from a script line: the value, where reading stopped, and the error.
TEST(FloatText, ReadsLikeTheStandardLibrary) {
    const char* texts[] = {"0", "-0", "35", "0.35", "1e5", "1E-3", "2.5e+2", ".5", "5.", "1e", "1e+", "1.5e-45",
                           "1e50", "1e-50", "3.4028236e38", "inf", "-Infinity", "infinit", "nan", "nan(abc)",
                           "nan(", "", "-", ".", "+1", " 1", "0x10", "1x", "12abc", "--1", "e5", "00012.50"};
    for (const std::string text : texts) {
        const char* first = text.data();
        const char* last = first + text.size();
        float nv = -1, ov = -1;
        const auto n = std::from_chars(first, last, nv);
        const auto o = bowlful::web::parseText(first, last, ov);
        EXPECT_EQ(o.ec, n.ec) << '"' << text << '"';
        EXPECT_EQ(o.ptr - first, n.ptr - first) << '"' << text << '"';
        // A failed read leaves the value alone: the -1 both started with.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ov), std::bit_cast<std::uint32_t>(nv)) << '"' << text << '"';
        double nd = -1, od = -1;
        const auto dn = std::from_chars(first, last, nd);
        const auto dd = bowlful::web::parseText(first, last, od);
        EXPECT_EQ(dd.ec, dn.ec) << '"' << text << "\" as double";
        EXPECT_EQ(dd.ptr - first, dn.ptr - first) << '"' << text << "\" as double";
        EXPECT_EQ(std::bit_cast<std::uint64_t>(od), std::bit_cast<std::uint64_t>(nd)) << '"' << text << "\" as double";
    }
}

// Whatever it prints, it reads back to the same bits.
TEST(FloatText, PrintedValuesReadBack) {
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(f)) continue;
        const std::string text = ours(f);
        float back = 0;
        bowlful::web::parseText(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(f)) << text;
    }
}

}  // namespace
