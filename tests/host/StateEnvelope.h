#pragma once

#include <juce_core/juce_core.h>

// The three plug-in formats, and the plug-in's own chunk inside the state JUCE's hosting of
// each saves: what the host tests and the benchmarks that host the built binaries share.
namespace brivane::test
{
    enum class Format { vst3, vst2, lv2 };

    const char* formatName (Format);

    // The plug-in's own chunk inside the state JUCE's hosting of each format saves, and a
    // chunk put back in its place, as a host hands a project's chunk to the plug-in.
    class StateEnvelope
    {
    public:
        StateEnvelope (Format f, const juce::MemoryBlock& hostState) : format (f), host (hostState) {}

        juce::MemoryBlock chunk() const;
        juce::MemoryBlock wrap (const juce::MemoryBlock& chunk) const;
        // LV2 only: the chunk's state string with its byte count replaced.
        juce::MemoryBlock wrapWithByteCount (const juce::MemoryBlock& chunk, const juce::String& count) const;

    private:
        static constexpr size_t vst2Header = 160;

        juce::MemoryBlock wrapLv2StateText (const juce::String& replacement) const;
        juce::String lv2StateText() const;

        Format format;
        juce::MemoryBlock host;
    };
}
