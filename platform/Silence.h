#pragma once

#include <cstdint>
#include <cstring>

namespace brivane
{
    // The OR of the samples' bits. Without an early exit the loop vectorises: a block of
    // sound costs one quick pass, not a search.
    inline std::uint32_t orOfBits (const float* x, int n) noexcept
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t b;
            std::memcpy (&b, x + i, sizeof (b));
            bits |= b;
        }
        return bits;
    }

    // True when each of the n samples is a zero of either sign.
    inline bool isSilent (const float* x, int n) noexcept { return (orOfBits (x, n) << 1) == 0; }

    // True when each of the n samples is +0.0, every bit clear: what skipping work on them
    // leaves in place then matches, sign included, what computing them would give.
    inline bool bitsClear (const float* x, int n) noexcept { return orOfBits (x, n) == 0; }
    inline bool bitsClear (float x) noexcept { return bitsClear (&x, 1); }

    inline bool isSilent (const float* const* channels, int numChannels, int n) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            if (! isSilent (channels[c], n))
                return false;
        return true;
    }

    inline bool bitsClear (const float* const* channels, int numChannels, int n) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            if (! bitsClear (channels[c], n))
                return false;
        return true;
    }
}
