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

    // Pins the face on one look-and-feel.
    void pinSansSerif (juce::LookAndFeel&);

    // Pins it on JUCE's current default look-and-feel; editors call it when they are made.
    void pinDefaultSansSerif();

    // Makes `lookAndFeel` JUCE's default (nullptr: JUCE's own again), with the face pinned.
    void setDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel);
}
