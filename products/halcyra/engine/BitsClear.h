#pragma once

#include <algorithm>
#include <cstddef>

namespace brivane
{
    // Zeros with every bit clear (+0 only): what skipping work on them leaves in place
    // matches, sign included, what computing them would give.
    inline bool bitsClear (const float* x, int n) noexcept
    {
        // Bytewise, so that it vectorises and no float compares -0 equal to +0.
        const auto* bytes = reinterpret_cast<const unsigned char*> (x);
        unsigned char any = 0;
        for (std::size_t i = 0, end = (std::size_t) std::max (n, 0) * sizeof (float); i < end; ++i)
            any |= bytes[i];
        return any == 0;
    }

    inline bool bitsClear (float x) noexcept { return bitsClear (&x, 1); }

    inline bool bitsClear (const float* const* channels, int numChannels, int n) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            if (! bitsClear (channels[c], n))
                return false;
        return true;
    }
}
