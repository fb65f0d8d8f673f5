#pragma once

#include <juce_core/juce_core.h>

#include <vector>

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

    // The VST3 wrapper appends its private data to the processor's chunk: eight zero bytes,
    // the data (a value tree in JUCE's binary form), its size as 64 bits, then this identifier.
    constexpr const char* vst3TrailerId = "JUCEPrivateData";

    juce::MemoryBlock vst3TrailerOf (const juce::MemoryBlock& data);

    // Trees in JUCE's binary form, as a damaged or hostile trailer holds them.
    struct TreeWriter
    {
        TreeWriter& text (const char* s)                  { out.writeString (s); return *this; }
        TreeWriter& count (int n)                         { out.writeCompressedInt (n); return *this; }
        TreeWriter& flag (const char* name, bool on)      { text (name).count (1); out.writeByte (on ? 2 : 3); return *this; }
        juce::MemoryBlock bytes()                         { return out.getMemoryBlock(); }
        juce::MemoryOutputStream out;
    };

    struct TrailerShape
    {
        const char* what;
        juce::MemoryBlock data;
        bool bypassAfter; // each shape follows a state whose flag is on: a flag read, or the trailer ignored
        // The same shape ten times smaller; where its counts announce what its bytes do not
        // hold, the same bytes announcing one.
        juce::MemoryBlock smaller;
    };

    // The data of trailers a damaged or hostile state may carry: a tree nested 400,000 levels,
    // billions of properties, array elements or children announced with nothing behind them,
    // 160,000 properties before the flag, and the flag as the wrapper writes it.
    std::vector<TrailerShape> trailerShapes();
}
