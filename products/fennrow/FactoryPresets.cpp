/*
 * Builds a processor that lives only for one call and hands it and its core to the shared preset
 * writer.
 */
#include "FactoryPresets.h"

#include <products/fennrow/BrivaneFennrowAudioProcessor.h>

#include <core/FactoryPresets.h>

namespace fennrow
{
bool writeFactoryPresets (juce::String& error)
{
    BrivaneFennrowAudioProcessor processor;
    return brivane::writeFactoryPresets (processor, processor.getPluginCore(), error);
}
}
