#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE on Linux takes the first of Verdana, Bitstream Vera, Luxi or Liberation Sans that
// is installed as the default sans-serif face, so text and pictures would differ between
// machines. Every editor pins it to the face the build installs (fonts-dejavu-core): on
// JUCE's default look-and-feel and on each look-and-feel a product makes the default,
// which is where JUCE resolves the default face (and then caches it).
namespace brivane::platform
{
    inline const juce::String defaultSansSerifName { "DejaVu Sans" };

    // Pins the face on one look-and-feel, unless it resolves the pinned face already.
    void pinSansSerif (juce::LookAndFeel&);

    // The pinned face for a font in JUCE's default sans-serif, else nullptr: for looks made
    // at every opening to resolve it by themselves (LookAndFeel::getTypefaceForFont), as
    // pinning a fresh look clears JUCE's caches of faces and glyphs.
    juce::Typeface::Ptr pinnedTypefaceFor (const juce::Font&);

    // Pins it on JUCE's current default look-and-feel; editors call it when they are made.
    void pinDefaultSansSerif();

    // Makes `lookAndFeel` JUCE's default (nullptr: JUCE's own again), with the face pinned.
    void setDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel);
}
