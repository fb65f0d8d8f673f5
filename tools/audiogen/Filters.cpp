/*
 * Computes biquad coefficients from a corner frequency, a sample rate and a quality or gain, and
 * strings such sections into cascades. The factories return a section with cleared state;
 * FilterChain appends them, and its builder calls return the chain so that they can be joined up.
 * Each section keeps two state values between samples, so a chain serves one signal at a time and
 * needs a reset before an unrelated one.
 */
#include "Filters.h"

#include <cmath>

namespace brivane::audiogen
{
    namespace
    {
        constexpr double pi = 3.14159265358979323846;

        // Dividing by a0 makes the leading feedback coefficient 1, which Biquad::process assumes,
        // since a section stores no a0.
        Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
        {
            Biquad s;
            s.b0 = b0 / a0;
            s.b1 = b1 / a0;
            s.b2 = b2 / a0;
            s.a1 = a1 / a0;
            s.a2 = a2 / a0;
            return s;
        }

        // Section qualities of the Butterworth cascades of order 2 and 4.
        std::vector<double> butterworthQs (int order)
        {
            // Only 4 selects the fourth-order pair; any other order gets a single second-order
            // section.
            if (order == 4)
                return { 0.54119610014619698, 1.30656296487637652 };
            return { 0.70710678118654752 };
        }
    }

    Biquad Biquad::lowPass (double frequency, double sampleRate, double q)
    {
        const auto w = 2.0 * pi * frequency / sampleRate;
        const auto c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        return normalised ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    Biquad Biquad::highPass (double frequency, double sampleRate, double q)
    {
        const auto w = 2.0 * pi * frequency / sampleRate;
        const auto c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        return normalised ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    Biquad Biquad::bandPass (double frequency, double sampleRate, double q)
    {
        const auto w = 2.0 * pi * frequency / sampleRate;
        const auto c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        // Scaled so that the gain at the centre frequency is 1, whatever q is.
        return normalised (alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }

    Biquad Biquad::highShelf (double frequency, double sampleRate, double gainDb)
    {
        // The highs end at a gain of a * a: 6 dB gives a = 1.413 and a gain of 1.995, while the
        // gain at 0 Hz stays 1.
        const auto a = std::pow (10.0, gainDb / 40.0);
        const auto w = 2.0 * pi * frequency / sampleRate;
        const auto c = std::cos (w), alpha = std::sin (w) / 2.0 * std::sqrt (2.0);
        const auto k = 2.0 * std::sqrt (a) * alpha;
        return normalised (a * ((a + 1) + (a - 1) * c + k),
                           -2 * a * ((a - 1) + (a + 1) * c),
                           a * ((a + 1) + (a - 1) * c - k),
                           (a + 1) - (a - 1) * c + k,
                           2 * ((a - 1) - (a + 1) * c),
                           (a + 1) - (a - 1) * c - k);
    }

    FilterChain& FilterChain::lowPass (double frequency, double sampleRate, int order)
    {
        for (auto q : butterworthQs (order))
            sections.push_back (Biquad::lowPass (frequency, sampleRate, q));
        return *this;
    }

    FilterChain& FilterChain::highPass (double frequency, double sampleRate, int order)
    {
        for (auto q : butterworthQs (order))
            sections.push_back (Biquad::highPass (frequency, sampleRate, q));
        return *this;
    }

    FilterChain& FilterChain::add (const Biquad& section)
    {
        sections.push_back (section);
        return *this;
    }

    void FilterChain::reset() noexcept
    {
        for (auto& s : sections)
            s.reset();
    }

    void FilterChain::processInPlace (std::vector<double>& signal) noexcept
    {
        for (auto& x : signal)
            x = process (x);
    }

    void FilterChain::processCyclic (std::vector<double>& signal) noexcept
    {
        // Nothing resets between the two passes: the first discards its output and leaves the
        // state that the second starts from.
        reset();
        for (auto x : signal)
            process (x);
        processInPlace (signal);
    }
}
