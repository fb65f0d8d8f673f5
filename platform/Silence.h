#pragma once

#include <cstdint>
#include <cstring>

namespace brivane
{
    // True when each of the n samples is a zero of either sign. Without an early exit the
    // loop vectorises: a block of sound costs one quick pass, not a search.
    inline bool isSilent (const float* x, int n) noexcept
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t b;
            std::memcpy (&b, x + i, sizeof (b));
            bits |= b << 1;
        }
        return bits == 0;
    }

    inline bool isSilent (const float* const* channels, int numChannels, int n) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            if (! isSilent (channels[c], n))
                return false;
        return true;
    }
}
