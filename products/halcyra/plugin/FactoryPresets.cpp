/*
 * Builds a temporary processor and has the core write the presets from it, passing failure back
 * through error.
 */
#include "FactoryPresets.h"

#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

#include <core/FactoryPresets.h>

namespace halcyra
{
bool writeFactoryPresets (juce::String& error)
{
    BrivaneHalcyraVelkAudioProcessor processor;
    return brivane::writeFactoryPresets (processor, processor.getPluginCore(), error);
}
}
