#pragma once

#include "DCBlocker.h"
#include "StereoFilterProcessor.h"

namespace AudioPlugins
{
    // 12AX7 gain stage: positive-half compression, an asymmetric saturation towards
    // +4 and -1.5, DC blocker, 14 kHz low-pass, and polarity inversion.
    class Kesh12AX7TubeProcessor : public ProcessorBase
    {
    public:
        using ProcessorBase::processImpl;

        void prepare (const juce::dsp::ProcessSpec& spec) override;
        void reset() override;
        void processImpl (const float** input, float** output, int numSamples,
                          int numInputChannels, int numOutputChannels) override;

        DCBlocker& getDCBlocker() noexcept { return dcBlocker; }
        StereoFilterProcessor& getLowPass() noexcept { return lowPass; }

        // Every filter state is zero: silence in gives silence out and leaves them so.
        bool atRest() noexcept;

    private:
        DCBlocker dcBlocker;
        StereoFilterProcessor lowPass;
    };
}
