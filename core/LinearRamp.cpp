#include "LinearRamp.h"

namespace brivane
{
std::int32_t LinearRamp::stepsPerGlide() const noexcept
{
    // rampSeconds is single precision, so 0.015 lies just below 0.015: 661 steps at 44.1 kHz.
    return (std::int32_t) ((double) rampSeconds * sampleRate);
}

void LinearRamp::setTarget (float v) noexcept
{
    if (! isSet)
    {
        current = v;
        target = v;
        stepsLeft = 0;
        isSet = true;
        isChanging = true;
        return;
    }

    // NaN compares unequal to everything, so it always starts a glide.
    if (! (v == target))
    {
        target = v;
        stepsLeft = stepsPerGlide();

        // A ramp too short for one step jumps at the next sample instead of dividing by zero.
        if (stepsLeft <= 0)
        {
            stepsLeft = 0;
            increment = 0.0f;
            return;
        }
        increment = (v - current) / (float) stepsLeft;
    }
}

void LinearRamp::blend (const float* const* a, const float* const* b, float* const* out, int numChannels, int n) noexcept
{
    // A still ramp steps to its target at every sample: one factor for the whole block.
    const bool still = stepsLeft == 0;
    const auto start = *this;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* pa = a[c];
        const float* pb = b[c];
        float* po = out[c];
        if (still)
        {
            const float m = target;
            for (int i = 0; i < n; ++i)
                po[i] = pb[i] * m + pa[i] * (1.0f - m);
            continue;
        }
        *this = start;
        for (int i = 0; i < n; ++i)
        {
            const float m = next();
            po[i] = pb[i] * m + pa[i] * (1.0f - m);
        }
    }
    if (still || numChannels == 0)
        advance (n);
}

void LinearRamp::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void LinearRamp::reset() noexcept
{
    isSet = false;
    stepsLeft = 0;
    current = 0.0f;
    increment = 0.0f;
    target = 0.0f;
}
}
