#pragma once

#include <products/halcyra/modules/SineTable.h>

namespace brivane
{
    // Table sine oscillator with a per-sample frequency and optional per-sample phase
    // offsets (in cycles). Its phase is set only at construction, so it runs on across
    // rate changes and resets.
    class SimpleLFO
    {
    public:
        void setSampleRate (float sampleRate) noexcept { phaseIncrement = 1.0f / sampleRate; }
        void generateBlock (const float* frequencyHz, const float* phaseOffsets, float* output, int numSamples) noexcept;

        float phase = 0.0f;
        float phaseIncrement = 1.0f / 44100.0f;
        SineTable table;
    };
}
