/*
 * Produces a modulation signal and writes the same value to each channel of the buffer. Sine and
 * triangle blend two phases running at their own rates; the random mode glides between random
 * levels along exponential curves and then low-passes the block. Phases, countdowns and glide
 * state carry over between blocks until reset clears them. A caller that needs no values can still
 * have time pass, so that a periodic wave resumes at the right phase.
 */
#include "ModOsc.h"

#include <algorithm>
#include <cmath>

namespace brivane
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;

    float triangleOf (double phase) noexcept
    {
        // Rises from -1 at phase 0 to 1 at pi and falls back to -1 at a full turn; pi / 2 gives 0.
        const auto q = (float) phase;
        const float tri = q <= pi ? q / pi : 1.0f - (q - pi) / pi;
        return 2.0f * tri - 1.0f;
    }

    // fmod by a full turn, which gives back any phase of less than a turn unchanged,
    // exactly: only a phase past a turn pays for the division.
    double wrapped (double phase) noexcept
    {
        return std::abs (phase) < twoPi ? phase : std::fmod (phase, twoPi);
    }

    void writeToAll (juce::AudioBuffer<float>& buffer, int i, float value) noexcept
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.getWritePointer (c)[i] = value;
    }
}

void ModOsc::prepare (RenderSpec& spec)
{
    sampleRate = spec.sampleRate;
    rate1.prepare (sampleRate);
    rate2.prepare (sampleRate);
    blend.prepare (sampleRate);
    smoother.prepare (spec);
}

void ModOsc::reset() noexcept
{
    rate1.reset();
    rate2.reset();
    blend.reset();
    smoother.reset();
    phase1 = phase2 = 0.0;
    jitter = 0.0f;
    glideTarget = 0.0f;
    // At zero, the next random block draws a jitter and starts a segment on its first sample,
    // gliding from level 0, which is -1 in the output.
    jitterCountdown = segmentCountdown = 0;
    glideValue = curveExponent = decay = endValue = remainingAmplitude = 0.0;
}

void ModOsc::render (juce::AudioBuffer<float>& buffer, RenderInfo& info, bool valuesWanted) noexcept
{
    const int n = std::min (info.numSamples, buffer.getNumSamples());

    switch (waveform)
    {
        case sine:
        case triangle:
            if (valuesWanted)
                renderPeriodic<true> (buffer, n, waveform == triangle);
            else
                renderPeriodic<false> (buffer, n, waveform == triangle);
            break;
        case randomGlide:
            // Without values the segments, random draws and smoother stand still; the ramps alone
            // move.
            if (valuesWanted)
                renderRandomGlide (buffer, info, n);
            else
                advanceRamps (n);
            break;
        default:          break; // unknown waveform: the buffer keeps its contents
    }
}

// Without values only the phases and the ramps move on.
template <bool values>
void ModOsc::renderPeriodic (juce::AudioBuffer<float>& buffer, int numSamples, bool triangleShape) noexcept
{
    const double omega = twoPi / sampleRate;

    // Ramps at rest give their targets all block long: the phases take the same steps.
    if (! values && ! (rate1.isGliding() || rate2.isGliding() || blend.isGliding()))
    {
        // The steps are added one by one below because a single numSamples * step would round
        // differently from the full loop.
        const double step1 = (double) rate1.target * omega, step2 = (double) rate2.target * omega;
        double p1 = phase1, p2 = phase2;
        for (int i = 0; i < numSamples; ++i)
        {
            p1 = wrapped (p1 + step1);
            p2 = wrapped (p2 + step2);
        }
        phase1 = p1;
        phase2 = p2;
        advanceRamps (numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float r1 = rate1.next();
        const float r2 = rate2.next();
        const float b = blend.next();

        phase1 += (double) r1 * omega;
        phase2 += (double) r2 * omega;

        // The value is taken after the phase step. With b at 0.25 it is three quarters of the
        // first wave and one quarter of the second.
        if constexpr (values)
        {
            float value;
            if (triangleShape)
                value = (1.0f - b) * triangleOf (phase1) + b * triangleOf (phase2);
            else
                value = (float) (std::sin (phase2) * (double) b + (double) (1.0f - b) * std::sin (phase1));

            writeToAll (buffer, i, value);
        }

        phase1 = wrapped (phase1);
        phase2 = wrapped (phase2);
    }
}

void ModOsc::advanceRamps (int numSamples) noexcept
{
    for (auto* ramp : { &rate1, &rate2, &blend })
        ramp->advance (numSamples);
}

void ModOsc::startSegment (float r2, float b) noexcept
{
    // Read before glideTarget is redrawn: the new curve begins exactly at the level the last one
    // was heading for.
    const double start = glideTarget;

    // jitter lies between -0.5 and 0.5 and b scales its effect. At 48000 Hz, r2 = 2, b = 1 and
    // jitter 0.25 give 2.5 Hz, or 19200 samples.
    segmentCountdown = (std::int32_t) (sampleRate / (double) (r2 * jitter * b + r2));
    glideTarget = random.nextFloat();

    // Shape 0.5 gives K = 32, a steep start; shape 1 gives the floor of 0.01, almost a straight
    // line. The floor also keeps the division below away from zero.
    const double K = std::max ((1.0 - (double) shape) * 64.0, 0.01);
    curveExponent = -K;

    // start + a (1 - e^(-K n / N)) arrives at the new target after N samples.
    glideValue = start;
    const double a = ((double) glideTarget - start) / (1.0 - std::exp (-K));
    endValue = start + a;
    remainingAmplitude = a;
    decay = std::exp (-K / (double) segmentCountdown);
}

void ModOsc::renderRandomGlide (juce::AudioBuffer<float>& buffer, RenderInfo& info, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float r1 = rate1.next();
        const float r2 = rate2.next();
        const float b = blend.next();

        // Drawn ahead of the segment check, so a segment starting on this sample uses the new
        // jitter.
        if (jitterCountdown <= 0)
        {
            jitterCountdown = (std::int32_t) (sampleRate / (double) r1);
            jitter = random.nextFloat() - 0.5f;
        }

        if (segmentCountdown > 0)
        {
            // One multiplication per sample stands in for an exp call. After N - 1 such steps the
            // next segment's first sample supplies the target itself, so rounding does not build
            // up across segments.
            remainingAmplitude *= decay;
            glideValue = endValue - remainingAmplitude;
        }
        else
        {
            startSegment (r2, b);
        }

        writeToAll (buffer, i, (float) (glideValue * 2.0 - 1.0));

        --jitterCountdown;
        --segmentCountdown;
    }

    smoother.mode = SVFilter::lowPass;
    // The low-pass rounds the corners where segments meet. Shape 0.5 gives 505 Hz and shape 1
    // gives 5 Hz.
    const auto f = (int) (float) ((1.0 - (double) shape) * 1000.0 + 5.0);
    const int highest = (int) smoother.getSampleRate() / 2 - 20;
    // The inner max keeps the upper limit from falling below the lower one at very low sample
    // rates.
    smoother.cutoff.setTarget ((float) juce::jlimit (1, std::max (1, highest), f));
    smoother.resonance.setTarget (0.0f);

    smoother.render (buffer, info);
}
}
