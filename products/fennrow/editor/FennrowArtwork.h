#pragma once

#include <juce_core/juce_core.h>

// The editor's built-in pictures, drawn at build time by tools/artwork/fennrow: nine PNG
// images by id and twenty-five SVG drawings by name.
namespace fennrow
{
    struct EmbeddedFile
    {
        const void* data = nullptr;
        int size = 0;
    };

    // PNG of image `id`: 0 background, 1 knob filmstrip, 2 large knob filmstrip, 3/4 mode
    // switch off/on, 5/6 filter key off/on, 7/8 post-filter key off/on. Empty for any other id.
    EmbeddedFile getArtworkImage (int id);

    // Zero-terminated 7-bit ASCII SVG text of a drawing, or nullptr for an unknown name. Names:
    // "illustration", "high-pass", "power-off" and "power-on", and the three states "-normal",
    // "-pressed", "-over" of "logo", "bars", "file", "chevron-up", "chevron-down",
    // "arrow-left" and "arrow-right" (e.g. "chevron-up-pressed").
    const char* getArtworkDrawing (const juce::String& name);

    // The names of all the drawings.
    juce::StringArray getArtworkDrawingNames();
}
