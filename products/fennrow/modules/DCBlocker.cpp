#include "DCBlocker.h"

namespace AudioPlugins
{
void DCBlocker::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    for (auto& filter : filters)
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (sampleRate, 10.0f);
}

void DCBlocker::reset()
{
    for (auto& filter : filters)
        filter.reset();
}

void DCBlocker::processImpl (float* sample, int channel)
{
    *sample = filters[channel].processSample (*sample);
}

void DCBlocker::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    const int numChannels = juce::jmin (numOutputChannels, maximumChannels);
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < numChannels; ++c)
            processImpl (output[c] + i, c);
}
}
