#include "SettingsText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brivane::settings_text
{
namespace
{
    bool isBlank (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    struct Cursor
    {
        const char* p;
        const char* end;

        void skipBlanks() noexcept
        {
            while (p != end && isBlank (*p))
                ++p;
        }

        bool take (std::string_view word) noexcept
        {
            if ((size_t) (end - p) < word.size() || std::memcmp (p, word.data(), word.size()) != 0)
                return false;
            p += word.size();
            return true;
        }

        bool takeBlanks() noexcept
        {
            const auto* start = p;
            skipBlanks();
            return p != start;
        }
    };

    // Well-formed UTF-8 only: no overlong form, surrogate, code point past U+10FFFF or cut-off
    // sequence. JUCE's own check lets the first three through, and its parser then decodes
    // them in its own way (an overlong quote ends a value), so such text goes to the parser.
    bool isWellFormedUtf8 (const unsigned char* p, const unsigned char* end) noexcept
    {
        while (p != end)
        {
            const auto lead = *p++;
            if (lead < 0x80)
                continue;

            // The allowed range of the second byte follows from the lead; the others are
            // plain continuation bytes.
            int extra = 0;
            unsigned char low = 0x80, high = 0xbf;
            if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
            else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
            else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
            else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
            else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
            else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
            else                                   return false;

            if (end - p < extra || *p < low || *p > high)
                return false;
            for (++p; --extra > 0; ++p)
                if ((*p & 0xc0) != 0x80)
                    return false;
        }
        return true;
    }

    int hexDigit (char c) noexcept
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A character reference JUCE writes: "#" and up to 7 digits or "#x" and up to 6 hex
    // digits, naming a Unicode scalar value other than zero. p is just past the '&'.
    // Returns the character, or -1 when the reference is any other.
    juce::int64 characterReference (const char*& p, const char* end) noexcept
    {
        if (p == end || *p != '#')
            return -1;
        ++p;

        const bool hex = p != end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;
        for (; p != end && *p != ';'; ++p, ++digits)
        {
            const auto digit = hex ? hexDigit (*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || digits == (hex ? 6 : 7))
                return -1;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (p == end || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return -1;
        ++p;
        return code;
    }

    // The entities of the written form, p just past the '&': moves p past the entity and
    // gives its character, or -1 for any other.
    juce::int64 entity (const char*& p, const char* end) noexcept
    {
        Cursor c { p, end };
        juce::int64 character = -1;
        if (c.take ("amp;"))       character = '&';
        else if (c.take ("lt;"))   character = '<';
        else if (c.take ("gt;"))   character = '>';
        else if (c.take ("quot;")) character = '"';
        else if (c.take ("apos;")) character = '\'';
        else                       character = characterReference (c.p, end);

        p = c.p;
        return character;
    }

    // The text of a quoted attribute value; the cursor is on the opening quote.
    bool attributeText (Cursor& c, std::string_view& text) noexcept
    {
        if (! c.take ("\""))
            return false;

        const auto* stop = static_cast<const char*> (std::memchr (c.p, '"', (size_t) (c.end - c.p)));
        if (stop == nullptr)
            return false;

        // Raw markup characters never appear in the written form; entities are checked.
        for (const auto* q = c.p; q != stop;)
        {
            if (*q == '<' || *q == '>')
                return false;
            if (*q++ == '&' && entity (q, stop) < 0)
                return false;
        }

        text = std::string_view (c.p, (size_t) (stop - c.p));
        c.p = stop + 1;
        return true;
    }
}

bool readWrittenForm (const char* data, size_t size, std::vector<RawValue>& out)
{
    out.clear();
    if (data == nullptr || size >= (size_t) std::numeric_limits<juce::int32>::max()
        || std::memchr (data, 0, size) != nullptr
        || ! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (data), reinterpret_cast<const unsigned char*> (data) + size))
        return false;

    Cursor c { data, data + size };

    // A byte-order mark, blanks, and JUCE's header up to its first "?>".
    c.take ("\xef\xbb\xbf");
    c.skipBlanks();
    if (c.take ("<?xml"))
    {
        const std::string_view rest (c.p, (size_t) (c.end - c.p));
        const auto headerEnd = rest.find ("?>");
        if (headerEnd == std::string_view::npos)
            return false;
        c.p += headerEnd + 2;
        c.skipBlanks();
    }

    if (! c.take ("<PROPERTIES>"))
        return false;

    // Room for as many values as the text has tags, so the list is made once; never more
    // than the shortest value element could fill.
    constexpr size_t shortestValue = sizeof ("<VALUE name=\"k\" val=\"\"/>") - 1;
    size_t tags = 0;
    for (const auto* q = c.p; (q = static_cast<const char*> (std::memchr (q, '<', (size_t) (c.end - q)))) != nullptr; ++q)
        ++tags;
    out.reserve (std::min (tags, (size_t) (c.end - c.p) / shortestValue + 1));

    for (;;)
    {
        c.skipBlanks();
        if (c.take ("</PROPERTIES>"))
            break;

        std::string_view name, value;
        if (! (c.take ("<VALUE") && c.takeBlanks() && c.take ("name=") && attributeText (c, name)
               && c.takeBlanks() && c.take ("val=") && attributeText (c, value)))
            return false;
        c.skipBlanks();
        if (! c.take ("/>"))
            return false;

        out.push_back ({ (juce::uint32) (name.data() - data), (juce::uint32) name.size(),
                         (juce::uint32) (value.data() - data), (juce::uint32) value.size() });
    }

    c.skipBlanks();
    return c.p == c.end;
}

juce::String decode (std::string_view raw)
{
    const auto* p = raw.data();
    const auto* end = p + raw.size();

    if (std::memchr (p, '&', raw.size()) == nullptr)
        return juce::String (juce::CharPointer_UTF8 (p), juce::CharPointer_UTF8 (end));

    // Decoded into bytes first: each append to a juce::String finds its end from the start.
    // An entity is never shorter than the UTF-8 of its character.
    std::string bytes;
    bytes.reserve (raw.size());
    while (p != end)
    {
        const auto* stop = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)));
        if (stop == nullptr)
            stop = end;
        bytes.append (p, stop);
        if (stop == end)
            break;

        p = stop + 1;
        const auto character = entity (p, end);
        jassert (character > 0); // readWrittenForm let only these through
        char utf8[4];
        juce::CharPointer_UTF8 writer (utf8);
        writer.write ((juce::juce_wchar) character);
        bytes.append (utf8, (size_t) (writer.getAddress() - utf8));
    }
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
}
