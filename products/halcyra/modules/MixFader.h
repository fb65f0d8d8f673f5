#pragma once

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>

namespace brivane
{
    // Blends two buffers by a ramped amount: output = a × (1 − m) + b × m.
    class MixFader
    {
    public:
        void setTarget (float amount) noexcept { ramp.setTarget (amount); }

        // output may be a; the first numSamples of every channel of output.
        void render (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                     int numSamples) noexcept;
        void render (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                     RenderInfo& info) noexcept
        {
            render (output, a, b, info.numSamples);
        }

        // A blend of zeros (every bit clear) in place of a with zeros that gives them back
        // unchanged over n samples, the ramp still: the ramp moves on and true comes back.
        bool restsOnZeros (int n) noexcept;

        LinearRamp ramp { 0.015f, 44100.0 };
    };
}
