#pragma once

#include <core/LinearRamp.h>

#include <algorithm>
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
        }

        // n at most the prepared block size.
        void fill (int n) noexcept
        {
            n = std::min (n, (int) values.size());
            for (int i = 0; i < n; ++i)
                values[(size_t) i] = next();
        }

        const float* data() const noexcept { return values.data(); }

        std::vector<float> values;
    };
}
