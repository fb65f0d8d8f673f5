#pragma once

#include <products/revalo/QVTProcessorBase.h>

namespace QVT
{
    // Splits each channel into low, mid and high bands with two fourth-order Linkwitz-Riley
    // crossovers in series, runs one operation per band and sums the bands back.
    class ThreeBandMultibandProcessor : public juce::QVTProcessorBase
    {
    public:
        ThreeBandMultibandProcessor();

        using juce::QVTProcessorBase::prepare;
        void prepare (const juce::dsp::ProcessSpec& spec) override;
        void reset() override;
        void processDryPath (const float* const* input, float* const* output,
                             int numSamples, int numInputChannels, int numChannels) override;
        void processBlock (const float* const* input, float* const* output,
                           int numSamples, int numInputChannels, int numChannels) override;

        virtual void processLowBand (const float* const* input, float* const* output, int numSamples, int numChannels);
        virtual void processMidBand (const float* const* input, float* const* output, int numSamples, int numChannels);
        virtual void processHighBand (const float* const* input, float* const* output, int numSamples, int numChannels);
        virtual void postProcessBands (const float* const* input, float* const* output, int numSamples, int numChannels);

        // The requested edges are kept as given; the crossovers get them limited to
        // 1 Hz .. 0.49 of the sample rate, where they stay stable.
        void setSplitLowFrequency (float hz);
        void setSplitHighFrequency (float hz);
        float getSplitLowFrequency() const noexcept  { return splitLowFrequency; }
        float getSplitHighFrequency() const noexcept { return splitHighFrequency; }
        float appliedCutoff (float hz) const noexcept;

        float lowGain = 1.0f, midGain = 1.0f, highGain = 1.0f;
        float lowSumGain = 1.0f, midSumGain = 1.0f, highSumGain = 1.0f;

        juce::AudioBuffer<float> lowBand, midBand, highBand;

        // True while every sample split since the last prepare or reset was silence: the
        // crossovers then hold only zeros and this block's bands are silent.
        bool isSplitAtRest() const noexcept { return splitAtRest; }

        // Pairs of (low edge, high edge): 0/1 split the block, 2/3 give the dry path, 4/5 are spare.
        juce::dsp::LinkwitzRileyFilter<float> crossovers[6];

    private:
        void applyEdge (int firstCrossover, float hz);

        float splitLowFrequency = 200.0f, splitHighFrequency = 800.0f;
        bool splitAtRest = true;
    };
}
