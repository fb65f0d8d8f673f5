/*
 * Removes constant offset from the signal with a first-order 10 Hz high-pass per channel; prepare
 * must run first, since the coefficients depend on the sample rate.
 */
#include "DCBlocker.h"

namespace AudioPlugins
{
void DCBlocker::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    for (int c = 0; c < maximumChannels; ++c)
        filters.setCoefficients (c, *juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (sampleRate, 10.0f));
}

void DCBlocker::reset()
{
    filters.reset();
}

void DCBlocker::processImpl (float* sample, int channel)
{
    *sample = filters.process (*sample, channel);
}

void DCBlocker::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    // The clamp keeps to channels that prepare gave coefficients.
    processBlock (filters, output, juce::jmin (numOutputChannels, maximumChannels), numSamples);
}
}
