#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

namespace brivane::settings_text
{
    // One VALUE element as it lies in the text: where the bytes between the quotes of its
    // "name" and "val" attributes start, and how many there are, entities still in them.
    // Settings files are at most 1 MiB (platform/SafeFile.h): offsets fit in 32 bits.
    struct RawValue
    {
        juce::uint32 nameAt = 0, nameLength = 0, valueAt = 0, valueLength = 0;
    };

    // Reads a settings file in the form JUCE writes its properties files, and only in
    // that form: an optional header, "<PROPERTIES>", then one self-closing
    // `<VALUE name="..." val="..."/>` per key, separated by blanks, with the predefined and
    // numeric entities JUCE writes. The values go to `out` in the order they appear. Any
    // other text (comments, other elements or attributes, text, values held as elements,
    // unusual entities, bytes that are not well-formed UTF-8, a zero byte) gives false: the
    // XML parser reads it.
    // Builds no element tree, so a file of many keys costs little more than one long value.
    bool readWrittenForm (const char* data, size_t size, std::vector<RawValue>& out);

    // The attribute text of a value readWrittenForm gave, its entities decoded as JUCE's
    // parser decodes them.
    juce::String decode (std::string_view raw);
}
