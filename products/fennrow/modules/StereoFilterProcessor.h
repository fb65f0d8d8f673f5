#pragma once

#include "FirstOrderLanes.h"
#include "ProcessorBase.h"

namespace AudioPlugins
{
    // One first-order filter per channel sharing one design that the owner makes.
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

        // Both channels at once, channel c in lane c: for the stages' own loops.
        FirstOrderLanes& getLanes() noexcept { return filters; }

    private:
        FirstOrderLanes filters;
    };
}
