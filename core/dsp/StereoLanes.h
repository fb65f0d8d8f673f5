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
    // Two double-precision lanes, for the double-precision steps of lanes 0 and 1.
    using DoubleLanes = double __attribute__ ((vector_size (16)));
    using DoubleLaneMask = std::int64_t __attribute__ ((vector_size (16)));

    inline Lanes lanes (float a, float b, float c, float d) noexcept { return Lanes { a, b, c, d }; }
    inline Lanes splat (float v) noexcept { return Lanes { v, v, v, v }; }

    // Lanes where the mask is set take a, the others b, bit for bit.
    inline Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept
    {
        return (Lanes) (((LaneMask) a & mask) | ((LaneMask) b & ~mask));
    }

    // Lanes 0 and 1 converted exactly to double, and back (rounded as a float cast
    // rounds); lanes 2 and 3 come back as 0.
    inline DoubleLanes widen (Lanes v) noexcept { return DoubleLanes { (double) v[0], (double) v[1] }; }
    inline Lanes narrow (DoubleLanes v) noexcept { return Lanes { (float) v[0], (float) v[1], 0.0f, 0.0f }; }

    inline DoubleLanes select (DoubleLaneMask mask, DoubleLanes a, DoubleLanes b) noexcept
    {
        return (DoubleLanes) (((DoubleLaneMask) a & mask) | ((DoubleLaneMask) b & ~mask));
    }

    // What the framework's filters do to their state after each block: anything within
    // 1e-8 of zero, and anything that is not a number, becomes 0.
    inline Lanes snapToZero (Lanes v) noexcept
    {
        const LaneMask keep = (v < splat (-1.0e-8f)) | (v > splat (1.0e-8f));
        return (Lanes) ((LaneMask) v & keep);
    }
}
