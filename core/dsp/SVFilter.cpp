#include "SVFilter.h"

#include <core/dsp/Silence.h>
#include <core/dsp/StereoLanes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace brivane
{
namespace
{
    struct Weights
    {
        double notch, bandPass, highPass, lowPass;
    };

    Weights weightsFor (std::int32_t mode) noexcept
    {
        switch (mode)
        {
            case SVFilter::lowPass:  return { 0.0, 0.0, 0.0, 1.0 };
            case SVFilter::highPass: return { 0.0, 0.0, 1.0, 0.0 };
            case SVFilter::bandPass: return { 0.0, 1.0, 0.0, 0.0 };
            case SVFilter::notch:    return { 1.0, 0.0, 0.0, 0.0 };
            default:                 return { 0.0, 0.0, 0.0, 0.0 };
        }
    }

    // A ramp counts as changed while it glides, or at rest when its first target
    // has just been taken; next() clears that flag at rest.
    bool advance (LinearRamp& ramp, float& value) noexcept
    {
        const bool changed = ramp.stepsLeft != 0 || ramp.isChanging;
        value = ramp.next();
        return changed;
    }

    bool holdsOneValue (const float* x, int n) noexcept
    {
        std::uint32_t first, last, differences = 0;
        std::memcpy (&first, x, sizeof (first));
        std::memcpy (&last, x + n - 1, sizeof (last));
        if (first != last)
            return false;
        for (int i = 1; i < n; ++i)
        {
            std::uint32_t b;
            std::memcpy (&b, x + i, sizeof (b));
            differences |= b ^ first;
        }
        return differences == 0;
    }

    // Keeps denormals and blown-up values out of the state between blocks.
    void flush (double& s) noexcept
    {
        const auto m = std::abs (s);
        if (! (m > 1e-15 && m < 1e15))
            s = 0.0;
    }
}

SVFilter::SVFilter (CoreRevision r) noexcept : revision (r) {}

void SVFilter::prepare (RenderSpec& spec)
{
    sampleRate = spec.sampleRate;
    cutoff.prepare (sampleRate);
    resonance.prepare (sampleRate);
    state1.assign ((size_t) std::max (0, spec.numChannels), 0.0);
    state2.assign ((size_t) std::max (0, spec.numChannels), 0.0);
}

void SVFilter::reset() noexcept
{
    cutoff.reset();
    resonance.reset();
    std::fill (state1.begin(), state1.end(), 0.0);
    std::fill (state2.begin(), state2.end(), 0.0);
}

void SVFilter::updateCoefficients (float fc, float r) noexcept
{
    g = std::tan (juce::MathConstants<double>::pi * (double) fc / sampleRate);
    R = 1.0 - (double) r;
    twoR = 2.0 * R;
    h = 1.0 / (g * g + twoR * g + 1.0);
}

void SVFilter::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = info.numSamples;
    const int numChannels = std::min (buffer.getNumChannels(), (int) state1.size());

    float* const* channels = buffer.getArrayOfWritePointers();

    // Silence through a negligible state stays silence (Silence.h): only the glides move.
    if (isNegligible (state1) && isNegligible (state2) && isSilent (channels, numChannels, n))
    {
        // Still ramps change nothing after their first step.
        const bool still = cutoff.stepsLeft == 0 && resonance.stepsLeft == 0;
        for (int i = 0; i < (still ? std::min (n, 1) : n); ++i)
            advanceRamps();
    }
    else if (! renderHeldInput (channels, numChannels, n))
    {
        if (numChannels == 2)
            renderStereo (channels[0], channels[1], n);
        else
            renderChannels (channels, numChannels, n);
    }

    if (revision == CoreRevision::vintage)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            flush (state1[(size_t) c]);
            flush (state2[(size_t) c]);
        }
    }
}

bool SVFilter::isAtRest() const noexcept
{
    // A value taken at once but not yet designed for is designed at the next block that
    // renders, for the same coefficients.
    return cutoff.stepsLeft == 0 && resonance.stepsLeft == 0 && isNegligible (state1) && isNegligible (state2);
}

