#include "SafeXml.h"

namespace brivane::xml
{
namespace
{
    bool startsWith (juce::String::CharPointerType p, const char* prefix)
    {
        for (; *prefix != 0; ++prefix, ++p)
            if (*p != (juce::juce_wchar) (unsigned char) *prefix)
                return false;
        return true;
    }

    // Moves p past the first occurrence of terminator; false when there is none.
    bool skipPast (juce::String::CharPointerType& p, const char* terminator)
    {
        for (; ! p.isEmpty(); ++p)
        {
            if (startsWith (p, terminator))
            {
                p += (int) strlen (terminator);
                return true;
            }
        }
        return false;
    }
}

bool nestingWithin (juce::StringRef text, int maxDepth)
{
    auto p = text.text;
    int depth = 0;

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))       { if (! skipPast (p, "-->")) return true; continue; }
        if (startsWith (p, "<![CDATA["))  { if (! skipPast (p, "]]>")) return true; continue; }
        if (startsWith (p, "<?"))         { if (! skipPast (p, "?>"))  return true; continue; }
        if (startsWith (p, "<!"))
        {
            // DOCTYPE and friends may nest brackets; only their end matters here.
            int brackets = 0;
            for (++p; ! p.isEmpty(); ++p)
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
        juce::juce_wchar quote = 0, previous = 0;
        for (; ! p.isEmpty(); ++p)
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

        if (p.isEmpty())
            return true; // unterminated tag: the parser itself will refuse it

        ++p;

        if (closing)
            depth = juce::jmax (0, depth - 1);
        else if (previous != '/' && ++depth > maxDepth)
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (text.isEmpty() || ! nestingWithin (text))
        return {};

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::String text;
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return {};
        text = in.readEntireStreamAsString();
    }
    return parse (text);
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
    return parse (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length));
}
}
