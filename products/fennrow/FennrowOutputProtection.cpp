#include "FennrowOutputProtection.h"

#include <cmath>

namespace fennrow
{
const float FennrowOutputProtection::limit = (float) std::pow (10.0, 0.9);

void FennrowOutputProtection::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int n = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            x[i] = std::isfinite (x[i]) ? juce::jlimit (-limit, limit, x[i]) : 0.0f;
    }
}

void FennrowOutputProtection::replaceNonFinite (float* samples, int numSamples) noexcept
{
    // No signal goes beyond 10^30 (+600 dBFS), only a fault upstream; near the float limit
    // the oversampler's doubling would overflow, and the result stay in the chain for good.
    constexpr float ceiling = 1.0e30f;
    for (int i = 0; i < numSamples; ++i)
        if (! (std::abs (samples[i]) <= ceiling))
            samples[i] = 0.0f;
}
}
