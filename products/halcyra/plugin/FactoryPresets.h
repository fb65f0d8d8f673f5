#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{
    // Writes the factory presets "Concert Hall.brv" (the default) and "Factory Reset.brv",
    // both from the parameter defaults, into the product's factory preset folder.
    // False, with the reason, when a file cannot be written.
    bool writeFactoryPresets (juce::String& error);
}
