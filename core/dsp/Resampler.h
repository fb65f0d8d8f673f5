#pragma once

#include <core/ModuleInterfaces.h>
#include <core/dsp/IIRFilter.h>
#include <core/dsp/StereoOversampler.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

namespace brivane
{
    // Zero-order hold over an oversampled stereo block of interleaved pairs: a new
    // value every `step` samples on average, taken between grid points by linear
    // interpolation, with the phase and the held values carried from block to block.
    class SampleHold
    {
    public:
        void prepare (int numChannels);
        void reset() noexcept;
        // numChannels of each pair (1 or 2) are held; the rest of a pair is left alone.
        void process (float* pairs, int numPairs, int numChannels, double step) noexcept;

        // Holding nothing but zeros: what it puts out for silent pairs is silence.
        bool isAtRest() const noexcept;
        // The phase's moves over numPairs silent pairs while at rest, the pairs unread.
        void advance (int numPairs, double step) noexcept;

    private:
        // heldChannels 0: at rest over silence, only the phase moves.
        void holdOver (float* pairs, int numPairs, int heldChannels, double step) noexcept;

        double holdPhase = 0.0; // samples left until the next take, in [0, step)
        std::vector<double> heldValues;
    };

    // Lowers the effective sample rate of a stereo block while keeping the block at
    // the processing rate: a zero-order hold whose takes sit on a grid eight times
    // finer than the processing rate, interpolated between its points, with optional
    // steep low-passes before and after.
    //
    // The owner writes targetRate, filterFrequency, preFilterOn and postFilterOn
    // before each render.
    class Resampler
    {
    public:
        Resampler();

        void prepare (RenderSpec& spec);
        void reset() noexcept;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;

        // Processing delay of the oversampler, in whole samples at the processing rate.
        float getLatencyInSamples() const noexcept { return oversampler.getLatencyInSamples(); }

        IIRFilter& getPreFilter() noexcept { return preFilter; }
        IIRFilter& getPostFilter() noexcept { return postFilter; }

        bool preFilterOn = false;
        double targetRate = 44100.0; // Hz
        float filterFrequency = 22050.0f; // Hz, given to both filters
        bool postFilterOn = true;

    private:
        double sampleRate = 44100.0;
        // Stand-ins for the second channel of a mono block.
        std::vector<float> silence, discarded;
        int maximumBlockSize = 0;
        const std::size_t oversamplingOrder = 3;
        const std::int32_t oversamplingFactor = 1 << oversamplingOrder;
        // The framework's 8x polyphase IIR oversampling, both channels at once.
        StereoOversampler oversampler;
        SampleHold sampleHold;
        IIRFilter preFilter;
        IIRFilter postFilter;
    };
}
