#pragma once

#include "DCBlocker.h"

namespace AudioPlugins
{
    // 6U8A stage: positive-half compression, a 5 Hz envelope that pushes negative
    // excursions, and a biased arctangent, followed by a DC blocker.
    class Kesh6U8ATubeProcessor : public ProcessorBase
    {
    public:
        using ProcessorBase::processImpl;

        void prepare (const juce::dsp::ProcessSpec& spec) override;
        void reset() override;
        void processImpl (const float** input, float** output, int numSamples,
                          int numInputChannels, int numOutputChannels) override;

        DCBlocker& getDCBlocker() noexcept { return dcBlocker; }
        float getBias() const noexcept { return bias; }

        // The envelope and the DC blocker hold zeros: silence in gives silence out (the
        // biased arctangent less its own offset) and leaves them so.
        bool atRest() noexcept;

    private:
        // Second-order section in transposed direct form II; prepare and reset take
        // the lock, the audio thread reads without it.
        struct EnvelopeFilter
        {
            juce::SpinLock lock;
            float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
            float z1 = 0.0f, z2 = 0.0f;
        };

        float bias = 0.2f;
        DCBlocker dcBlocker;
        EnvelopeFilter envelopes[maximumChannels];
    };
}
