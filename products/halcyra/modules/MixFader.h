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

        LinearRamp ramp { 0.015f, 44100.0 };
    };
}
