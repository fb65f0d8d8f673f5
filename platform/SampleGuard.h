#pragma once

#include <cmath>

namespace brivane
{
    // No signal goes beyond 10^30 (+600 dBFS), only a fault upstream. A sample beyond it, or
    // not finite, would latch in recursive state; near the float limit it overflows there.
    inline constexpr float runawayLevel = 1.0e30f;

    // Every sample whose magnitude is not at most ceiling (NaN included) becomes 0; the rest
    // stay as they are, bit for bit. Each is written back whatever it holds, so that the loop
    // vectorises.
    inline void zeroBeyond (float* x, int n, float ceiling) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] = std::abs (x[i]) <= ceiling ? x[i] : 0.0f;
    }
}
