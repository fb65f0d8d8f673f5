#include "SVFilter.h"

#include <core/dsp/Silence.h>
#include <core/dsp/StereoLanes.h>

#include <algorithm>
#include <cmath>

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
        for (int i = 0; i < n; ++i)
            advanceRamps();
    }
    else if (numChannels == 2)
        renderStereo (channels[0], channels[1], n);
    else
        renderChannels (channels, numChannels, n);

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
