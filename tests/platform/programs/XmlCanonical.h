#pragma once

// A parsed document as one line of ASCII text, written alike by the parser's tests and by
// brivane_xml_reference (Debian's own parser), so that the two readings compare as strings:
// an element is <tag name="value" ...> followed by its children and </>, a text element is
// its text in double quotes, and no document is "refused". Documents travel one a line in
// the same escaped form.
#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>

namespace brivane::test
{
    inline std::string escapedLine (const std::string& bytes)
    {
        std::string line;
        for (const auto c : bytes)
        {
            const auto u = (unsigned char) c;
            if (c == '\\' || c == '"')  { line += '\\'; line += c; }
            else if (c == '\n')         line += "\\n";
            else if (c == '\r')         line += "\\r";
            else if (c == '\t')         line += "\\t";
            else if (u < 0x20 || u > 0x7e)
            {
                char hex[5];
                std::snprintf (hex, sizeof (hex), "\\x%02x", u);
                line += hex;
            }
            else
            {
                line += c;
            }
        }
        return line;
    }

    inline std::string unescapedLine (const std::string& line)
    {
        std::string bytes;
        for (size_t i = 0; i < line.size(); ++i)
        {
            if (line[i] != '\\' || i + 1 == line.size())
            {
                bytes += line[i];
                continue;
            }

            const auto c = line[++i];
            if (c == 'n')       bytes += '\n';
            else if (c == 'r')  bytes += '\r';
            else if (c == 't')  bytes += '\t';
            else if (c == 'x' && i + 2 < line.size())
            {
                bytes += (char) std::stoi (line.substr (i + 1, 2), nullptr, 16);
                i += 2;
            }
            else
            {
                bytes += c;
            }
        }
        return bytes;
    }

    inline std::string canonicalXml (const juce::XmlElement* element)
    {
        if (element == nullptr)
            return "refused";

        const auto utf8 = [] (const juce::String& s) { return std::string (s.toRawUTF8()); };

        if (element->isTextElement())
            return "\"" + escapedLine (utf8 (element->getText())) + "\"";

        auto line = "<" + utf8 (element->getTagName());
        for (int i = 0; i < element->getNumAttributes(); ++i)
            line += " " + utf8 (element->getAttributeName (i)) + "=\"" + escapedLine (utf8 (element->getAttributeValue (i))) + "\"";
        line += ">";

        for (auto* child : element->getChildIterator())
            line += canonicalXml (child);

        return line + "</>";
    }
}
