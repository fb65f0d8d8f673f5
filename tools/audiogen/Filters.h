#pragma once

#include <vector>

namespace brivane::audiogen
{
    // Second-order section in transposed direct form II, designed from the usual
    // bilinear-transform prototypes.
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;

        double process (double x) noexcept
        {
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }

        void reset() noexcept { z1 = z2 = 0; }

        static Biquad lowPass (double frequency, double sampleRate, double q);
        static Biquad highPass (double frequency, double sampleRate, double q);
        static Biquad bandPass (double frequency, double sampleRate, double q);
        static Biquad highShelf (double frequency, double sampleRate, double gainDb);
    };

    // A cascade of sections; Butterworth low- and high-passes of order 2 or 4.
    class FilterChain
    {
    public:
        FilterChain& lowPass (double frequency, double sampleRate, int order = 2);
        FilterChain& highPass (double frequency, double sampleRate, int order = 2);
        FilterChain& add (const Biquad& section);

        double process (double x) noexcept
        {
            for (auto& s : sections)
                x = s.process (x);
            return x;
        }

        void reset() noexcept;
        void processInPlace (std::vector<double>& signal) noexcept;

        // Filters a signal that repeats with its own length: one pass settles the state on
        // the signal's end, the second pass gives a result that loops without a seam.
        void processCyclic (std::vector<double>& signal) noexcept;

    private:
        std::vector<Biquad> sections;
    };
}
