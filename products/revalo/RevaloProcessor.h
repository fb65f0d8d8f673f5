#pragma once

#include <products/revalo/GainProcessor.h>
#include <products/revalo/MixProcessor.h>
#include <products/revalo/PlaybackRateProcessor.h>

// The product's chain: input gain, the three-band playback-rate stage, dry/wet mix and
// output gain; it also turns the "Loop" choice and the tempo into the loop interval.
class RevaloProcessor : public juce::QVTProcessorBase
{
public:
    RevaloProcessor();

    using juce::QVTProcessorBase::prepare;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void setBpm (double newBpm) override;
    void setEnabled (bool on) override;
    void processBlock (const float* const* input, float* const* output,
                       int numSamples, int numInputChannels, int numChannels) override;

    // Recomputes the loop interval in samples from loopChoice, the tempo and the sample rate.
    void updateIntervalLength();

    // Seconds of a note-division code at a tempo, as a 32-bit float; 0 for an unknown code.
    static float noteDivisionToSeconds (int code, double bpm);

    double modeRate = 1.0;
    int loopChoice = 5;
    PlaybackRateProcessor playbackRateStage;
    QVT::GainProcessor inputGain;
    QVT::GainProcessor outputGain;
    QVT::MixProcessor mixStage;

private:
    juce::AudioBuffer<float> dryCopy;
};
