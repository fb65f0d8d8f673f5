#pragma once

#include <products/halcyra/modules/MixFader.h>
#include <products/halcyra/modules/ParameterRamp.h>
#include <products/halcyra/modules/PhaserMono.h>
#include <products/halcyra/modules/SimpleDelay.h>
#include <products/halcyra/modules/SimpleLFO.h>

#include <array>

namespace brivane
{
    // What the four modulation effects share: their control ramps and the blend of the
    // effect's output with the unchanged copy.
    struct ModulationEffect
    {
        static constexpr int maxBlock = 16384;

        virtual ~ModulationEffect() = default;

        virtual void prepare (float sampleRate, int numChannels, int maximumBlockSize);
        virtual void reset() noexcept;

        void setTargets (float base, float feedback, float rate, float depth, float stereo) noexcept;
        void fillRamps (int n) noexcept;
        // Moves an oscillator on at the filled rate for a block whose values nobody reads.
        void advanceUnread (SimpleLFO& lfo, int n) noexcept;

        // Runs the effect in place on the wet buffer's first n samples; right may be null.
        virtual void process (float* left, float* right, int n) noexcept = 0;

        ParameterRamp baseRamp, feedbackRamp, rateRamp, depthRamp, stereoRamp;
        float mix = 0.5f;
        MixFader wetFader;
        juce::AudioBuffer<float> wetBuffer;
    };

    // The delay effects' arrays and devices: one delay and one oscillator per voice.
    template <int voices>
    struct DelayEffect : ModulationEffect
    {
        void prepare (float sampleRate, int numChannels, int maximumBlockSize) override
        {
            ModulationEffect::prepare (sampleRate, numChannels, maximumBlockSize);
            for (auto& d : delays)
                d.prepare (sampleRate);
            for (auto& l : lfos)
                l.setSampleRate (sampleRate);
        }

        void reset() noexcept override
        {
            ModulationEffect::reset();
            for (auto& d : delays)
                d.clear();
        }

        std::array<SimpleDelay, voices * 2> delays; // left voices, then right voices
        std::array<SimpleLFO, voices * 2> lfos;
        std::array<float, maxBlock> delayTimes {}, modulation {};
        int interpolation = 1;
    };

    // One delay per channel, both oscillators in the same phase at a stereo value of 1;
    // the delay time follows from base b, oscillator m and depth d.
    struct SingleDelayEffect : DelayEffect<1>
    {
        using DelayTime = float (*) (float b, float m, float d) noexcept;
        explicit SingleDelayEffect (DelayTime time) : delayTime (time) {}
        void process (float* left, float* right, int n) noexcept override;
        const DelayTime delayTime;
    };

    // Swung by a sine: 16 ms ± 7.5 ms × depth at a base of 15 ms.
    struct PitchEffect : SingleDelayEffect
    {
        PitchEffect();
    };

    // From 1 ms to 1 ms + 10 ms × depth at a base of 1 ms, feeding back.
    struct FlangerEffect : SingleDelayEffect
    {
        FlangerEffect();
    };

    // Three voices per channel a third of a cycle apart, summed and halved.
    struct ChorusEffect : DelayEffect<3>
    {
        void prepare (float sampleRate, int numChannels, int maximumBlockSize) override;
        void process (float* left, float* right, int n) noexcept override;

        std::array<float, maxBlock> phaseOffsets {}, voiceOutput {};
        juce::AudioBuffer<float> voiceSum;
    };

    // Eight all-pass stages per channel swept around the centre frequency.
    struct PhaserEffect : ModulationEffect
    {
        void prepare (float sampleRate, int numChannels, int maximumBlockSize) override;
        void process (float* left, float* right, int n) noexcept override;

        std::array<PhaserMono, 2> phasers;
        int stages = 8;
    };
}
