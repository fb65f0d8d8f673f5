#pragma once

#include "FirstOrderLanes.h"
#include "ProcessorBase.h"

namespace AudioPlugins
{
    // First-order 10 Hz high-pass, one filter per channel.
    class DCBlocker : public ProcessorBase
    {
    public:
        using ProcessorBase::processImpl;

        void prepare (const juce::dsp::ProcessSpec& spec) override;
        void reset() override;
        void processImpl (float* sample, int channel) override;
        void processImpl (const float** input, float** output, int numSamples,
                          int numInputChannels, int numOutputChannels) override;

        // Both channels at once, channel c in lane c: for the stages' own loops.
        FirstOrderLanes& getLanes() noexcept { return filters; }

    private:
        FirstOrderLanes filters;
    };
}
