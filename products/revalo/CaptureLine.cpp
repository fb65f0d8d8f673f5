/*
 * Keeps one ring of samples per channel, laid end to end in a single vector, with separate write
 * and read positions. Pushes advance the write index and a written count capped at the ring size,
 * which the inline pops check before trusting a slot. A per-channel count of trailing zeros lets
 * long silence move the indices without touching memory. prepare sizes every vector, so it has to
 * come before any push or pop.
 */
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
    zeroRuns.assign (channels, totalSize);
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
    zeroRuns[(size_t) channel] = 0;
}

void CaptureLine::pushSamples (int channel, const float* source, int count) noexcept
{
    zeroRuns[(size_t) channel] = 0;
    write (channel, source, count);
}

void CaptureLine::pushZeros (int channel, int count) noexcept
{
    auto& run = zeroRuns[(size_t) channel];
    // The ring is all zeros already, so only the position moves: with totalSize 8, write 6 and
    // count 5 give write 3.
    if (run == totalSize)
    {
        auto& p = positions[(size_t) channel];
        // Comparing with the room left, not the sum, keeps a large count from overflowing int.
        p.written = count >= totalSize - p.written ? totalSize : p.written + count;
        p.write = (int) (((long long) p.write + count) % totalSize);
        return;
    }

    run = count >= totalSize - run ? totalSize : run + count;
    write (channel, nullptr, count);
}

void CaptureLine::write (int channel, const float* source, int count) noexcept
{
    auto& p = positions[(size_t) channel];
    auto* line = samples.data() + (size_t) channel * (size_t) totalSize;
    p.written = count >= totalSize - p.written ? totalSize : p.written + count;
    while (count > 0)
    {
        // Each pass stops at the ring's end: with totalSize 8, write 6 and count 5, it fills 2
        // slots, then 3.
        const auto n = std::min (count, totalSize - p.write);
        if (source == nullptr)
            std::fill (line + p.write, line + p.write + n, 0.0f);
        else
            std::copy (source, source + n, line + p.write);
        p.write = p.write + n == totalSize ? 0 : p.write + n;
        if (source != nullptr)
            source += n;
        count -= n;
    }
}
