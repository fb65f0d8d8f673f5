/*
 * Builds render specs and runs a block renderer over a whole signal, one vector per channel,
 * replacing it with the output.
 */
#pragma once

#include <core/ModuleInterfaces.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace brivane::test
{
    using Channels = std::vector<std::vector<float>>;

    inline RenderSpec makeSpec (double sampleRate, int numChannels, int maximumBlockSize)
    {
        RenderSpec spec;
        spec.sampleRate = sampleRate;
        spec.numChannels = numChannels;
        spec.maximumBlockSize = maximumBlockSize;
        return spec;
    }

    // Feeds the signal through render (buffer, info) in blocks, in place.
    template <typename Render>
    void renderInBlocks (Channels& signal, int blockSize, Render&& render)
    {
        const int numChannels = (int) signal.size();
        // Channel 0 sets the length, so the others must be at least as long; without channels
        // render is never called.
        const int total = numChannels > 0 ? (int) signal[0].size() : 0;
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        RenderInfo info;

        for (int start = 0; start < total; start += blockSize)
        {
            // The last block may be short: 1000 samples in blocks of 256 end with 232.
            const int n = std::min (blockSize, total - start);
            for (int c = 0; c < numChannels; ++c)
                buffer.copyFrom (c, 0, signal[(size_t) c].data() + start, n);

            // The buffer keeps its full size, so only numSamples tells render where a short
            // block's input ends.
            info.numSamples = n;
            render (buffer, info);

            for (int c = 0; c < numChannels; ++c)
                std::copy_n (buffer.getReadPointer (c), n, signal[(size_t) c].data() + start);
        }
    }
}