// A block that holds one value per channel, through a filter whose ramps are still: once the
// first sample leaves the states exactly as they were, every sample repeats that step. Fed a
// steady value (a resting delay's high-pass leaves one), the states come to such a standstill
// within seconds. False, rendering nothing, for other blocks.
bool SVFilter::renderHeldInput (float* const* channels, int numChannels, int n) noexcept
{
    if (n < 2 || numChannels < 1 || numChannels > 2 || cutoff.stepsLeft != 0 || resonance.stepsLeft != 0)
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (! holdsOneValue (channels[c], n))
            return false;

    const auto states = [this, numChannels]
    {
        std::array<double, 4> s {};
        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            s[2 * c] = state1[c];
            s[2 * c + 1] = state2[c];
        }
        return s;
    };
    const auto before = states();
    if (numChannels == 2)
        renderStereo (channels[0], channels[1], 1);
    else
        renderChannels (channels, 1, 1);

    const auto after = states();
    if (std::memcmp (before.data(), after.data(), sizeof (before)) == 0)
    {
        // The ramps' later steps change nothing either.
        for (int c = 0; c < numChannels; ++c)
            std::fill (channels[c] + 1, channels[c] + n, channels[c][0]);
    }
    else if (numChannels == 2)
        renderStereo (channels[0] + 1, channels[1] + 1, n - 1);
    else
    {
        float* rest[] { channels[0] + 1 };
        renderChannels (rest, 1, n - 1);
    }
    return true;
}

// Both ramps advance once per sample; a change redesigns the coefficients.
void SVFilter::advanceRamps() noexcept
{
    float fc = 0.0f, r = 0.0f;
    const bool cutoffChanged = advance (cutoff, fc);
    const bool resonanceChanged = advance (resonance, r);

    if (cutoffChanged || resonanceChanged)
        updateCoefficients (fc, r);
}

void SVFilter::renderChannels (float* const* channels, int numChannels, int n) noexcept
{
    const auto w = weightsFor (mode);

    for (int i = 0; i < n; ++i)
    {
        advanceRamps();

        for (int c = 0; c < numChannels; ++c)
        {
            const double x = channels[c][i];
            double& s1 = state1[(size_t) c];
            double& s2 = state2[(size_t) c];

            const double hp = (x - twoR * s1 - g * s1 - s2) * h;
            const double bp = g * hp + s1;
            const double lp = g * bp + s2;

            channels[c][i] = (float) (w.notch * (x - twoR * bp) + w.bandPass * bp
                                      + w.highPass * hp + w.lowPass * lp);

            s1 = g * hp + bp;
            s2 = g * bp + lp;
        }
    }
}

// The loop above for two channels, left and right in the two lanes of one register,
// with the same operations in the same order per lane.
void SVFilter::renderStereo (float* left, float* right, int n) noexcept
{
    const auto w = weightsFor (mode);
    const DoubleLanes notch { w.notch, w.notch }, bandPass { w.bandPass, w.bandPass };
    const DoubleLanes highPass { w.highPass, w.highPass }, lowPass { w.lowPass, w.lowPass };
    DoubleLanes s1 { state1[0], state1[1] }, s2 { state2[0], state2[1] };

    for (int i = 0; i < n; ++i)
    {
        advanceRamps();
        const DoubleLanes gg { g, g }, tr { twoR, twoR }, hh { h, h };

        const DoubleLanes x { (double) left[i], (double) right[i] };
        const DoubleLanes hp = (x - tr * s1 - gg * s1 - s2) * hh;
        const DoubleLanes bp = gg * hp + s1;
        const DoubleLanes lp = gg * bp + s2;

        const DoubleLanes y = notch * (x - tr * bp) + bandPass * bp + highPass * hp + lowPass * lp;
        left[i] = (float) y[0];
        right[i] = (float) y[1];

        s1 = gg * hp + bp;
        s2 = gg * bp + lp;
    }

    state1[0] = s1[0];
    state1[1] = s1[1];
    state2[0] = s2[0];
    state2[1] = s2[1];
}
}
