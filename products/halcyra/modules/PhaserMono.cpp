/*
 * Sends one channel through a chain of identical second-order all-pass stages whose frequency
 * follows an oscillator. The first pass over the block prepares the clamped frequencies with their
 * sines and cosines; the second runs sample by sample, because each input needs the previous
 * output as feedback. prepare must come first, as it sets the frequency scale, the high-pass
 * coefficient and the oscillator's rate.
 */
#include "PhaserMono.h"

#include <products/halcyra/modules/SimpleDelay.h>

#include <algorithm>

namespace brivane
{
void PhaserMono::prepare (float sampleRate) noexcept
{
    omegaScale = (float) (6.283185307179586 / (double) sampleRate);
    highPassCoefficient = highPassCoefficientFor (sampleRate);
    lfo.setSampleRate (sampleRate);
    y1.fill (0.0f);
    y2.fill (0.0f);
    x1.fill (0.0f);
    x2.fill (0.0f);
    feedbackState = 0.0f;
}

void PhaserMono::processBlock (const float* in, const float* centre, const float* feedback, int stages, const float* rate,
                               const float* depth, const float* offsets, float* out, int n) noexcept
{
    const int S = std::clamp (stages, 1, maxStages);
    n = std::min (n, maxBlock);
    lfo.generateBlock (rate, offsets, modulation.data(), n);
    if (n <= 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        const float m = modulation[(size_t) i] * depth[i];
        // A centre of 1000 Hz with a depth of 0.5 sweeps 500 to 1500 Hz. The negated comparison
        // below also sends a NaN to 50 Hz.
        float f = centre[i] + centre[i] * m;
        if (f > 5000.0f)
            f = 5000.0f;
        else if (! (f >= 50.0f))
            f = 50.0f;
        omega[(size_t) i] = f * omegaScale;

        int k;
        float t;
        SineTable::position (omega[(size_t) i], k, t);
        sinOmega[(size_t) i] = SineTable::lookup (table.sine, k, t);
        cosOmega[(size_t) i] = SineTable::lookup (table.cosine, k, t);
    }

    for (int i = 0; i < n; ++i)
    {
        const float s = sinOmega[(size_t) i], c = cosOmega[(size_t) i];
        const float r = 1.0f / (1.0f + s);
        const float g0 = (1.0f - s) * r;
        const float g1 = (-2.0f * c) * r;
        const float g2 = r * (1.0f + s);

        float x = in[i] + feedbackState * feedback[i];
        for (size_t j = 0; j < (size_t) S; ++j)
        {
            // g2 is 1 but for rounding, and g0 and g1 weigh past outputs in mirrored order: the
            // level stays the same at every frequency and only the phase turns.
            const float y = g0 * x + g1 * x1[j] + g2 * x2[j] - g1 * y1[j] - g0 * y2[j];
            x2[j] = x1[j];
            x1[j] = x;
            // The constant keeps the states away from denormal numbers.
            y2[j] = y1[j] + 1e-25f;
            y1[j] = y + 1e-25f;
            x = y + 1e-25f;
        }

        // Feedback is taken after the high-pass, so a constant offset does not keep circulating.
        highPassState += (x - highPassState) * highPassCoefficient;
        out[i] = x - highPassState;
        feedbackState = out[i];
    }
}
}
