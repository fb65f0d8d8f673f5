#pragma once

#include <products/revalo/QVTProcessorBase.h>

namespace QVT
{
    // Blends the processed block (output) with its dry copy (input) by a linear law.
    class MixProcessor : public juce::QVTProcessorBase
    {
    public:
        ~MixProcessor() override = default;

        using juce::QVTProcessorBase::prepare;
        void prepare (const juce::dsp::ProcessSpec& spec) override;
        void reset() override {}
        void processBlock (const float* const* dry, float* const* wet,
                           int numSamples, int numInputChannels, int numChannels) override;

        void setMix (float wet) { mixAmount.setTargetValue (wet); }

        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixAmount { 1.0f };
    };
}
