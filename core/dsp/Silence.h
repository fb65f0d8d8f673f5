#pragma once

#include <core/dsp/StereoLanes.h>
#include <platform/Silence.h>

namespace brivane
{
    inline bool isSilent (Lanes v) noexcept
    {
        const LaneMask m = (LaneMask) v << 1;
        return (m[0] | m[1] | m[2] | m[3]) == 0;
    }
}
