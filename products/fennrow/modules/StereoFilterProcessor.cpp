#include "StereoFilterProcessor.h"

namespace AudioPlugins
{
void StereoFilterProcessor::prepareToPlay (double newSampleRate, int newMaximumBlockSize)
{
    ProcessorBase::prepareToPlay (newSampleRate, newMaximumBlockSize);
}

void StereoFilterProcessor::reset()
{
    for (auto& filter : filters)
        filter.reset();
}

void StereoFilterProcessor::setCoefficients (const juce::dsp::IIR::Coefficients<float>::Ptr& coefficients)
{
    for (auto& filter : filters)
        filter.coefficients = coefficients;
}

void StereoFilterProcessor::processImpl (float* sample, int channel)
{
    *sample = filters[channel].processSample (*sample);
}

void StereoFilterProcessor::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    const int numChannels = juce::jmin (numOutputChannels, maximumChannels);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            processImpl (output[c] + i, c);
}
}
