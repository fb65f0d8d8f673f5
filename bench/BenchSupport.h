#pragma once

#include <support/Signals.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

// Shared by the benchmarks: the noise they feed, a playing transport and settings given in
// plain units.
namespace brivane::bench
{
    // Deterministic uniform noise in [-amplitude, amplitude], decorrelated per channel.
    inline juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
        {
            const auto samples = test::noise ((size_t) numSamples, 7u + (unsigned) c, amplitude);
            buffer.copyFrom (c, 0, samples.data(), numSamples);
        }
        return buffer;
    }

    // A host transport that plays from `time` (the caller advances it) at `bpm`.
    struct PlayingTransport : juce::AudioPlayHead
    {
        explicit PlayingTransport (double tempo) : bpm (tempo) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeInSamples (time);
            info.setIsPlaying (true);
            return info;
        }

        double bpm;
        juce::int64 time = 0;
    };

    // Sets each named parameter of the tree to a value in its own unit.
    template <size_t N>
    void setPlainValues (juce::AudioProcessorValueTreeState& tree, const std::pair<const char*, float> (&settings)[N])
    {
        for (const auto& [id, plain] : settings)
            if (auto* p = tree.getParameter (id))
                p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }
}
