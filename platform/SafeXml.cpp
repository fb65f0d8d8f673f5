#include "SafeXml.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace brivane::xml
{
namespace
{
    bool isValidUtf8 (const char* data, size_t numBytes)
    {
        return juce::CharPointer_UTF8::isValidString (data, (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max()));
    }

    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* data, size_t numBytes)
    {
        // The text ends at its first zero byte, as a C string would. JUCE's UTF-8 walking
        // trusts lead bytes, so malformed text could carry it past the end: refuse it.
        if (data == nullptr || numBytes == 0)
            return {};
        numBytes = strnlen (data, numBytes);
        if (numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max() || ! isValidUtf8 (data, numBytes))
            return {};
        return parse (juce::String::fromUTF8 (data, (int) numBytes));
    }
}

int maxNestingDepth() noexcept
{
    return juce::brivaneXmlNestingLimit();
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (text.isEmpty() || ! isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return {};

    // The parser itself counts the nesting; here it also refuses a document type, whose
    // entities expand by recursion and into each other. None of our files has one.
    struct RefuseDocumentTypes
    {
        RefuseDocumentTypes() : previous (juce::brivaneXmlRefuseDocumentTypes (true)) {}
        ~RefuseDocumentTypes() { juce::brivaneXmlRefuseDocumentTypes (previous); }
        const bool previous;
    } refuse;

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file, platform::OutsideFile kind)
{
    const auto read = platform::readOutsideFile (file, kind);
    return read.has_value() ? parseFileContent (*read) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseFileContent (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return {};

    // A UTF-16 file has a byte-order mark; JUCE converts those safely.
    if (size >= 2 && ((juce::uint8) data[0] == 0xff || (juce::uint8) data[0] == 0xfe))
        return parse (juce::String::createStringFromData (data, (int) size));

    if (size >= 3 && (juce::uint8) data[0] == 0xef && (juce::uint8) data[1] == 0xbb && (juce::uint8) data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }
    return parseUtf8 (data, size);
}

std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    // Read as a signed count, as JUCE writes and reads it.
    const auto declared = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto available = (juce::int64) sizeInBytes - 8;
    if (declared <= 0)
        return {};

    const auto length = (size_t) juce::jmin (declared, available);
    return parseUtf8 (reinterpret_cast<const char*> (bytes + 8), length);
}

juce::ValueTree withoutNonFiniteValues (juce::ValueTree state)
{
    static const juce::Identifier value { "value" };
    for (auto child : state)
        if (child.hasProperty (value) && ! std::isfinite ((double) child.getProperty (value)))
            child.removeProperty (value, nullptr);
    return state;
}
}
