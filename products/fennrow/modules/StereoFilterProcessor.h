#pragma once

#include "ProcessorBase.h"

namespace AudioPlugins
{
    // One filter per channel sharing one coefficient object that the owner designs.
    class StereoFilterProcessor : public ProcessorBase
    {
    public:
        using ProcessorBase::processImpl;

        void prepareToPlay (double newSampleRate, int newMaximumBlockSize) override;
        void reset() override;
        void processImpl (float* sample, int channel) override;
        void processImpl (const float** input, float** output, int numSamples,
                          int numInputChannels, int numOutputChannels) override;

        void setCoefficients (const juce::dsp::IIR::Coefficients<float>::Ptr& coefficients);

    private:
        juce::dsp::IIR::Filter<float> filters[maximumChannels];
    };
}
