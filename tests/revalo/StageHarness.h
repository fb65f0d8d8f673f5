#pragma once

#include <products/revalo/PlaybackRateProcessor.h>

#include <algorithm>
#include <vector>

namespace revalo::test
{
    // Runs a left and a right signal through a block processor in blocks, writing the
    // transport position before each block as the plug-in does; the signals become the output.
    template <typename Processor>
    void runTwoChannels (Processor& p, std::vector<float>& left, std::vector<float>& right, int blockSize,
                         juce::int64 startPosition = 0)
    {
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            const auto n = (int) std::min<size_t> ((size_t) blockSize, left.size() - start);
            float* channels[2] { left.data() + start, right.data() + start };
            if constexpr (std::is_same_v<Processor, PlaybackRateProcessor>)
                p.transportPosition = startPosition + (juce::int64) start;
            else
                p.playbackRateStage.transportPosition = startPosition + (juce::int64) start;
            p.processWithFade (channels, channels, n, 2, 2);
        }
    }

    // A mono signal on both channels; returns the left output.
    template <typename Processor>
    std::vector<float> runStereo (Processor& p, const std::vector<float>& in, int blockSize,
                                  juce::int64 startPosition = 0, std::vector<float>* right = nullptr)
    {
        std::vector<float> left (in), other (in);
        runTwoChannels (p, left, other, blockSize, startPosition);
        if (right != nullptr)
            *right = other;
        return left;
    }

    inline std::vector<float> slice (const std::vector<float>& v, size_t start, size_t end)
    {
        return { v.begin() + (std::ptrdiff_t) start, v.begin() + (std::ptrdiff_t) end };
    }
}
