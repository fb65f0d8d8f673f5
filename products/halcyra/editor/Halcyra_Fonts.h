#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halcyra
{
    // The reverb editor's one face: Inter Display Light (Debian's fonts-inter, OpenType CFF),
    // built into the plug-in, as a plain font of height 14. Users take a copy and set their
    // own height and the plain style.
    //
    // Made on first use, not when the library loads: JUCE's Linux font code scans every font
    // folder the first time a font is made, which a host's scan of the plug-in should not pay.
    // Shared by every editor of the process, and kept until it is unloaded.
    const juce::Font& Halcyra_DefaultTypeface();
}
