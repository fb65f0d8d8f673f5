/*
 * Turns the depth and mode into settings for the shared oscillator and delay line, and raises the
 * buffer's level before the delay.
 */
#include "fennrow_ChorusModule.h"

#include <cmath>

namespace fennrow
{
namespace
{
    const float inputGain = (float) std::pow (10.0, fennrow_ChorusModule::inputGainDecibels / 20.0);
}

fennrow_ChorusModule::fennrow_ChorusModule() : ModulatedDelayModule ("Chorus", { "Slow", "Fast" }) {}

void fennrow_ChorusModule::render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info)
{
    const float d = depth();
    const float rate = mode() == slow ? 0.505f : 0.83f;
    const float depthMs = (float) ((double) d * 12.16);
    // The two pieces meet at 0.25: 2 * 0.25 = 0.5.
    const float mix = d < 0.25f ? 2.0f * d : 0.5f;

    renderModulation (brivane::ModOsc::triangle, rate, 0.0f, 0.0f, 0.0f, info);

    const int n = juce::jlimit (0, buffer.getNumSamples(), info.numSamples);
    // Applied ahead of the delay, so the dry and the wet signal both get it.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGain (c, 0, n, inputGain);

    renderDelay (buffer, info, 0.00064f, depthMs / 1000.0f, true, mix);
}
}
