#pragma once

#include <algorithm>
#include <cmath>

namespace AudioPlugins
{
    // Positive-half compression shared by the 12AX7 and 6U8A stages: a gain of
    // 0.9924837 below 1.5, falling towards 0.4473253 above it.
    inline float compressPositiveHalf (float x) noexcept
    {
        const double v = x;
        if (v <= 0.0)
            return x;
        return (float) (v * (0.5451584 * std::exp (-0.3241584 * std::max (v - 1.5, 0.0)) + 0.4473253));
    }
}
