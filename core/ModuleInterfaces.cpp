/*
 * Turns a version text into three numbers: the text is split at unquoted dots, each token is read
 * as a leading integer, and ProductInfo keeps the results beside the text.
 */
#include "ModuleInterfaces.h"

#include <limits>

namespace brivane
{
namespace
{
    // atoi's reading: leading blanks, an optional sign, then the leading digits.
    // Saturates instead of overflowing.
    std::int32_t leadingInteger (const juce::String& token)
    {
        auto p = token.getCharPointer();
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        std::int64_t value = 0;
        // Capping at 2147483648 keeps the next multiplication inside 64 bits however many digits
        // follow, and still lets a negative value reach -2147483648; the final limit takes a
        // positive one down to 2147483647.
        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min<std::int64_t> (value * 10 + (*p - '0'), (std::int64_t) std::numeric_limits<std::int32_t>::max() + 1);

        if (negative)
            value = -value;
        return (std::int32_t) juce::jlimit<std::int64_t> (std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max(), value);
    }
}

VersionNumbers parseVersionNumbers (const juce::String& versionText)
{
    juce::String tokens[3];
    int index = 0;
    bool quoted = false;

    for (auto p = versionText.getCharPointer(); ! p.isEmpty() && index < 3; ++p)
    {
        const auto c = *p;
        // The quote stays in its token, so "1.2".3 gives 0, 3, 0.
        if (c == '"')
            quoted = ! quoted;

        if (c == '.' && ! quoted)
            ++index;
        else if (index < 3)
            tokens[index] += juce::String::charToString (c);
    }

    return { leadingInteger (tokens[0]), leadingInteger (tokens[1]), leadingInteger (tokens[2]) };
}

void ProductInfo::setVersion (const juce::String& versionText)
{
    version = versionText;
    const auto numbers = parseVersionNumbers (versionText);
    versionMajor = numbers.versionMajor;
    versionMinor = numbers.versionMinor;
    versionPatch = numbers.versionPatch;
}
}
