#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's two faces, made from font data built into the plug-in: Inter Display Light
// and Regular (Debian's fonts-inter, OpenType CFF) stand in for the display family the
// editor was drawn for. Made on first use rather than while the library loads: JUCE's font
// machinery may not exist yet then, and hosts load plug-ins only to scan them. Users derive
// sized copies (withPointHeight, withHeight).
namespace fennrow
{
    const juce::Font& SFLightTypeface();
    const juce::Font& SFRegularTypeface();
}
