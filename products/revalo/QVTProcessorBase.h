#pragma once

#include <juce_dsp/juce_dsp.h>

namespace juce
{
    // Root of the block processors: sample rate, block size, tempo, and an on/off switch
    // whose changes crossfade between the unprocessed and the processed signal.
    // Block operations work in place: callers pass the same arrays as input and output.
    class QVTProcessorBase
    {
    public:
        // Per-channel state and scratch buffers are kept for this many channels.
        static constexpr int maxChannels = 2;

        QVTProcessorBase() = default;
        virtual ~QVTProcessorBase() = default;

        virtual void prepare (int maximumBlockSize, double sampleRate);
        virtual void prepare (const dsp::ProcessSpec& spec) = 0;
        virtual void setMaximumBlockSize (int newMaximumBlockSize);
        virtual void reset() = 0;
        virtual void process (dsp::ProcessContextReplacing<float> context);
        virtual void setBpm (double newBpm);
        virtual void setEnabledWithoutFade (bool on);
        virtual void setEnabled (bool on);
        virtual void processDryPath (const float* const* input, float* const* output,
                                     int numSamples, int numInputChannels, int numChannels);
        virtual void processSample (float& sample, int channel);
        virtual void processSamples (float* const* channels, int numSamples, int numInputChannels, int numChannels);
        virtual void processBlock (const float* const* input, float* const* output,
                                   int numSamples, int numInputChannels, int numChannels) = 0;
        virtual void processContext (dsp::ProcessContextReplacing<float> context);
        virtual void fadeOutFinished();

        // The owner's entry for one block: the block under the enable fade.
        void processWithFade (const float* const* input, float* const* output,
                              int numSamples, int numInputChannels, int numChannels);

        // Tempo limits: a host tempo outside them is clamped, a non-finite or non-positive one ignored.
        static constexpr double minimumBpm = 20.0;
        static constexpr double maximumBpm = 999.0;

        bool prepared = false;
        double sampleRate = 44100.0;
        double inverseSampleRate = 1.0 / 44100.0;
        int maximumBlockSize = 64;
        bool enabled = true;
        double bpm = 120.0;
        float fadeInSeconds = 0.01f;
        float fadeOutSeconds = 0.01f;
        SmoothedValue<float, ValueSmoothingTypes::Linear> enableGain { 1.0f };

    protected:
        int rampStepsFor (float seconds) const;

    private:
        template <typename ProcessWet>
        void fadeBlock (const float* const* input, float* const* output, int numSamples, int numChannels,
                        ProcessWet&& processWet);
        void finishFadeIfDone();

        // Scratch for the fade: the dry and the wet copy of a block, sized by prepare.
        AudioBuffer<float> fadeDry, fadeWet;
        int preparedBlockSize = 0;
    };
}
