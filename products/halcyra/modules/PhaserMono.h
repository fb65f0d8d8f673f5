#pragma once

#include <products/halcyra/modules/SimpleLFO.h>

#include <array>

namespace brivane
{
    // One channel of a phaser: up to 32 second-order all-pass stages (Q 0.5) swept
    // around a centre frequency by its own oscillator, with feedback and a 40 Hz
    // high-pass. The output holds only the filtered signal.
    class PhaserMono
    {
    public:
        static constexpr int maxStages = 32;
        static constexpr int maxBlock = 16384;

        void prepare (float sampleRate) noexcept;

        // output may be input; numSamples at most maxBlock.
        void processBlock (const float* input, const float* centreHz, const float* feedback, int stages, const float* rateHz,
                           const float* depth, const float* phaseOffsets, float* output, int numSamples) noexcept;

        float omegaScale = 0.0f;
        std::array<float, maxStages> y1 {}, y2 {}, x1 {}, x2 {};
        float feedbackState = 0.0f;
        std::array<float, maxBlock> sinOmega {}, cosOmega {}, omega {}, modulation {};
        float highPassCoefficient = 0.0f;
        float highPassState = 0.0f;
        SimpleLFO lfo;
        SineTable table;
    };
}
