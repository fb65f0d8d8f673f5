#pragma once

#include <juce_dsp/juce_dsp.h>

namespace AudioPlugins
{
    // Root of the tube-stage block processors. Every block form works in place on
    // `output` (callers pass the same channel array as input and output).
    class ProcessorBase
    {
    public:
        virtual ~ProcessorBase() = default;

        virtual void prepareToPlay (double newSampleRate, int newMaximumBlockSize)
        {
            prepared = true;
            sampleRate = newSampleRate;
            maximumBlockSize = newMaximumBlockSize;
        }

        virtual void prepare (const juce::dsp::ProcessSpec& spec)
        {
            prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
        }

        virtual void reset() = 0;

        virtual void process (juce::dsp::ProcessContextReplacing<float> context)
        {
            if (processing)
                processImpl (context);
        }

        // A bypassed stage does not run.
        virtual void setBypass (bool shouldBypass) { processing = ! shouldBypass; }

        virtual void processDryImpl (const float** input, float** output, int numSamples,
                                     int numInputChannels, int numOutputChannels)
        {
            juce::ignoreUnused (input, output, numSamples, numInputChannels, numOutputChannels);
        }

        virtual void processImpl (juce::dsp::ProcessContextReplacing<float> context) { juce::ignoreUnused (context); }

        // Per-sample form.
        virtual void processImpl (float* sample, int channel) { juce::ignoreUnused (sample, channel); }

        virtual void processImpl (float** channels, int numSamples, int numInputChannels, int numOutputChannels)
        {
            juce::ignoreUnused (numInputChannels);
            for (int c = 0; c < numOutputChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    processImpl (channels[c] + i, c);
        }

        // Block form.
        virtual void processImpl (const float** input, float** output, int numSamples,
                                  int numInputChannels, int numOutputChannels)
        {
            juce::ignoreUnused (input, output, numSamples, numInputChannels, numOutputChannels);
        }

        bool isProcessing() const noexcept { return processing; }
        bool isPrepared() const noexcept { return prepared; }
        double getSampleRate() const noexcept { return sampleRate; }

    protected:
        // The stages hold one filter per channel.
        static constexpr int maximumChannels = 2;

        bool prepared = false;
        double sampleRate = 44100.0;
        int maximumBlockSize = 64;
        bool processing = true;
    };

    // Fixed first-order low-pass cut-offs stay below half the rate, where the
    // bilinear design would put the pole outside the unit circle.
    inline float limitedLowPassCutoff (float cutoff, double sampleRate) noexcept
    {
        return juce::jmin (cutoff, (float) (0.45 * sampleRate));
    }
}
