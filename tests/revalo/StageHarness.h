#pragma once

#include <products/revalo/PlaybackRateProcessor.h>

#include <algorithm>
#include <vector>

namespace revalo::test
{
    // Runs a mono signal on both channels of a block processor in blocks, writing the transport
    // position before each block as the plug-in does; returns the left output.
    template <typename Processor>
    std::vector<float> runStereo (Processor& p, const std::vector<float>& in, int blockSize,
                                  juce::int64 startPosition = 0, std::vector<float>* right = nullptr)
    {
        std::vector<float> left (in), other (in);
        for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
        {
            const auto n = (int) std::min<size_t> ((size_t) blockSize, in.size() - start);
            float* channels[2] { left.data() + start, other.data() + start };
            if constexpr (std::is_same_v<Processor, PlaybackRateProcessor>)
                p.transportPosition = startPosition + (juce::int64) start;
            else
                p.playbackRateStage.transportPosition = startPosition + (juce::int64) start;
            p.processWithFade (channels, channels, n, 2, 2);
        }
        if (right != nullptr)
            *right = other;
        return left;
    }

    inline std::vector<float> slice (const std::vector<float>& v, size_t start, size_t end)
    {
        return { v.begin() + (std::ptrdiff_t) start, v.begin() + (std::ptrdiff_t) end };
    }
}
