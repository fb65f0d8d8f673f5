#pragma once

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>
#include <core/dsp/SVFilter.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace brivane
{
    // Modulation source of two oscillators: sine, triangle or a smoothed random glide.
    // render writes values in [-1, 1] into every channel of the buffer.
    //
    // The owner writes waveform and shape and sets the three ramp targets before each
    // render. In the random glide, rate1 is the rate at which the jitter is redrawn,
    // rate2 the base rate of the glide segments and blend the jitter amount.
    class ModOsc
    {
    public:
        enum Waveform : std::int32_t
        {
            sine = 0,
            randomGlide = 1,
            triangle = 2
        };

        ModOsc() = default;

        void prepare (RenderSpec& spec);
        void reset() noexcept;
        // With valuesWanted false, for a block nobody reads, the buffer keeps its contents:
        // the sine and the triangle only move their phases and ramps on, exactly; the random
        // glide pauses where it stands (its ramps still move on). Its path is random anyway,
        // and the block after a pause goes on from the last value given, so the pause is not
        // heard; its per-sample smoothing is what a resting line would otherwise pay for.
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info, bool valuesWanted = true) noexcept;

        std::int32_t waveform = sine;
        LinearRamp rate1 { 0.015f }; // Hz
        LinearRamp rate2 { 0.015f }; // Hz
        LinearRamp blend { 0.015f }; // weight of oscillator 2, or jitter amount
        float shape = 0.0f;          // random glide: curvature and smoothing cutoff
        // The glide's draws. Each oscillator has a generator of its own, seeded at random:
        // instances on different audio threads share none.
        juce::Random random;

    private:
        template <bool values>
        void renderPeriodic (juce::AudioBuffer<float>& buffer, int numSamples, bool triangleShape) noexcept;
        void renderRandomGlide (juce::AudioBuffer<float>& buffer, RenderInfo& info, int numSamples) noexcept;
        void startSegment (float r2, float b) noexcept;
        void advanceRamps (int numSamples) noexcept;

        double sampleRate = 44100.0;
        double phase1 = 0.0;
        double phase2 = 0.0;
        float jitter = 0.0f;
        float glideTarget = 0.0f;
        std::int32_t jitterCountdown = 0;
        std::int32_t segmentCountdown = 0;
        SVFilter smoother;
        double glideValue = 0.0;
        double curveExponent = 0.0;
        double decay = 0.0;
        double endValue = 0.0;
        double remainingAmplitude = 0.0;
    };
}
