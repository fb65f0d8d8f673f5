#include "Resampler.h"

#include <algorithm>
#include <cmath>

namespace brivane
{
Resampler::Resampler()
    : oversampler (2, oversamplingOrder,
                   juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                   false, true)
{
    for (auto* filter : { &preFilter, &postFilter })
    {
        filter->type = IIRFilter::chebyshev2;
        filter->passbandAmplitude = -0.1f;
        filter->stopbandAmplitude = -90.0f;
        filter->transitionWidth = 1.0f;
    }
}

void Resampler::prepare (RenderSpec& spec)
{
    sampleRate = spec.sampleRate;
    sampleHold.prepare (spec.numChannels);
    // The filters design once in prepare: give them the frequency first, or the first
    // blocks would run through a design at the filter's own default frequency.
    for (auto* filter : { &preFilter, &postFilter })
        filter->frequency = filterFrequency;
    preFilter.prepare (spec);
    postFilter.prepare (spec);
    oversampler.initProcessing ((size_t) std::max (0, spec.maximumBlockSize));
    workBuffer.setSize (2, oversamplingFactor * std::max (0, spec.maximumBlockSize));
    workBuffer.clear();
}

void Resampler::reset() noexcept
{
    sampleHold.reset();
    preFilter.reset();
    postFilter.reset();
}

void SampleHold::prepare (int numChannels)
{
    heldValues.assign ((size_t) std::max (0, numChannels), 0.0);
}

void SampleHold::reset() noexcept
{
    holdPhase = 0.0;
    std::fill (heldValues.begin(), heldValues.end(), 0.0);
}

void SampleHold::process (juce::dsp::AudioBlock<float>& block, double step) noexcept
{
    const auto total = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) heldValues.size());

    for (int k = 0; k < total; ++k)
    {
        double whole = 0.0;
        const double f = std::modf (holdPhase, &whole);

        if (whole == 0.0)
        {
            const int next = k + 1 < total ? k + 1 : k;
            for (int c = 0; c < numChannels; ++c)
            {
                const float* w = block.getChannelPointer ((size_t) c);
                heldValues[(size_t) c] = (double) w[k] + f * (double) (w[next] - w[k]);
            }
            holdPhase = std::max (f + step, 1.0);
        }

        holdPhase -= 1.0;

        for (int c = 0; c < numChannels; ++c)
            block.getChannelPointer ((size_t) c)[k] = (float) heldValues[(size_t) c];
    }
}

void Resampler::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = std::min (info.numSamples, workBuffer.getNumSamples() / oversamplingFactor);
    const int numChannels = std::min (buffer.getNumChannels(), 2);

    if (preFilterOn)
    {
        preFilter.frequency = filterFrequency;
        preFilter.render (buffer, info);
    }

    if (n > 0 && numChannels > 0)
    {
        for (int c = 0; c < numChannels; ++c)
            workBuffer.copyFrom (c, 0, buffer, c, 0, n);

        const juce::dsp::AudioBlock<float> input (workBuffer.getArrayOfWritePointers(),
                                                  (size_t) numChannels, (size_t) n);
        auto upsampled = oversampler.processSamplesUp (input);

        // The hold works in place on the oversampler's up-sampled block.
        sampleHold.process (upsampled, (double) oversamplingFactor * sampleRate / targetRate);

        juce::dsp::AudioBlock<float> output (workBuffer.getArrayOfWritePointers(),
                                             (size_t) numChannels, (size_t) n);
        oversampler.processSamplesDown (output);

        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom (c, 0, workBuffer, c, 0, n);
    }

    if (postFilterOn)
    {
        postFilter.frequency = filterFrequency;
        postFilter.render (buffer, info);
    }
}
}
