#pragma once

#include <core/LinearRamp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace brivane
{
    // A ramped control value that writes its per-sample values for a block.
    class ParameterRamp : public LinearRamp
    {
    public:
        ParameterRamp() : LinearRamp (0.015f, 44100.0) {}

        // Sample rate and value array for the coming blocks; the next target is taken at once.
        void prepare (double newSampleRate, int maximumBlockSize)
        {
            LinearRamp::prepare (newSampleRate);
            values.assign ((size_t) std::max (0, maximumBlockSize), 0.0f);
            heldCount = 0;
        }

        // n at most the prepared block size.
        void fill (int n) noexcept
        {
            n = std::min (n, (int) values.size());
            // A still ramp gives its target at every step; values that already hold it
            // from the fills before are not written again.
            held = stepsLeft == 0;
            if (held)
            {
                if (n > 0 && (n > heldCount || ! sameBits (values[0], target)))
                {
                    std::fill (values.begin(), values.begin() + n, target);
                    heldCount = n;
                }
                advance (n);
                return;
            }
            heldCount = 0;
            for (int i = 0; i < n; ++i)
                values[(size_t) i] = next();
        }

        // Whether the last fill came from a still ramp: one value throughout.
        bool isHeld() const noexcept { return held; }

        const float* data() const noexcept { return values.data(); }

    private:
        static bool sameBits (float x, float y) noexcept { return std::memcmp (&x, &y, sizeof (x)) == 0; }

        std::vector<float> values;
        bool held = false;
        int heldCount = 0; // how many values from the start hold values[0]
    };
}
