#pragma once
// The game's random generator as a plain value (xorshift128): whoever holds one owns its whole
// stream, so two deals on two threads never draw from each other's. platform::Random is the
// same generator kept for the scripts.

#include <array>
#include <cstdint>

namespace bowlful {

class Xorshift128 {
public:
    using State = std::array<std::uint32_t, 4>;

    Xorshift128() = default;
    explicit Xorshift128(const State& s) : s_(s) {}
    // Seeded: each word from the one before by the Knuth multiplier, so nearby seeds diverge.
    explicit Xorshift128(int seed) {
        std::uint32_t x = static_cast<std::uint32_t>(seed);
        for (auto& word : s_) {
            word = x;
            x = 1812433253u * (x ^ (x >> 30)) + 1u;
        }
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // never all zero
    }

    const State& state() const { return s_; }

    std::uint32_t next() {
        const std::uint32_t t = s_[0] ^ (s_[0] << 11);
        s_[0] = s_[1];
        s_[1] = s_[2];
        s_[2] = s_[3];
        s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
        return s_[3];
    }

    // Uniform integer in [minInclusive, maxExclusive); minInclusive for an empty range.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(static_cast<std::int64_t>(minInclusive) + next() % span);
    }

private:
    State s_{123456789u, 362436069u, 521288629u, 88675123u};
};

}  // namespace bowlful
