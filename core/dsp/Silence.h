#pragma once

#include <core/dsp/StereoLanes.h>
#include <platform/Silence.h>

#include <cmath>
#include <vector>

namespace brivane
{
    // Filter states in double precision that a sound leaves behind do not always reach zero:
    // with denormals flushed they can settle near the smallest normal double for good. Below
    // this level a state is lost in the rounding of whatever a sample of sound brings in (a
    // non-zero float is at least 1.4e-45, scaled by coefficients far above 1e-100), and it
    // rounds to a zero float. So while the input is silent such a filter's output is zero,
    // and leaving its state as it is changes no sample that follows.
    inline constexpr double negligibleState = 1.0e-200;

    inline bool isNegligible (const std::vector<double>& states) noexcept
    {
        for (const auto s : states)
            if (! (std::abs (s) < negligibleState))
                return false;
        return true;
    }

    inline bool isSilent (Lanes v) noexcept
    {
        const LaneMask m = (LaneMask) v << 1;
        return (m[0] | m[1] | m[2] | m[3]) == 0;
    }
}
