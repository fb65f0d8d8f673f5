#pragma once

#include "Kesh12AX7TubeProcessor.h"
#include "Kesh6U8ATubeProcessor.h"
#include "StereoFilterProcessor.h"

namespace AudioPlugins
{
    // The tube preamplifier:
    //   y = LP19k (outputGain * 6U8A (x + tubeGain * 12AX7 (12AX7 (x))))
    // with both gains following the drive and gliding over 0.05 s once prepared.
    class OskranKeshProcessor2 : public ProcessorBase
    {
    public:
        using ProcessorBase::processImpl;

        OskranKeshProcessor2();

        void prepare (const juce::dsp::ProcessSpec& spec) override;
        void reset() override;
        void processDryImpl (const float** input, float** output, int numSamples,
                             int numInputChannels, int numOutputChannels) override;
        void processImpl (const float** input, float** output, int numSamples,
                          int numInputChannels, int numOutputChannels) override;

        // Drive amount 0..1: tube gain 100 a^0.25 - 80 dB, output gain -12 a dB.
        void setDrive (float amount);

        // Whether a block of silence would come out as it went in, every stage staying at rest.
        bool restsOnSilence() noexcept;

        float getDrive() const noexcept { return drive; }
        const juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& getTubeGain() const noexcept { return tubeGain; }
        const juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& getOutputGain() const noexcept { return outputGain; }

    private:
        void processChunk (float** output, int numSamples, int numChannels,
                           const float** input, int numInputChannels, int numOutputChannels);

        float drive = 0.0f;
        Kesh12AX7TubeProcessor firstStage;
        Kesh12AX7TubeProcessor secondStage;
        Kesh6U8ATubeProcessor outputStage;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> tubeGain;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
        StereoFilterProcessor outputFilter;

        // Scratch for the dry and the 12AX7 branch, sized by prepare.
        juce::AudioBuffer<float> dryBranch, tubeBranch;
    };
}
