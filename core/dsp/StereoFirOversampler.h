#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brivane
{
    // 2x oversampling of a stereo block through the framework's half-band equiripple
    // FIR stage (juce::dsp::Oversampling with filterHalfBandFIREquiripple, one stage,
    // integer latency off), giving the same samples bit for bit. Left and right run
    // in the two lanes of one register, and the filters' delay lines slide over a
    // history instead of being shifted sample by sample.
    class StereoFirOversampler
    {
    public:
        explicit StereoFirOversampler (bool maximumQuality);

        // Sizes the buffers for blocks of up to maxSamples samples and clears the state.
        void initProcessing (int maxSamples);
        void reset() noexcept;

        // Latency at the base rate, as the framework reports it.
        float getLatencyInSamples() const noexcept { return latency; }

        // Up-samples n samples into 2n per channel, held in upLeft() and upRight().
        void processSamplesUp (const float* left, const float* right, int n) noexcept;
        float* upLeft() noexcept { return upSamples[0].data(); }
        float* upRight() noexcept { return upSamples[1].data(); }

        // Down-samples 2n samples per channel into n (in place is fine).
        void processSamplesDown (const float* highLeft, const float* highRight, float* left, float* right, int n) noexcept;

    private:
        using Pair = float __attribute__ ((vector_size (8)));

        // A filter's delay line: the framework's N-sample buffer is the window at
        // `position` of a longer history, moved back to the start after each block.
        struct Line
        {
            std::vector<Pair> history;
            int position = 0, order = 0;
            void clear() noexcept;
            Pair* window() noexcept { return history.data() + position; }
            // The window (after rewind) holds only zeros.
            bool silent() const noexcept;
            void rewind() noexcept;
        };

        std::vector<float> up, down; // the two filters' coefficients
        Line upLine, downLine;
        std::vector<Pair> downRing; // the down filter's odd-phase ring
        int ringPosition = 0;
        std::vector<float> upSamples[2];
        float latency = 0.0f;
    };
}
