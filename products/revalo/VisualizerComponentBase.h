#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the processor hands each block to: the editor's waveform view. Called on the
// audio thread; an implementation takes no lock, keeps no reference to the buffer and
// does not change it. Nothing is deleted through this interface.
class VisualizerComponentBase
{
public:
    virtual void pushAudioBuffer (const juce::AudioBuffer<float>& block, int samplesPerBlock) = 0;

protected:
    ~VisualizerComponentBase() = default;
};
