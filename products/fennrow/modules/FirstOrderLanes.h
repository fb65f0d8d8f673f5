#pragma once

#include <core/dsp/StereoLanes.h>

#include <juce_dsp/juce_dsp.h>

namespace AudioPlugins
{
    // A first-order section exactly as the framework's IIR filter runs one (out = b0 x + s;
    // s = b1 x - a1 out, in single precision), one channel per lane: lane c is channel c,
    // with its own coefficients and state.
    struct FirstOrderLanes
    {
        brivane::Lanes b0 {}, b1 {}, a1 {};
        brivane::Lanes state {};

        // Takes a first-order design of the framework's coefficient makers.
        void setCoefficients (int channel, const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
        {
            jassert (coefficients.getFilterOrder() == 1);
            const float* c = coefficients.getRawCoefficients();
            b0[channel] = c[0];
            b1[channel] = c[1];
            a1[channel] = c[2];
        }

        void reset() noexcept { state = brivane::Lanes {}; }

        brivane::Lanes process (brivane::Lanes x) noexcept
        {
            const brivane::Lanes out = (b0 * x) + state;
            state = (b1 * x) - (a1 * out);
            return out;
        }

        float process (float x, int channel) noexcept
        {
            const float out = (b0[channel] * x) + state[channel];
            state[channel] = (b1[channel] * x) - (a1[channel] * out);
            return out;
        }
    };

    // Runs a step over the samples of one or two channels in place, channel c in lane c.
    // With one channel, lane 1 repeats channel 0 and its results are dropped: a stage
    // run this way puts lane 1's state back afterwards, so that channel 1 keeps its own.
    template <typename Step>
    inline void processLanes (float** channels, int numChannels, int numSamples, Step&& step) noexcept
    {
        float* const left = channels[0];
        if (numChannels > 1)
        {
            float* const right = channels[1];
            for (int i = 0; i < numSamples; ++i)
            {
                const brivane::Lanes y = step (brivane::lanes (left[i], right[i], 0.0f, 0.0f));
                left[i] = y[0];
                right[i] = y[1];
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                left[i] = step (brivane::lanes (left[i], left[i], 0.0f, 0.0f))[0];
        }
    }

    // Lane 1 of `after` from `before`: what a one-channel block leaves of channel 1's state.
    inline brivane::Lanes keepChannelOne (brivane::Lanes after, brivane::Lanes before) noexcept
    {
        return brivane::lanes (after[0], before[1], after[2], after[3]);
    }

    // A block of one or two channels through the section, in place.
    inline void processBlock (FirstOrderLanes& section, float** channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels <= 0)
            return;

        const auto before = section.state;
        processLanes (channels, numChannels, numSamples, [&section] (brivane::Lanes x) { return section.process (x); });
        if (numChannels == 1)
            section.state = keepChannelOne (section.state, before);
    }
}
