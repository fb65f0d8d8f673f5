#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brivane
{
    class IPluginCore;

    // Writes a product's factory presets, the default preset and "Factory Reset", both
    // from the parameter defaults, into its factory preset folder. The processor is a
    // fresh one of the product's, owning `core`. False, with the reason, when a file
    // cannot be written.
    bool writeFactoryPresets (juce::AudioProcessor& processor, IPluginCore& core, juce::String& error);
}
