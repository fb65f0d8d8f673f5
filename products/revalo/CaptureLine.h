#pragma once

#include <cstddef>
#include <vector>

// A recording of the loop engine: what is pushed is popped back in the same order from
// the last reset on, per channel, as a delay line without interpolation at delay 0.
//
// A reset only moves both positions back to the start: a read of a slot that nothing
// has been written to since reads silence, exactly as if the whole line had been cleared.
// So a reset costs the same whatever the line's size, and the audio thread never sweeps
// a line that may hold hundreds of megabytes.
class CaptureLine
{
public:
    CaptureLine() = default;
    explicit CaptureLine (int maximumDelayInSamples);

    // Off the audio thread: storage for the channels, every sample of it written here, so
    // that no page of a line is first touched while audio runs.
    void prepare (int numChannels);

    void reset() noexcept;
    void pushSample (int channel, float sample) noexcept;
    // The same as pushing each sample in turn.
    void pushSamples (int channel, const float* source, int count) noexcept;
    // The same as pushing count zeros (+0.0); a line that holds only zeros is not written.
    void pushZeros (int channel, int count) noexcept;
    // Inline: the loop engine pops every sample of every channel.
    float popSample (int channel) noexcept
    {
        auto& p = positions[(std::size_t) channel];
        // The k-th slot has been written since the reset once more than k samples were pushed.
        const auto sample = p.read < p.written ? samples[(std::size_t) channel * (std::size_t) totalSize + (std::size_t) p.read] : 0.0f;
        p.read = p.read + 1 == totalSize ? 0 : p.read + 1;
        return sample;
    }

    // A pop whose sample is not wanted.
    void skipSample (int channel) noexcept
    {
        auto& p = positions[(std::size_t) channel];
        p.read = p.read + 1 == totalSize ? 0 : p.read + 1;
    }

    // The same as count pops whose samples are not wanted.
    void skipSamples (int channel, int count) noexcept
    {
        auto& p = positions[(std::size_t) channel];
        p.read = (int) (((long long) p.read + count) % totalSize);
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

private:
    // count samples from source, or zeros when it is null, at the write position.
    void write (int channel, const float* source, int count) noexcept;

    struct Positions
    {
        int write = 0;
        int read = 0;
        int written = 0; // slots written since the reset, at most the total size
    };

    int totalSize = 4;
    std::vector<float> samples; // one channel after the other
    std::vector<Positions> positions;
    // Per channel, the +0.0 written last, up to the whole line; a reset leaves the memory
    // and so these as they are.
    std::vector<int> zeroRuns;
};
