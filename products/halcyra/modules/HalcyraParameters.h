#pragma once

#include <core/ModuleInterfaces.h>

#include <cmath>
#include <limits>

namespace brivane
{
    // The current plain value of a module's index-th parameter (0 for a handle the tree lacks).
    inline float parameterValue (const ModuleInfo& info, size_t index) noexcept
    {
        const auto& values = info.parameterValues;
        return index < values.size() && values[index] != nullptr ? values[index]->load (std::memory_order_relaxed) : 0.0f;
    }

    // A filter or band frequency truncated to whole hertz and kept 20 Hz below half the
    // rate: at exactly half the rate tan(π/2) leaves the filters barely stable.
    inline float limitedCutoff (float hz, double sampleRate) noexcept
    {
        const int highest = juce::jmax (0, (int) sampleRate / 2 - 20);
        const int c = hz >= 0.0f ? (hz < (float) highest ? (int) hz : highest) : 0; // also catches NaN
        return (float) c;
    }

    inline float decibelsToGain (float db) noexcept
    {
        return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
    }

    // What a function of a value that seldom changes, asked for at every block, gave for the
    // value last asked about: computed again only for another value (a NaN, equal to
    // nothing, every time).
    template <typename Result>
    class LastAnswer
    {
    public:
        template <typename Function>
        Result operator() (float value, Function&& function) noexcept
        {
            if (! (value == lastValue))
            {
                lastValue = value;
                answer = function (value);
            }
            return answer;
        }

    private:
        float lastValue = std::numeric_limits<float>::quiet_NaN();
        Result answer {};
    };
}
