#pragma once

#include <products/halcyra/modules/HalcyraVelkPluginFactory.h>

#include <core/PluginCore.h>

namespace brivane
{
    class Halcyra_ReverbModule;
}

// "Brivane Halcyra Velk": the core's chain at the host rate. A mono layout runs the chain
// on a two-channel copy of its channel, so the stereo stages never see stale audio.
class BrivaneHalcyraVelkAudioProcessor : public juce::AudioProcessor
{
public:
    BrivaneHalcyraVelkAudioProcessor();
    ~BrivaneHalcyraVelkAudioProcessor() override;

    const juce::String getName() const override { return "Brivane Halcyra Velk"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // The reverberation outlasts the input by the processed response plus the pre-delay;
    // hosts that honour this keep the whole tail in offline bounces.
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    brivane::IPluginCore& getPluginCore() noexcept { return core; }
    brivane::Halcyra_ReverbModule* getReverbModule() const noexcept { return reverb; }

private:
    void renderPiece (juce::AudioBuffer<float>& buffer, int start, int n);

    brivane::HalcyraVelkPluginFactory factory { "1.0.0" };
    brivane::PluginCore core;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    brivane::Halcyra_ReverbModule* reverb = nullptr;
    brivane::RenderInfo renderInfo;
    juce::AudioBuffer<float> monoWork;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivaneHalcyraVelkAudioProcessor)
};
