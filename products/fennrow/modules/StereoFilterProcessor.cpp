/*
 * Filters up to two channels in place with the same first-order coefficients but separate states,
 * by the sample or by the block.
 */
#include "StereoFilterProcessor.h"

namespace AudioPlugins
{
void StereoFilterProcessor::prepareToPlay (double newSampleRate, int newMaximumBlockSize)
{
    ProcessorBase::prepareToPlay (newSampleRate, newMaximumBlockSize);
}

void StereoFilterProcessor::reset()
{
    filters.reset();
}

void StereoFilterProcessor::setCoefficients (const juce::dsp::IIR::Coefficients<float>::Ptr& coefficients)
{
    // Only the coefficients change; the states carry on. The pointer must not be null, as it is
    // dereferenced here.
    for (int c = 0; c < maximumChannels; ++c)
        filters.setCoefficients (c, *coefficients);
}

void StereoFilterProcessor::processImpl (float* sample, int channel)
{
    *sample = filters.process (*sample, channel);
}

void StereoFilterProcessor::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    processBlock (filters, output, juce::jmin (numOutputChannels, maximumChannels), numSamples);
}
}
