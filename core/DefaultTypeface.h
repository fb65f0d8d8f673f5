#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brivane
{
    // The core controls' font: the default sans-serif face, plain, height 12. Callers
    // take a copy and set their own height.
    //
    // Made on first use, not when the library loads: building a font resolves and
    // caches the default face (a scan of the system's fonts), which must wait until an
    // editor has chosen its faces, and hosts load plug-ins only to scan them.
    const juce::Font& Brivane_DefaultTypeface();
}
