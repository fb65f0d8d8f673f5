#pragma once

#include "SafeFile.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

// Every XML document that comes from outside (host state, presets, settings, mapping
// and live-set files) is parsed through here. JUCE's parser recurses once per nesting
// level and expands DTD entities by recursion, so a deeply nested document, or one
// whose entities refer to themselves, would overflow the stack: a document nested too
// deep, or carrying a DOCTYPE or any other declaration, is refused before it reaches the
// parser. The five predefined entities and character references still work.
//
// What is let through parses in time proportional to its size because the build compiles
// JUCE's parser and string pool from corrected copies (cmake/BrivaneJuce.cmake): JUCE's own
// took time in the square of the size for values full of entities, text with '&' and no ';'
// after it, many distinct names, and an end tag, comment or processing instruction left open
// deep in a document, and for ever for a processing instruction before text (the copy reads
// that text from past the instruction). The copies read the same grammar as JUCE's writer
// writes (every character beyond ASCII and every control character as a character
// reference), and every document JUCE's own reads parses to the same tree.
namespace brivane::xml
{
    constexpr int maxNestingDepth = 256;

    // True when no element in the text is nested deeper than maxDepth.
    bool nestingWithin (juce::StringRef text, int maxDepth = maxNestingDepth);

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
