/*
 * Adds a scaled band-pass of the signal to itself, with two integrator states per channel and one
 * set of coefficients for all channels. render moves the three ramps on and redesigns the
 * coefficients only when one of them changes. On silence with negligible states it skips the
 * filtering but keeps ramps and coefficients current, so returning sound meets the right design.
 * prepare must run first to size the states; channels beyond that count pass unchanged.
 */
#include "SVFilterEQ.h"

#include <core/dsp/Silence.h>

#include <cmath>

namespace brivane
{
void SVFilterEQ::prepare (RenderSpec& spec)
{
    sampleRate = spec.sampleRate;
    for (auto* r : { &frequencyRamp, &resonanceRamp, &gainRamp })
        r->prepare (sampleRate);
    state1.assign ((size_t) juce::jmax (0, (int) spec.numChannels), 0.0);
    state2.assign ((size_t) juce::jmax (0, (int) spec.numChannels), 0.0);
}

void SVFilterEQ::reset() noexcept
{
    for (auto* r : { &frequencyRamp, &resonanceRamp, &gainRamp })
        r->reset();
    std::fill (state1.begin(), state1.end(), 0.0);
    std::fill (state2.begin(), state2.end(), 0.0);
}

void SVFilterEQ::updateCoefficients() noexcept
{
    // 0 dB gives 0, which leaves the input as it is; −10 dB gives about −0.684, so the band is
    // subtracted.
    gainFactor = (double) (float) (std::pow (10.0, (double) gainRamp.current * 0.05) - 1.0);
    const double T = 1.0 / sampleRate;
    // The rate factors cancel, leaving tan(π·f / sampleRate): 1 at a quarter of the rate and
    // growing without bound towards half of it, so the frequency must stay below that.
    tanCoefficient = std::tan ((double) frequencyRamp.current * 2.0 * juce::MathConstants<double>::pi * T / 2.0)
                     * (2.0 * sampleRate) * T / 2.0;
    // Resonance 0 gives a twoDamping of 2 (Q 0.5), and 0.5 gives 1 (Q 1).
    damping = 1.0 - (double) resonanceRamp.current;
    twoDamping = 2.0 * damping;
    const double g = tanCoefficient;
    normaliser = 1.0 / (g * g + (twoDamping * g + 1.0));
}

void SVFilterEQ::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = juce::jlimit (0, buffer.getNumSamples(), info.numSamples);
    const int channels = juce::jmin (buffer.getNumChannels(), (int) state1.size());
    auto* const* samples = buffer.getArrayOfWritePointers();

    // Silence through a negligible state stays silence (Silence.h): only the glides move.
    const bool atRest = isNegligible (state1) && isNegligible (state2) && isSilent (samples, channels, n);
    // No glide: the ramps move on together, a value just taken designed for once.
    if (atRest && frequencyRamp.stepsLeft == 0 && resonanceRamp.stepsLeft == 0 && gainRamp.stepsLeft == 0)
    {
        const bool changed = frequencyRamp.isChanging || resonanceRamp.isChanging || gainRamp.isChanging;
        for (auto* r : { &frequencyRamp, &resonanceRamp, &gainRamp })
            r->advance (n);
        // The design reads the ramps' current values, so it has to follow advance.
        if (changed && n > 0)
            updateCoefficients();
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        bool changed = false;
        for (auto* r : { &frequencyRamp, &resonanceRamp, &gainRamp })
        {
            // Read before next(), so that the last step of a glide still counts as a change.
            changed = changed || r->stepsLeft != 0 || r->isChanging;
            r->next();
        }
        if (changed)
            updateCoefficients();

        if (atRest)
            continue;

        const double g = tanCoefficient, k = twoDamping;
        for (int c = 0; c < channels; ++c)
        {
            const double x = samples[c][i];
            double& s1 = state1[(size_t) c];
            double& s2 = state2[(size_t) c];
            // Solves the loop for the current sample, with no delay in the feedback; normaliser is
            // the division this needs.
            const double hp = (x - k * s1 - g * s1 - s2) * normaliser;
            const double bp = g * hp + s1;
            const double lp = g * bp + s2;
            samples[c][i] = (float) (x + gainFactor * k * bp);
            // s1 and s2 refer to the stored states, so they are written only after all three
            // outputs are taken.
            s1 = g * hp + bp;
            s2 = g * bp + lp;
        }
    }
}
}
