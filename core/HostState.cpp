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
    // JUCE's UTF-8 reader looks at the bytes after a multi-byte lead even at the end of
    // the text, and a chunk whose length field covers the whole buffer ends there: read
    // from a copy with a zero byte after it, never past the host's buffer.
    std::unique_ptr<juce::XmlElement> element;
    if (data != nullptr && sizeInBytes > 0)
    {
        juce::MemoryBlock copy ((size_t) sizeInBytes + 1, true);
        copy.copyFrom (data, 0, (size_t) sizeInBytes);

        // The tag is not compared: any element with a parameter child is accepted.
        element = xml::parseBinary (copy.getData(), sizeInBytes);
    }
    core.handlePresetLoad (element.get(), true);
}
}
