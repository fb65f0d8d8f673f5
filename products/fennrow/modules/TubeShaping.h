#pragma once

#include <core/dsp/StereoLanes.h>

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

    // The same on lanes 0 and 1 (lanes 2 and 3 unused). Up to 1.5 the exponent is -0,
    // whose exponential is exactly 1, so the library's exp runs only above 1.5.
    inline brivane::Lanes compressPositiveHalf (brivane::Lanes x) noexcept
    {
        const brivane::DoubleLanes v = brivane::widen (x);
        brivane::DoubleLanes e { 1.0, 1.0 };
        for (int c = 0; c < 2; ++c)
            if (v[c] > 1.5)
                e[c] = std::exp (-0.3241584 * (v[c] - 1.5));
        const brivane::DoubleLanes t = v * (0.5451584 * e + 0.4473253);
        return brivane::select (x <= brivane::splat (0.0f), x, brivane::narrow (t));
    }
}
