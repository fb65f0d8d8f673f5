#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fennrow
{
    // What leaves the plug-in: never a non-finite sample, never beyond ±10^0.9 (+18 dB).
    struct FennrowOutputProtection
    {
        static const float limit; // 10^0.9 in single precision, 7.943282

        // Non-finite samples become 0, the rest is limited to ±limit.
        static void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

        // Non-finite samples, and finite ones far beyond any signal, become 0 (the input side:
        // they would latch in recursive state).
        static void replaceNonFinite (float* samples, int numSamples) noexcept;
    };
}
