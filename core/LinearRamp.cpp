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
