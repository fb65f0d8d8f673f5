/*
 * Makes test signals as float vectors and measures sample buffers. The generators give the same
 * output for the same arguments, so tests can repeat a run. The measurements add up in double to
 * keep rounding small over long buffers, and return plain values for empty input instead of
 * dividing by zero. Nothing is kept between calls.
 */
#include "Signals.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace brivane::test
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
}

std::vector<float> sine (double frequency, double sampleRate, std::size_t numSamples, float amplitude, double phase)
{
    std::vector<float> out (numSamples);
    // The phase, in radians, is worked out from i each time, so rounding does not build up. At
    // 1000 Hz and 48000 samples per second a cycle takes 48 samples, and with phase 0 the peak is
    // at i = 12.
    for (std::size_t i = 0; i < numSamples; ++i)
        out[i] = amplitude * (float) std::sin (phase + twoPi * frequency * (double) i / sampleRate);
    return out;
}

std::vector<float> impulse (std::size_t numSamples, std::size_t position, float value)
{
    std::vector<float> out (numSamples, 0.0f);
    // A position past the end gives silence.
    if (position < numSamples)
        out[position] = value;
    return out;
}

std::vector<float> noise (std::size_t numSamples, unsigned seed, float amplitude)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> out (numSamples);
    for (auto& s : out)
        s = distribution (generator);
    return out;
}

// The floor keeps log10 away from zero: silence reads -600 dB, a gain of 0.5 about -6.02 dB.
double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-30)); }

double rms (const float* data, std::size_t numSamples)
{
    if (numSamples == 0)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < numSamples; ++i)
        sum += (double) data[i] * (double) data[i];
    return std::sqrt (sum / (double) numSamples);
}

double rmsDb (const float* data, std::size_t numSamples) { return toDb (rms (data, numSamples)); }

double peak (const float* data, std::size_t numSamples)
{
    double p = 0.0;
    // A NaN sample compares false inside std::max and leaves p as it was; allFinite is the check
    // that finds it.
    for (std::size_t i = 0; i < numSamples; ++i)
        p = std::max (p, (double) std::abs (data[i]));
    return p;
}

double magnitudeAt (const float* data, std::size_t numSamples, double frequency, double sampleRate)
{
    if (numSamples < 2)
        return 0.0;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * (double) i / (double) (numSamples - 1));
        const double angle = twoPi * frequency * (double) i / sampleRate;
        re += w * data[i] * std::cos (angle);
        im -= w * data[i] * std::sin (angle);
        windowSum += w;
    }
    // A real sine puts half its amplitude at the positive frequency and half at the negative one,
    // hence the factor 2. Dividing by windowSum takes out the window's own gain.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

double zeroCrossingFrequency (const float* data, std::size_t numSamples, double sampleRate)
{
    // Interpolated positions of rising zero crossings; frequency from first to last.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < numSamples; ++i)
    {
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Linear interpolation between the two samples: -0.25 at index 10 and 0.75 at index 11
            // give 10.25. The divisor is below zero here, since the first sample is negative and
            // the second is not.
            const double t = (double) (i - 1) + (double) data[i - 1] / ((double) data[i - 1] - (double) data[i]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    if (crossings == 0 || last <= first)
        return 0.0;
    // crossings leaves out the first one, so it counts whole periods: 11 rising crossings over 480
    // samples at 48000 give 10 * 48000 / 480 = 1000 Hz.
    return sampleRate * (double) crossings / (last - first);
}

bool allFinite (const float* data, std::size_t numSamples)
{
    for (std::size_t i = 0; i < numSamples; ++i)
        if (! std::isfinite (data[i]))
            return false;
    return true;
}

std::uint64_t checksum (const std::vector<std::vector<float>>& channels)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto& channel : channels)
        for (const float v : channel)
        {
            // Negative zero equals 0.0f but has its sign bit set, so its bits stay 0 here instead
            // of being copied.
            std::uint32_t bits = 0;
            if (v != 0.0f)
                std::memcpy (&bits, &v, sizeof (bits));
            for (int byte = 0; byte < 4; ++byte)
            {
                // Shifting takes the low byte first on any machine, so the sum does not depend on
                // byte order.
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}
}
