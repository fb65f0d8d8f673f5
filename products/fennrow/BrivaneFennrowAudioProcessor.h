#pragma once

#include <core/dsp/StereoFirOversampler.h>

#include <products/fennrow/FennrowPluginFactory.h>

#include <core/PluginCore.h>

#include <juce_dsp/juce_dsp.h>

// "Brivane Fennrow": the core's chain run at twice the host rate up to 48 kHz, with a
// two-channel work buffer, the post-resampler side buffer, the output guard and the
// latency report around it.
class BrivaneFennrowAudioProcessor : public juce::AudioProcessor
{
public:
    BrivaneFennrowAudioProcessor();
    ~BrivaneFennrowAudioProcessor() override;

    const juce::String getName() const override { return "Brivane Fennrow"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // A host's bypass switch: the chain glides to its dry path, which is delayed by the
    // latency the plug-in reports, as "GlobalBypass" does (the input passed on at once
    // would jump ahead of everything the host delays to match).
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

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

    // 2 at host rates up to and including 48 kHz, otherwise 1.
    int getOversamplingFactor() const noexcept { return currentFactor; }

    static constexpr int configuredFactor = 2;
    static constexpr double oversamplingLimit = 48000.0;

private:
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
    void readInput (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
    void readPosition() noexcept;
    int computeLatency() noexcept;

    fennrow::FennrowPluginFactory factory { "1.0.0" };
    brivane::PluginCore core;
    brivane::RenderInfo renderInfo;
    juce::AudioBuffer<float> workBuffer;
    int currentFactor = configuredFactor;
    // The framework's 2x half-band equiripple FIR oversampling at maximum quality, both
    // channels at once.
    brivane::StereoFirOversampler oversampler { true };

    juce::AudioPlayHead::CurrentPositionInfo position;
    int preparedBlockSize = 0; // host-rate samples; 0 until the first prepare

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivaneFennrowAudioProcessor)
};
