/*
 * Declares a filter that is used through an abstract interface, with static functions to create
 * and destroy it. The concrete class keeps two past inputs and two past outputs per channel, and
 * two sets of parameters: those last asked for and those the coefficients were last built from. A
 * dirty flag links the two, so a change reaches the sound at the next Process call.
 */
#pragma once

#include <cstdint>

namespace ehalcyra
{
    // Multichannel second-order filter designed by the bilinear transform.
    class CEqIf
    {
    public:
        enum _EQ_Modes
        {
            kLowShelf = 0,
            kHighShelf = 1,
            kPeak = 2,
            kLowPass = 3,
            kHighPass = 4,
            kBandPass = 5,
            kOnePoleLowPass = 6
        };

        static int CreateInstance (CEqIf*& filter, int sampleRate, int channels, _EQ_Modes mode);
        static int DestroyInstance (CEqIf*& filter);

        // Interleaved frames.
        virtual int Process (const float* in, float* out, int frames) = 0;
        // Separate channel arrays; in and out may be the same.
        virtual int Process (const float** in, float** out, int frames) = 0;
        virtual int SetFilterParameter (float frequencyHz, float gainDb, float q) = 0;
        virtual int GetFilterParameter (float* frequencyHz, float* gainDb, float* q) const = 0;
        virtual int GetFilterType() const = 0;
        virtual int Reset() = 0;
        virtual ~CEqIf() = default;
    };

    class CEQ final : public CEqIf
    {
    public:
        CEQ (int sampleRate, int channels, _EQ_Modes mode);
        ~CEQ() override;

        // x1 is the start of the single history allocation, so it stands for all four arrays.
        bool isValid() const { return x1 != nullptr; }

        int Process (const float* in, float* out, int frames) override;
        int Process (const float** in, float** out, int frames) override;
        int SetFilterParameter (float frequencyHz, float gainDb, float q) override;
        int GetFilterParameter (float* frequencyHz, float* gainDb, float* q) const override;
        int GetFilterType() const override { return mode; }
        int Reset() override;

    private:
        void computeCoefficients();

        int32_t channels;
        int32_t mode;
        float sampleRate;
        float* x1 = nullptr;
        float* x2 = nullptr;
        float* y1 = nullptr;
        float* y2 = nullptr;
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, negA1 = 0.0f, negA2 = 0.0f;
        // Starts set, so the first Process call designs the filter even if no parameter was given.
        int32_t dirty = 1;
        int32_t bypass = 1;
        // appliedFrequency must stay declared before requestedFrequency, which the constructor
        // initialises from it.
        float appliedFrequency, appliedGain = 0.0f, appliedQ = 1.0f;
        float requestedFrequency, requestedGain = 0.0f, requestedQ = 1.0f;
    };
}
