#include "Resampler.h"

#include <core/dsp/Silence.h>

#include <algorithm>
#include <cmath>

namespace brivane
{
Resampler::Resampler()
    : oversampler ((int) oversamplingOrder)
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
    oversampler.initProcessing (std::max (0, spec.maximumBlockSize));
    maximumBlockSize = std::max (0, spec.maximumBlockSize);
    silence.assign ((size_t) maximumBlockSize, 0.0f);
    discarded.assign ((size_t) maximumBlockSize, 0.0f);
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

bool SampleHold::isAtRest() const noexcept
{
    return std::all_of (heldValues.begin(), heldValues.end(), [] (double v) { return v == 0.0; });
}

void SampleHold::process (float* pairs, int numPairs, int numChannels, double step) noexcept
{
    // Holding zeros over silence gives silence: only the phase moves, and no channel is
    // taken or written.
    if (isAtRest() && isSilent (pairs, 2 * numPairs))
        advance (numPairs, step);
    else
        holdOver (pairs, numPairs, std::min (numChannels, (int) heldValues.size()), step);
}

void SampleHold::advance (int numPairs, double step) noexcept
{
    // The pairs left of a hold the last block began come first. Then, while a hold starts
    // from a phase in [0, 1) and ends within the block, holdOver takes phase + step, that
    // sum's whole part in pairs and leaves its fraction: the same steps on a short chain,
    // the whole part being the step's or one more. Anything else is left to holdOver.
    int k = 0;
    if (step >= 1.0 && step < 0x1p30 && holdPhase < 0x1p30)
    {
        if (holdPhase >= 1.0)
        {
            const double run = std::min ((double) numPairs, std::floor (holdPhase));
            holdPhase -= run;
            k = (int) run;
        }

        const double low = std::floor (step), high = low + 1.0;
        while (holdPhase >= 0.0 && holdPhase < 1.0)
        {
            const double before = holdPhase;
            const double sum = holdPhase + step;
            const double whole = low + (sum >= high ? 1.0 : 0.0);
            if (whole > (double) (numPairs - k))
                break;
            holdPhase = sum - whole;
            const auto run = (int) whole;
            k += run;
            // A hold that leaves the phase where it found it repeats until the block ends.
            if (holdPhase == before)
                k += (numPairs - k) / run * run;
        }
    }
    holdOver (nullptr, numPairs - k, 0, step);
}

void SampleHold::holdOver (float* pairs, int numPairs, int heldChannels, double step) noexcept
{
    double* held = heldValues.data();
    const bool resting = heldChannels == 0;

    for (int k = 0; k < numPairs;)
    {
        const double phaseBefore = holdPhase;

        // The phase's whole part is 0 exactly when it lies within (-1, 1); it is then
        // its own fraction.
        if (holdPhase > -1.0 && holdPhase < 1.0)
        {
            const double f = holdPhase;
            const int next = k + 1 < numPairs ? k + 1 : k;
            for (int c = 0; c < heldChannels; ++c)
            {
                const float w = pairs[2 * k + c];
                held[c] = (double) w + f * (double) (pairs[2 * next + c] - w);
            }
            holdPhase = std::max (f + step, 1.0);
        }

        // Pairs whose phase is 1 or more only repeat the held values. Taking 1 from such
        // a phase is exact, so the phase drops by the number of those pairs at once,
        // to exactly what one step per pair would leave.
        int run = 1;
        if (holdPhase >= 1.0 && holdPhase < 0x1p52)
            run = (int) std::min ((double) (numPairs - k), std::floor (holdPhase));
        holdPhase -= (double) run;

        for (int c = 0; c < heldChannels; ++c)
        {
            const auto value = (float) held[c];
            for (int j = k; j < k + run; ++j)
                pairs[2 * j + c] = value;
        }
        k += run;

        // At rest a step that leaves the phase where it found it is taken again the same
        // way while the block has a whole run left (a step that ended the block was cut
        // short, and nothing is left): those steps change nothing, so they are skipped.
        if (resting && holdPhase == phaseBefore)
            k += (numPairs - k) / run * run;
    }
}

void Resampler::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = std::min (info.numSamples, maximumBlockSize);
    const int numChannels = std::min (buffer.getNumChannels(), 2);

    if (preFilterOn)
    {
        preFilter.frequency = filterFrequency;
        preFilter.render (buffer, info);
    }

    if (n > 0 && numChannels > 0)
    {
        // A mono block runs silence through the second channel.
        const float* left = buffer.getReadPointer (0);
        const float* right = numChannels > 1 ? buffer.getReadPointer (1) : silence.data();
        const double step = (double) oversamplingFactor * sampleRate / targetRate;

        // Silence through an oversampler and a hold at rest comes out as the silence it
        // is, and only the hold's phase moves: the high-rate pairs are never written.
        if (sampleHold.isAtRest() && oversampler.restsOn (left, right, n))
        {
            sampleHold.advance (oversamplingFactor * n, step);
        }
        else
        {
            float* upsampled = oversampler.processSamplesUp (left, right, n);
            sampleHold.process (upsampled, oversamplingFactor * n, numChannels, step);
            oversampler.processSamplesDown (buffer.getWritePointer (0), numChannels > 1 ? buffer.getWritePointer (1) : discarded.data(), n);
        }
    }

    if (postFilterOn)
    {
        postFilter.frequency = filterFrequency;
        postFilter.render (buffer, info);
    }
}
}
