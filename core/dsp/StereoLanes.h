#pragma once

#include <cstdint>

namespace brivane
{
    // Four single-precision lanes that the compiler maps to one SIMD register (SSE on
    // x86-64). Two stereo signals, or the two paths of one, run side by side with the
    // same operations in the same order as one channel at a time would, so results
    // stay bit-identical; the files using these build with -ffp-contract=off so that
    // no multiply and add are ever fused.
    using Lanes = float __attribute__ ((vector_size (16)));
    using LaneMask = std::int32_t __attribute__ ((vector_size (16)));

    inline Lanes lanes (float a, float b, float c, float d) noexcept { return Lanes { a, b, c, d }; }
    inline Lanes splat (float v) noexcept { return Lanes { v, v, v, v }; }

    // Lanes where the mask is set take a, the others b, bit for bit.
    inline Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept
    {
        return (Lanes) (((LaneMask) a & mask) | ((LaneMask) b & ~mask));
    }

    // What the framework's filters do to their state after each block: anything within
    // 1e-8 of zero, and anything that is not a number, becomes 0.
    inline Lanes snapToZero (Lanes v) noexcept
    {
        const LaneMask keep = (v < splat (-1.0e-8f)) | (v > splat (1.0e-8f));
        return (Lanes) ((LaneMask) v & keep);
    }
}
