#include "SimpleLFO.h"

#include <cmath>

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
}
