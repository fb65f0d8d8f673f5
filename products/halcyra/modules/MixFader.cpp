#include "MixFader.h"

#include <platform/Silence.h>

namespace brivane
{
bool MixFader::restsOnZeros (int n) noexcept
{
    const float m = ramp.target;
    if (ramp.stepsLeft != 0 || ! bitsClear (0.0f * m + 0.0f * (1.0f - m)))
        return false;
    ramp.advance (n);
    return true;
}

void MixFader::render (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                       int n) noexcept
{
    const int channels = juce::jmin (output.getNumChannels(), a.getNumChannels(), b.getNumChannels());
    n = juce::jlimit (0, juce::jmin (output.getNumSamples(), a.getNumSamples(), b.getNumSamples()), n);
    if (channels == 0)
    {
        for (int i = 0; i < n; ++i)
            ramp.next();
        return;
    }

    // One ramp step per sample for all channels: each channel replays the same ramp.
    const auto start = ramp;
    for (int c = 0; c < channels; ++c)
    {
        ramp = start;
        const float* pa = a.getReadPointer (c);
        const float* pb = b.getReadPointer (c);
        float* out = output.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float m = ramp.next();
            out[i] = pb[i] * m + pa[i] * (1.0f - m);
        }
    }
}
}
