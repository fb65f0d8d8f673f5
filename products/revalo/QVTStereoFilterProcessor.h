#pragma once

#include <products/revalo/QVTProcessorBase.h>

namespace juce
{
    // One IIR filter per channel, for two channels. The owner assigns the coefficients
    // directly (and resets, so the filters size their state off the audio thread).
    class QVTStereoFilterProcessor : public QVTProcessorBase
    {
    public:
        using QVTProcessorBase::prepare;

        void prepare (int maximumBlockSize, double sampleRate) override;
        void prepare (const dsp::ProcessSpec& spec) override;
        void reset() override;
        void processSample (float& sample, int channel) override;
        void processBlock (const float* const* input, float* const* output,
                           int numSamples, int numInputChannels, int numChannels) override;

        dsp::IIR::Filter<float> filters[maxChannels];
    };
}
