#include "CaptureLine.h"

#include <algorithm>

CaptureLine::CaptureLine (int maximumDelayInSamples)
    : totalSize (std::max (4, maximumDelayInSamples + 1))
{
}

void CaptureLine::prepare (int numChannels)
{
    const auto channels = (size_t) std::max (1, numChannels);
    samples.assign (channels * (size_t) totalSize, 0.0f);
    positions.assign (channels, {});
}

void CaptureLine::reset() noexcept
{
    std::fill (positions.begin(), positions.end(), Positions {});
}

void CaptureLine::pushSample (int channel, float sample) noexcept
{
    auto& p = positions[(size_t) channel];
    samples[(size_t) channel * (size_t) totalSize + (size_t) p.write] = sample;
    p.write = p.write + 1 == totalSize ? 0 : p.write + 1;
    p.written = std::min (totalSize, p.written + 1);
}

float CaptureLine::popSample (int channel) noexcept
{
    auto& p = positions[(size_t) channel];
    // The k-th slot has been written since the reset once more than k samples were pushed.
    const auto sample = p.read < p.written ? samples[(size_t) channel * (size_t) totalSize + (size_t) p.read] : 0.0f;
    p.read = p.read + 1 == totalSize ? 0 : p.read + 1;
    return sample;
}
