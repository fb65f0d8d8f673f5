#include "HostState.h"

#include <platform/SafeXml.h>

namespace brivane
{
juce::String hostStateTagFor (const ProductInfo& productInfo)
{
    return productInfo.product.replaceCharacter (' ', '_');
}

void writeHostState (IPluginCore& core, juce::MemoryBlock& destination)
{
    juce::XmlElement element (hostStateTagFor (core.getProductInfo()));
    core.handlePresetSave (&element, true);
    juce::AudioProcessor::copyXmlToBinary (element, destination);
}

void readHostState (IPluginCore& core, const void* data, int sizeInBytes)
{
    // SafeXml applies the chunk's refusal rules (size, magic, length), keeps to the bytes
    // given, and refuses malformed UTF-8 and over-deep nesting. The tag is not compared:
    // any element with a parameter child is accepted.
    auto element = xml::parseBinary (data, sizeInBytes);
    core.handlePresetLoad (element.get(), true);
}
}
