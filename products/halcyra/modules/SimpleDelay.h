#pragma once

#include <vector>

namespace brivane
{
    // Fractional delay line with feedback, four-point cubic reading and a 40 Hz
    // high-pass on its output. The write comes before the read, so a delay of 0
    // returns the sample just written.
    class SimpleDelay
    {
    public:
        // Sizes (allocates) and clears the ring for the rate.
        void prepare (float sampleRate);
        void clear() noexcept;

        // output may be input. Does nothing without a ring.
        void processBlock (const float* input, const float* delaySeconds, const float* feedback, int interpolation,
                           float* output, int numSamples) noexcept;

        // Whether processBlock would pass this block on as its steady output (silence into
        // a ring of zeros, nothing fed back), reading no delay time.
        bool restsOn (const float* input, const float* feedback, int numSamples) const noexcept;
        // What processBlock does with a block restsOn accepts.
        void rest (float* output, int numSamples) noexcept;

        std::vector<float> buffer;
        int length = 0;
        int writeIndex = 0;
        float sampleRate = 44100.0f;
        int maxDelaySamples = 0;
        float maxDelaySeconds = 0.05f;
        float lastOutput = 0.0f;
        bool highPassOn = true;
        float highPassCoefficient = 0.0f;
        float highPassState = 0.0f;
        int zerosWritten = 0; // the latest ring writes that were zeros, in a row
    };

    // 1 − e^(−2π·40/sampleRate): the one-pole low-pass whose output the devices subtract.
    float highPassCoefficientFor (float sampleRate) noexcept;
}
