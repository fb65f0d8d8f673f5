#pragma once

#include <cstdint>

namespace brivane::audiogen
{
    // xoshiro256** seeded through splitmix64: integer arithmetic only, so a seed gives the
    // same sequence on every machine and compiler.
    class Random
    {
    public:
        explicit Random (std::uint64_t seed) noexcept
        {
            for (auto& word : state)
            {
                seed += 0x9e3779b97f4a7c15ull;
                auto z = seed;
                z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
                z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
                word = z ^ (z >> 31);
            }
        }

        std::uint64_t next() noexcept
        {
            const auto result = rotl (state[1] * 5, 7) * 9;
            const auto t = state[1] << 17;
            state[2] ^= state[0];
            state[3] ^= state[1];
            state[1] ^= state[2];
            state[0] ^= state[3];
            state[2] ^= t;
            state[3] = rotl (state[3], 45);
            return result;
        }

        // [0, 1)
        double uniform() noexcept { return (double) (next() >> 11) * 0x1.0p-53; }

        // [lo, hi)
        double uniform (double lo, double hi) noexcept { return lo + (hi - lo) * uniform(); }

        // Zero mean, unit variance, bell-shaped (sum of four uniforms): no libm call, so the
        // noise itself cannot differ between platforms.
        double gaussian() noexcept
        {
            const auto sum = uniform() + uniform() + uniform() + uniform();
            return (sum - 2.0) * 1.7320508075688772;
        }

        double sign() noexcept { return (next() >> 63) != 0 ? 1.0 : -1.0; }

    private:
        static std::uint64_t rotl (std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

        std::uint64_t state[4] {};
    };
}
