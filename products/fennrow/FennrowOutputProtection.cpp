#include "FennrowOutputProtection.h"

#include <platform/SampleGuard.h>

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
    // Near the float limit the oversampler's doubling would overflow, and the result stay in
    // the chain for good.
    brivane::zeroBeyond (samples, numSamples, brivane::runawayLevel);
}
}
