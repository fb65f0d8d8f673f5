#pragma once

#include "PluginHost.h"

// Host-level checks of a plug-in's editor, through the built binary: the editor opened in
// a window as a host opens it, its size read, and opened and closed again and again while
// another thread processes audio, as a host's audio thread does.
namespace brivane::test
{
    struct EditorCheckOptions
    {
        int openings = 20;
        // Openings before the live count is first taken (the first always): they fill what
        // JUCE keeps for the whole process, such as its glyph cache, which grows in steps of
        // 32 glyphs until the texts an editor draws fit (with automation, every name a
        // choice shows).
        int warmUpOpenings = 1;
        // A random value for every parameter before each block, through the host's path (one
        // of a few evenly spaced levels: see EditorChecks.cpp).
        bool automateEveryParameter = false;
        // The parameter that picks the window's size at each opening: automated over the first
        // half of the warm-up (when there are two openings or more), then held at its default.
        // JUCE's glyph cache (RenderingHelpers::GlyphCache) stops growing once most lookups
        // hit, before it holds the glyphs of all three scales, so an opening at another scale
        // gives slots to that scale's glyphs, and a slot holds more or fewer blocks by the
        // scale it was drawn at (a font of its own where the window is scaled down): the live
        // count wanders by some 20 blocks either way with the scales of the last openings,
        // without growing (seen over 120 openings), and would hide a leak of that size.
        juce::String windowSizeParameter = "GlobalUISize";
        double sampleRate = 44100.0;
        int blockSize = 256;
    };

    struct EditorCheckResult
    {
        bool opened = false;                 // every opening gave an editor that showed
        bool drawn = false;                  // and drew into its window (something not black)
        int firstFailedOpening = -1;         // where the openings stopped, when one failed
        double slowestDrawingMs = 0.0;       // the longest wait for an opening's drawing (it settles)
        juce::Rectangle<int> size;           // the editor's bounds at its first opening
        int blocks = 0;                      // processed while the editor came and went
        bool allFinite = true;
        std::size_t audioAllocations = 0;    // on the audio thread (its first block excluded)
        std::size_t audioLockWaits = 0;
        // Live heap blocks of the process after the last closing, less after the warm-up (what
        // the later openings leave behind), less the same for a run of plain windows (what
        // the test's windows, the processor and the automation leave behind by themselves);
        // blocks the X client libraries keep for themselves are left out of both.
        std::int64_t liveGrowth = 0;
    };

    // Opens the instance's editor `openings` times, each in a window of its own, while a
    // thread processes blocks; the calling thread is the message thread and runs the
    // message loop meanwhile. Before that, the same run with a plain component in each
    // window, for the live allocation count to compare with. Needs a display.
    EditorCheckResult checkEditorOpenings (juce::AudioPluginInstance&, const EditorCheckOptions& = {});
}
