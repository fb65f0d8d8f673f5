#pragma once

#include <products/halcyra/modules/SineTable.h>

#include <cmath>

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

        // Moves the phase as generateBlock would, for a block whose values nobody reads.
        void advance (const float* frequencyHz, int numSamples) noexcept;
        // The same at one frequency for the whole block, in a few jumps.
        void advance (float frequencyHz, int numSamples) noexcept;

        float phase = 0.0f;
        float phaseIncrement = 1.0f / 44100.0f;
        SineTable table;

    private:
        void step (float frequencyHz) noexcept { stepBy (frequencyHz * phaseIncrement); }

        void stepBy (float increment) noexcept
        {
            phase += increment;
            if (phase >= 1.0f)
                phase -= 1.0f;
            else if (phase < 0.0f)
                phase += 1.0f;
            if (! (phase >= 0.0f && phase < 1.0f))
                phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
        }
    };
}
