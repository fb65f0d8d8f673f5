#include "SimpleLFO.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brivane
{
void SimpleLFO::generateBlock (const float* frequencyHz, const float* phaseOffsets, float* output, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float p = phase;
        if (phaseOffsets != nullptr)
        {
            p += phaseOffsets[i];
            if (p >= 1.0f)
                p -= 1.0f;
            // Offsets beyond one cycle are not given by the effects; keep the table read safe anyway.
            if (! (p >= 0.0f && p < 1.0f))
                p = std::isfinite (p) ? p - std::floor (p) : 0.0f;
        }

        int k;
        float t;
        SineTable::position ((float) ((double) p * 6.283185307179586), k, t);
        output[i] = SineTable::lookup (table.sine, k, t);

        step (frequencyHz[i]);
    }
}

void SimpleLFO::advance (const float* frequencyHz, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        step (frequencyHz[i]);
}

// Within one binade of the phase, [2^e, 2^(e+1)) with its spacing u, a phase is a whole
// number P of u, and adding the step d gives the nearest whole number to P + d/u: P plus d/u
// rounded, the same for every sample, unless d/u ends in exactly a half (then the even
// neighbour wins, which depends on P). So while the sums stay clear of the binade's top
// (2^24 u), many samples are one exact multiplication; the steps that cross into the next
// binade or wrap past 1 are taken one at a time.
void SimpleLFO::advance (float frequencyHz, int numSamples) noexcept
{
    const float d = frequencyHz * phaseIncrement;
    // Outside these bounds (a still, backward or runaway oscillator) every step is taken.
    if (! (d >= 0x1p-60f && d < 1.0f))
    {
        for (int i = 0; i < numSamples; ++i)
            stepBy (d);
        return;
    }

    constexpr std::int64_t binadeTop = std::int64_t { 1 } << 24;
    int n = numSamples;
    while (n > 0)
    {
        std::int64_t jump = 0;
        if (phase >= d && phase < 1.0f)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &phase, sizeof (bits));
            const std::uint32_t exponent = bits >> 23;
            const std::int64_t P = (std::int64_t) ((bits & 0x7fffffu) | 0x800000u);

            // d in units of u, exact: a power of two times d, a normal float.
            const std::uint32_t scaleBits = (277u - exponent) << 23;
            float scale;
            std::memcpy (&scale, &scaleBits, sizeof (scale));
            const float q = d * scale;
            const float whole = std::floor (q);
            const float fraction = q - whole;

            if (fraction != 0.5f)
            {
                const std::int64_t D = (std::int64_t) whole + (fraction > 0.5f ? 1 : 0);
                // Each sum before rounding stays below 2^24 u − u while P + D stays at or below 2^24 − 2.
                jump = D == 0 ? n : std::min<std::int64_t> (n, (binadeTop - 2 - P) / D);
                if (jump > 0)
                {
                    const auto moved = (std::uint32_t) (P + jump * D);
                    bits = (exponent << 23) | (moved & 0x7fffffu);
                    std::memcpy (&phase, &bits, sizeof (bits));
                }
            }
        }

        if (jump > 0)
            n -= (int) jump;
        else
        {
            stepBy (d);
            --n;
        }
    }
}
}
