/*
 * Declares an in-place gain stage that holds its smoothed factor between blocks.
 */
#pragma once

#include <products/revalo/QVTProcessorBase.h>

namespace QVT
{
    // A gain in decibels, ramped linearly over rampSeconds.
    class GainProcessor : public juce::QVTProcessorBase
    {
    public:
        GainProcessor();
        ~GainProcessor() override = default;

        void prepare (int maximumBlockSize, double sampleRate) override;
        void prepare (const juce::dsp::ProcessSpec& spec) override;
        // The target and any ramp under way carry on across a reset.
        void reset() override {}
        void processBlock (const float* const* input, float* const* output,
                           int numSamples, int numInputChannels, int numChannels) override;

        void setGainDecibels (float db);

        // Read only in prepare, so a new value takes effect at the next prepare.
        float rampSeconds = 0.01f;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain { 1.0f };
    };
}
