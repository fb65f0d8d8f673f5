/*
 * Blends two buffers through one ramp, or tells the caller that a blend of zeros can be skipped
 * and moves the ramp on instead.
 */
#include "MixFader.h"

#include <platform/Silence.h>

namespace brivane
{
bool MixFader::restsOnZeros (int n) noexcept
{
    const float m = ramp.target;
    // A finite m passes even when one product is −0, since −0 + 0 is +0; an infinite or NaN m
    // fails.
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
    ramp.blend (a.getArrayOfReadPointers(), b.getArrayOfReadPointers(), output.getArrayOfWritePointers(), channels, n);
}
}
