#pragma once

#include <juce_core/juce_core.h>

// The maker and product names fixed in the framework build. They name the product's
// folders (presets, MIDI mappings, live sets, the settings file) whatever names an
// editor or model is given elsewhere.
namespace qvt
{
    inline const juce::String makerName   { "Brivane" };
    inline const juce::String productName { "Brivane Revalo" };
}
