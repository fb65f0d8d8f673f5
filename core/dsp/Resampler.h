#pragma once

#include <core/ModuleInterfaces.h>
#include <core/dsp/IIRFilter.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

namespace brivane
{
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
        void hold (juce::dsp::AudioBlock<float>& block) noexcept;

        double sampleRate = 44100.0;
        juce::AudioBuffer<float> workBuffer;
        const std::size_t oversamplingOrder = 3;
        const std::int32_t oversamplingFactor = 1 << oversamplingOrder;
        juce::dsp::Oversampling<float> oversampler;
        double holdPhase = 0.0; // oversampled samples left until the next take
        IIRFilter preFilter;
        IIRFilter postFilter;
        std::vector<double> heldValues;
    };
}
