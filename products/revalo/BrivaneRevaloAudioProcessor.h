#pragma once

#include <framework/qvt/QVTAudioProcessorBase.h>
#include <products/revalo/RevaloProcessor.h>
#include <products/revalo/VisualizerComponentBase.h>

#include <array>
#include <atomic>
#include <functional>

// The audio processor of "Brivane Revalo": its ten parameters, the chain under the power
// fade, the host tempo and transport, and the hand-off of each block to the waveform view.
//
// Parameter changes may arrive on any thread; they are recorded here and applied to the
// chain at the start of the next block (and in prepareToPlay and reset), so no setter of
// the chain ever runs while a block is processed.
class BrivaneRevaloAudioProcessor : public QVTAudioProcessorBase
{
public:
    // Milliseconds from an arbitrary start, wrapping at 2^32; the framework's counter by default.
    using MillisecondClock = std::function<juce::uint32()>;

    explicit BrivaneRevaloAudioProcessor (MillisecondClock clock = {});
    ~BrivaneRevaloAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using QVTAudioProcessorBase::processBlock;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    juce::String getProductIdentifier() const override;

    void createParameters();
    static juce::NormalisableRange<float> getFrequencyRange (float min, float max, float interval);

    // Fade time of a "Fade In" / "Fade Out" choice at a tempo, before the 0.01 s minimum.
    static float fadeChoiceSeconds (int choice, double bpm);

    // For the editor, before its view goes away: clears editorVisible and visualiser and
    // returns once no hand-off to the old view is still running.
    void detachVisualiser() noexcept;

    //==============================================================================
    juce::AudioBuffer<float> visualiserBuffer;
    int visualiserBlockSize = 256;
    double lastHostTempo = 0.0;
    RevaloProcessor revaloProcessor;
    // Written by the editor on the message thread, read once per block on the audio thread.
    std::atomic<VisualizerComponentBase*> visualiser { nullptr };
    // The power fade's gain (0 to 1) after the last block, for the editor's display.
    std::atomic<float> powerLevel { 1.0f };
    bool wasPlaying = false;
    juce::Optional<juce::int64> lastTimeInSamples { 0 };
    juce::uint32 lastBlockEndMs = 0;

private:
    enum Parameter { smooth, mix, loop, mode, splitLow, splitHigh, fadeIn, fadeOut, bandSolo, power, numParameters };

    static int parameterIndex (const juce::String& parameterID) noexcept;
    void applyDefaultsToChain();
    void applyPendingParameters() noexcept;
    void applyParameter (int index, float value) noexcept;
    void resetEnableRamp() noexcept;
    void followHost() noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples, int inputs, int outputs) noexcept;
    void handToView() noexcept;

    MillisecondClock millisecondClock;
    juce::AudioBuffer<float> workingBuffer;
    juce::int64 lastKnownTime = 0; // the host's last time in samples, kept when it stops giving one

    std::array<std::atomic<float>, numParameters> pendingValues;
    std::array<std::atomic<juce::uint32>, numParameters> pendingArrival {};
    std::atomic<juce::uint32> arrivals { 0 };
    std::atomic<juce::uint32> pendingMask { 0 };
    std::atomic<bool> handingToView { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivaneRevaloAudioProcessor)
};
