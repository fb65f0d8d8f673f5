#pragma once

#include <array>
#include <cmath>

namespace brivane
{
    // A 2048-point sine and cosine table read with linear interpolation; an angle
    // in radians below 2π stays inside the table.
    struct SineTable
    {
        static constexpr int size = 2048;
        static constexpr float scale = 325.79016f; // 2047 / 2π

        SineTable() noexcept
        {
            for (int k = 0; k <= size; ++k)
            {
                // An extra guard entry, so that a lookup at exactly 2π reads nothing past the end.
                const float angle = 6.2831855f * (float) k / (float) size;
                sine[(size_t) k] = std::sin (angle);
                cosine[(size_t) k] = std::cos (angle);
            }
        }

        static float lookup (const std::array<float, size + 1>& table, int k, float t) noexcept
        {
            return table[(size_t) k] + (table[(size_t) k + 1] - table[(size_t) k]) * t;
        }

        // Index and fraction of an angle, held inside the table.
        static void position (float angle, int& k, float& t) noexcept
        {
            float p = angle * scale;
            if (! (p >= 0.0f))
                p = 0.0f;
            if (p > (float) (size - 1))
                p = (float) (size - 1);
            k = (int) p;
            t = p - (float) k;
        }

        std::array<float, size + 1> sine {};
        std::array<float, size + 1> cosine {};
    };
}
