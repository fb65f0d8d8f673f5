#pragma once

#include <core/dsp/StereoLanes.h>

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brivane
{
    // Oversampling of a stereo block by 2^order through half-band polyphase IIR
    // stages: the framework's juce::dsp::Oversampling with filterHalfBandPolyphaseIIR,
    // maximum quality off and integer latency on, giving the same samples bit for bit.
    // Each stage runs both channels and both of its allpass paths in the four lanes of
    // one register, on stereo-interleaved samples (left, right, left, right, ...).
    class StereoOversampler
    {
    public:
        static constexpr int kMaxOrder = 4;
        static constexpr int kMaxFactor = 1 << kMaxOrder;

        // order from 1 to kMaxOrder: a factor of 2 to 16.
        explicit StereoOversampler (int order);

        // Sizes the buffers for blocks of up to maxSamples samples and clears the state.
        void initProcessing (int maximumSamples);
        void reset() noexcept;

        // Latency at the base rate, integer: the framework's figure.
        float getLatencyInSamples() const noexcept { return latency; }
        int getFactor() const noexcept { return 1 << (int) stages.size(); }

        // Up-samples n samples of left and right into factor x n interleaved pairs,
        // returned (valid until the next call).
        float* processSamplesUp (const float* left, const float* right, int n) noexcept;

        // Down-samples the interleaved pairs that processSamplesUp returned (changed in
        // place since) into n samples of left and right.
        void processSamplesDown (float* left, float* right, int n) noexcept;

        // True when up-sampling these n samples and down-sampling the result again gives
        // silence and leaves every state as it is: silent input, all states at rest. Such
        // a block may skip both calls (and whatever ran on the pairs, if it too gives zeros).
        bool restsOn (const float* left, const float* right, int n) const noexcept;

    private:
        struct Stage
        {
            // Step k's coefficient for each lane: direct path (left, right), delayed
            // path (left, right); lanes past a path's last allpass are masked.
            std::vector<Lanes> up, down;
            std::vector<LaneMask> upActive, downActive;
            std::vector<Lanes> upState, downState;
            int fullUp = 0, fullDown = 0; // steps every lane runs
            Lanes delayed {}; // the delayed path's last pair, down, in lanes 0 and 1
        };

        bool upRestsOn (const float* left, const float* right, int n) const noexcept;
        bool downRests() const noexcept;
        static void makeSteps (const juce::Array<float>& coefficients, std::vector<Lanes>& steps, std::vector<LaneMask>& active);
        static Lanes upPair (Stage& stage, Lanes v) noexcept;
        static Lanes downPair (Stage& stage, Lanes v) noexcept;
        template <int s, int count>
        void upFrom (Lanes v, float*& out) noexcept;
        template <int s, int count>
        Lanes downTo (const float*& in) noexcept;
        template <int count>
        void upSamples (const float* left, const float* right, int n) noexcept;
        template <int count>
        void downSamples (float* left, float* right, int n) noexcept;

        std::vector<Stage> stages;
        std::vector<float> output; // interleaved pairs at the high rate
        int maxSamples = 0;
        float latency = 0.0f, fractionalDelay = 0.0f;
        // The fractional delay's allpass, left and right in lanes 0 and 1: its coefficient,
        // last input and last output.
        float thiranAlpha = 0.0f;
        Lanes thiranInput {}, thiranOutput {};
    };
}
