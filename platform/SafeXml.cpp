#include "SafeXml.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace brivane::xml
{
namespace
{
    // All markup is ASCII, so the scan walks raw bytes: a character cut off at the end
    // of the text can never step it past the terminator.
    bool startsWith (const char* p, const char* prefix)
    {
        for (; *prefix != 0; ++prefix, ++p)
            if (*p != *prefix)
                return false;
        return true;
    }

    // Moves p past the first occurrence of terminator; false when there is none.
    bool skipPast (const char*& p, const char* terminator)
    {
        if (const char* found = std::strstr (p, terminator))
        {
            p = found + std::strlen (terminator);
            return true;
        }
        return false;
    }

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

namespace
{
    struct Markup
    {
        bool tooDeep = false;
        bool declaresDocumentType = false;
    };

    // One walk over the markup: nesting depth, and whether a DOCTYPE or any other
    // declaration ("<!" that opens neither a comment nor a CDATA section) appears.
    Markup scan (const char* p, int maxDepth)
    {
        Markup found;
        int depth = 0;

        while (*p != 0)
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith (p, "<!--"))       { if (! skipPast (p, "-->")) return found; continue; }
            if (startsWith (p, "<![CDATA["))  { if (! skipPast (p, "]]>")) return found; continue; }
            if (startsWith (p, "<?"))         { if (! skipPast (p, "?>"))  return found; continue; }
            if (startsWith (p, "<!"))
            {
                found.declaresDocumentType = true;

                // DOCTYPE and friends may nest brackets; only their end matters here.
                int brackets = 0;
                for (++p; *p != 0; ++p)
                {
                    if (*p == '[') ++brackets;
                    else if (*p == ']') --brackets;
                    else if (*p == '>' && brackets <= 0) { ++p; break; }
                }
                continue;
            }

            const bool closing = p[1] == '/';
            ++p;

            // Walk the tag, honouring quoted attribute values that may hold '>' or '/'.
            char quote = 0, previous = 0;
            for (; *p != 0; ++p)
            {
                const auto c = *p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
                previous = c;
            }

            if (*p == 0)
                return found; // unterminated tag: the parser itself will refuse it

            ++p;

            if (closing)
            {
                depth = juce::jmax (0, depth - 1);
            }
            else if (previous != '/' && ++depth > maxDepth)
            {
                found.tooDeep = true;
                return found;
            }
        }

        return found;
    }
}

bool nestingWithin (juce::StringRef text, int maxDepth)
{
    return ! scan (text.text.getAddress(), maxDepth).tooDeep;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (text.isEmpty() || ! isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return {};

    // JUCE expands entities by recursion, so an entity that refers to itself, or deep
    // nesting hidden inside one, overflows the stack. None of our files has a DTD.
    const auto markup = scan (text.toRawUTF8(), maxNestingDepth);
    if (markup.tooDeep || markup.declaresDocumentType)
        return {};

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
