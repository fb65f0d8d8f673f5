#pragma once

#include "SafeFile.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

// Every XML document that comes from outside (host state, presets, settings, mapping
// and live-set files) is parsed through here. The build compiles JUCE's parser from a
// corrected copy (cmake/juce-patches/xml-parser-nesting-limit.patch) that counts its own
// nesting, elements and entities alike, and gives no tree for a document nested deeper than
// maxNestingDepth(); here it also refuses a document type, whose entities expand by
// recursion and into each other. The five predefined entities and character references
// still work.
//
// What is let through parses in time proportional to its size: JUCE's own parser took time
// in the square of the size for values full of entities, text with '&' and no ';' after it,
// many distinct names, and an end tag, comment or processing instruction left open deep in a
// document, and for ever for a processing instruction before text (the copy reads that text
// from past the instruction). The copy reads the same grammar as JUCE's writer writes (every
// character beyond ASCII and every control character as a character reference), and every
// document JUCE's own reads, within the nesting limit, parses to the same tree.
namespace juce
{
    // The corrected parser's nesting limit, and its switch for refusing document types on
    // the calling thread (returns the setting it replaces).
    int brivaneXmlNestingLimit() noexcept;
    bool brivaneXmlRefuseDocumentTypes (bool refuse) noexcept;
}

namespace brivane::xml
{
    // How deep elements may nest in a document read through here: the root is level 1.
    int maxNestingDepth() noexcept;

    // The document element, or nullptr when the text is too deep, declares a document type
    // or does not parse.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The same for a file of that kind, read through readOutsideFile (SafeFile.h); nullptr
    // when it is missing, no regular file, larger than its kind allows or unreadable.
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file, platform::OutsideFile kind);

    // The same for a file's bytes already read: UTF-8, with or without a byte-order mark,
    // or UTF-16 with one.
    std::unique_ptr<juce::XmlElement> parseFileContent (const juce::MemoryBlock& bytes);

    // JUCE's binary XML form ("VC2!", 32-bit little-endian length, text, zero byte),
    // read with the same guard.
    std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);

    // A parameter state read from outside keeps its values as "value" properties of its
    // children, where "nan" and "inf" read as numbers. Removes every value that is not
    // finite, so that its parameter counts as missing; returns the same tree.
    juce::ValueTree withoutNonFiniteValues (juce::ValueTree state);
}
