/*
 * Runs a second-order recursive filter over several channels, with one shared set of coefficients
 * and separate history per channel. Setting parameters only stores a request and marks it dirty;
 * the next Process call, with separate or interleaved channels, turns it into coefficients before
 * touching a sample. Some requests resolve to a bypass, in which case the input is copied and the
 * history stays as it is. CreateInstance hands an object out only if its history memory was
 * obtained, and DestroyInstance takes it back.
 */
#include "CEq.h"

#include "zplServices.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ehalcyra
{
    namespace
    {
        constexpr float kPi = 3.1415927f;
        constexpr float kSqrt2 = 1.4142135f;
        // Keeps the recursions out of the denormal range.
        constexpr float kOffsetChannels = 1e-24f;
        // Both offsets lie far above the smallest normal float, about 1.2e-38, yet vanish in
        // rounding next to a signal of ordinary level.
        constexpr float kOffsetInterleaved = 1e-30f;
    }

    int CEqIf::CreateInstance (CEqIf*& filter, int sampleRate, int channels, _EQ_Modes mode)
    {
        filter = nullptr;
        // The mode test is a range check, so it relies on the enum values being contiguous from
        // kLowShelf to kOnePoleLowPass.
        if (sampleRate < 1 || channels < 1 || mode < kLowShelf || mode > kOnePoleLowPass)
            return 5000003;
        auto* eq = new (std::nothrow) CEQ (sampleRate, channels, mode);
        // The constructor can't return an error, so a failed history allocation shows up only
        // through isValid.
        if (eq == nullptr || ! eq->isValid())
        {
            delete eq;
            return 1000001;
        }
        filter = eq;
        return 0;
    }

    int CEqIf::DestroyInstance (CEqIf*& filter)
    {
        if (filter == nullptr)
            return 5000003;
        delete filter;
        filter = nullptr;
        return 0;
    }

    // Starts a high-pass at 0 and the other modes at half the rate, so at common sample rates a
    // new high-pass or low-pass passes the signal until parameters are set. At the initial 0 dB
    // the shelves and the peak are flat as well.
    CEQ::CEQ (int rate, int numChannels, _EQ_Modes filterMode)
        : channels (numChannels), mode (filterMode), sampleRate (static_cast<float> (rate)),
          appliedFrequency (filterMode == kHighPass ? 0.0f : 0.5f),
          requestedFrequency (appliedFrequency)
    {
        // One block holds four rows of channels floats, so the destructor frees only x1, its
        // start.
        float* block = zplfMalloc (4 * channels);
        if (block == nullptr)
            return;
        x1 = block;
        x2 = block + channels;
        y1 = block + 2 * channels;
        y2 = block + 3 * channels;
        Reset();
    }

    CEQ::~CEQ() { zplfFree (x1); }

    int CEQ::SetFilterParameter (float frequencyHz, float gainDb, float q)
    {
        // Kept as a fraction of the sample rate: 12000 Hz at 48000 becomes 0.25. Until the next
        // Process call, GetFilterParameter still reports the old values.
        requestedFrequency = frequencyHz / sampleRate;
        requestedGain = gainDb;
        requestedQ = q;
        dirty = 1;
        return 0;
    }

    int CEQ::GetFilterParameter (float* frequencyHz, float* gainDb, float* q) const
    {
        if (frequencyHz != nullptr)
        {
            // A bypassed high-pass or low-pass reports the band edge, where it would do nothing,
            // instead of the frequency that was asked for.
            if (bypass != 0 && mode == kHighPass)
                *frequencyHz = 0.0f;
            else if (bypass != 0 && mode == kLowPass)
                *frequencyHz = 0.5f * sampleRate;
            else
                *frequencyHz = appliedFrequency * sampleRate;
        }
        if (gainDb != nullptr)
            *gainDb = appliedGain;
        if (q != nullptr)
            *q = appliedQ;
        return 0;
    }

    int CEQ::Reset()
    {
        // Clears the history only; coefficients and a pending request stay.
        zplfSetZero (x1, 4 * channels);
        return 0;
    }

    void CEQ::computeCoefficients()
    {
        // Designed at most 20 Hz below half the rate: at and above it tan(pi fn) turns the
        // coefficients, and so the response, into NaN for good. Also catches a NaN request.
        const float highest = static_cast<float> (std::max (0, static_cast<int> (sampleRate) / 2 - 20)) / sampleRate;
        // At 48000 Hz the limit is (24000 - 20) / 48000, about 0.4996. A NaN compares false and so
        // ends up at the limit.
        const float fn = requestedFrequency < highest ? requestedFrequency : highest;
        const float g = requestedGain, q = requestedQ;
        // The tangent prewarps the frequency, so the bilinear transform puts the corner where it
        // was asked for; at fn 0.25, k is 1.
        const float k = std::tan (kPi * fn), k2 = k * k;
        // Equals 10^(|g| / 20), about 2 for 6 dB either way. Since v is not below 1 for a cut
        // either, boost and cut need separate formulas.
        const float v = std::exp (0.05f * std::fabs (g) * 2.3025851f);
        const float sqrt2V = std::sqrt (2.0f * v);
        float a1 = 0.0f, a2 = 0.0f;
        bool bypassed = false;

        switch (mode)
        {
            case kLowShelf:
                if (g > 0.0f)
                {
                    const float d = 1.0f + kSqrt2 * k + k2;
                    b0 = (1.0f + sqrt2V * k + v * k2) / d;
                    b1 = 2.0f * (v * k2 - 1.0f) / d;
                    b2 = (1.0f - sqrt2V * k + v * k2) / d;
                    a1 = 2.0f * (k2 - 1.0f) / d;
                    a2 = (1.0f - kSqrt2 * k + k2) / d;
                }
                else
                {
                    // The cut swaps the boost's numerator and denominator, so equal boost and cut
                    // settings cancel each other apart from rounding.
                    const float d = 1.0f + sqrt2V * k + v * k2;
                    b0 = (1.0f + kSqrt2 * k + k2) / d;
                    b1 = 2.0f * (k2 - 1.0f) / d;
                    b2 = (1.0f - kSqrt2 * k + k2) / d;
                    a1 = 2.0f * (v * k2 - 1.0f) / d;
                    a2 = (1.0f - sqrt2V * k + v * k2) / d;
                }
                break;

            case kHighShelf:
                if (g > 0.0f)
                {
                    const float d = 1.0f + kSqrt2 * k + k2;
                    b0 = (v + sqrt2V * k + k2) / d;
                    b1 = 2.0f * (k2 - v) / d;
                    b2 = (v - sqrt2V * k + k2) / d;
                    a1 = 2.0f * (k2 - 1.0f) / d;
                    a2 = (1.0f - kSqrt2 * k + k2) / d;
                }
                else
                {
                    const float d1 = v + sqrt2V * k + k2;
                    const float sqrt2OverV = std::sqrt (2.0f / v);
                    // d2 is d1 / v: the denominator is scaled so that its leading coefficient is
                    // 1, as the recursion assumes.
                    const float d2 = 1.0f + sqrt2OverV * k + k2 / v;
                    b0 = (1.0f + kSqrt2 * k + k2) / d1;
                    b1 = 2.0f * (k2 - 1.0f) / d1;
                    b2 = (1.0f - kSqrt2 * k + k2) / d1;
                    a1 = 2.0f * (k2 / v - 1.0f) / d2;
                    a2 = (1.0f - sqrt2OverV * k + k2 / v) / d2;
                }
                break;

            case kPeak:
                // The formulas divide by q. The coefficients keep their former values here, unused
                // while bypassed.
                if (q <= 0.0f)
                {
                    bypassed = true;
                    break;
                }
                if (g > 0.0f)
                {
                    const float d = 1.0f + k / q + k2;
                    b0 = (1.0f + v * k / q + k2) / d;
                    b2 = (1.0f - v * k / q + k2) / d;
                    a2 = (1.0f - k / q + k2) / d;
                    b1 = a1 = 2.0f * (k2 - 1.0f) / d;
                }
                else
                {
                    const float d = 1.0f + v * k / q + k2;
                    b0 = (1.0f + k / q + k2) / d;
                    b2 = (1.0f - k / q + k2) / d;
                    a2 = (1.0f - v * k / q + k2) / d;
                    b1 = a1 = 2.0f * (k2 - 1.0f) / d;
                }
                break;

            case kLowPass:
            {
                // Above 0.45 of the rate, 21600 Hz at 48000, the signal passes unchanged.
                bypassed = fn > 0.45f;
                const float d = 1.0f + kSqrt2 * k + k2;
                b0 = b2 = k2 / d;
                b1 = 2.0f * k2 / d;
                a1 = 2.0f * (k2 - 1.0f) / d;
                a2 = (1.0f - kSqrt2 * k + k2) / d;
                break;
            }

            case kHighPass:
            {
                // Below 0.01 of the rate, 480 Hz at 48000, the signal passes unchanged.
                bypassed = fn < 0.01f;
                const float d = 1.0f + kSqrt2 * k + k2;
                b0 = b2 = 1.0f / d;
                b1 = -2.0f / d;
                a1 = 2.0f * (k2 - 1.0f) / d;
                a2 = (1.0f - kSqrt2 * k + k2) / d;
                break;
            }

            case kBandPass:
            {
                // Its formula divides by Q: a Q at or below 0 passes the signal.
                if (q <= 0.0f)
                {
                    bypassed = true;
                    break;
                }
                const float w = 2.0f * kPi * fn;
                // A larger q gives a smaller alpha and a narrower band; the gain at the centre
                // stays 1, and gainDb has no effect in this mode.
                const float alpha = std::sin (w) / (2.0f * q);
                b0 = alpha / (1.0f + alpha);
                b1 = 0.0f;
                b2 = -alpha / (1.0f + alpha);
                a1 = -2.0f * std::cos (w) / (1.0f + alpha);
                a2 = (1.0f - alpha) / (1.0f + alpha);
                break;
            }

            default: // one-pole low-pass
            {
                const float w = 2.0f * kPi * fn;
                const float c = 2.0f - std::cos (w);
                // Picks the pole that puts the half-power point at fn: at 0.25, c is 2, p is 1 -
                // (2 - 1.732) = 0.732 and a1 is -0.268. Gain and q play no part.
                const float p = 1.0f - (c - std::sqrt (c * c - 1.0f));
                b0 = p;
                b1 = b2 = a2 = 0.0f;
                a1 = p - 1.0f;
                break;
            }
        }

        bypass = bypassed ? 1 : 0;
        // Stored negated so that the recursion in Process is a plain sum.
        negA1 = -a1;
        negA2 = -a2;
        // Stores the request as given, not the limited fn: for a peak at 30000 Hz and rate 48000
        // the design uses 23980 Hz while GetFilterParameter returns 30000.
        appliedFrequency = requestedFrequency;
        appliedGain = requestedGain;
        appliedQ = requestedQ;
        dirty = 0;
    }

    int CEQ::Process (const float** in, float** out, int frames)
    {
        if (dirty != 0)
            computeCoefficients();
        for (int c = 0; c < channels; ++c)
        {
            const float* src = in[c];
            float* dst = out[c];
            if (bypass != 0)
            {
                if (src != dst)
                    for (int i = 0; i < frames; ++i)
                        dst[i] = src[i];
                continue;
            }
            // Works on local copies and stores them back after the block, so the next call carries
            // on from the same state. Each x is read before dst is written, which lets src and dst
            // be the same array.
            float sx1 = x1[c], sx2 = x2[c], sy1 = y1[c], sy2 = y2[c];
            for (int i = 0; i < frames; ++i)
            {
                const float x = src[i];
                const float y = b0 * x + b1 * sx1 + b2 * sx2 + kOffsetChannels + negA1 * sy1 + negA2 * sy2;
                sx2 = sx1;
                sx1 = x;
                sy2 = sy1;
                sy1 = y;
                dst[i] = y;
            }
            x1[c] = sx1;
            x2[c] = sx2;
            y1[c] = sy1;
            y2[c] = sy2;
        }
        return 0;
    }

    int CEQ::Process (const float* in, float* out, int frames)
    {
        if (dirty != 0)
            computeCoefficients();
        const int n = frames * channels;
        if (bypass != 0)
        {
            if (in != out)
                for (int i = 0; i < n; ++i)
                    out[i] = in[i];
            return 0;
        }
        for (int i = 0; i < n; ++i)
        {
            // The index modulo channels is the channel number: with 2 channels, samples 0, 2, 4
            // use the first history and 1, 3, 5 the second.
            const int c = i % channels;
            const float x = in[i];
            const float y = b0 * x + b1 * x1[c] + b2 * x2[c] + kOffsetInterleaved + negA1 * y1[c] + negA2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = y;
            out[i] = y;
        }
        return 0;
    }
}
