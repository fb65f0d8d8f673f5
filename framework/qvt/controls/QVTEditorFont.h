#pragma once

#include <juce_graphics/juce_graphics.h>

// The QVT editors' mono face: JetBrains Mono Regular (Debian's fonts-jetbrains-mono),
// built into the plug-in, stands in for the mono face the editors were drawn for. One
// typeface for the process, made on first use rather than while the library loads (JUCE's
// font machinery may not exist yet then, and hosts load plug-ins only to scan them), and
// shared by every look and view that writes in it.
namespace qvt
{
    juce::Typeface::Ptr editorTypeface();

    // A font of that face; JUCE keeps heights within 0.1 ... 10000.
    juce::Font editorFont (float height);
}
