#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Every XML document that comes from outside (host state, presets, settings, mapping
// and live-set files) is parsed through here. JUCE's parser recurses once per nesting
// level, so a deeply nested document would overflow the stack: such a document is
// refused before it reaches the parser.
namespace brivane::xml
{
    constexpr int maxNestingDepth = 256;

    // True when no element in the text is nested deeper than maxDepth.
    bool nestingWithin (juce::StringRef text, int maxDepth = maxNestingDepth);

    // The document element, or nullptr when the text is too deep or does not parse.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The same for a file; nullptr when it is missing, a folder or unreadable.
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    // JUCE's binary XML form ("VC2!", 32-bit little-endian length, text, zero byte),
    // read with the same guard.
    std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);
}
