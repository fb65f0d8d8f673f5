#pragma once

#include <core/IPluginCore.h>

namespace brivane
{
    // The host-state chunk of the core-library plug-ins: an element named after the
    // product (blanks as "_") holding the parameter tree and "PresetLocation", in JUCE's
    // binary XML form ("VC2!", 32-bit little-endian text length, single-line XML, zero byte).
    void writeHostState (IPluginCore& core, juce::MemoryBlock& destination);

    // Restores a chunk written by writeHostState. A chunk that is too short, has the
    // wrong magic or length, or whose text does not parse (malformed UTF-8 and over-deep
    // nesting included) restores nothing.
    void readHostState (IPluginCore& core, const void* data, int sizeInBytes);

    juce::String hostStateTagFor (const ProductInfo& productInfo);
}
