/*
 * Turns five control ramps into per-sample arrays and runs delay lines or all-pass chains over
 * them, in place on the caller's channels. For each block setTargets comes first, then fillRamps,
 * then process, which reads the arrays fillRamps left behind. The delay effects first ask a delay
 * whether it rests; if so, no delay times are computed and only its oscillator moves on. n must
 * exceed neither the prepared block size nor maxBlock, because the arrays have those fixed sizes.
 */
#include "ModulationEffects.h"

namespace brivane
{
void ModulationEffect::prepare (float sampleRate, int numChannels, int maximumBlockSize)
{
    for (auto* r : { &baseRamp, &feedbackRamp, &rateRamp, &depthRamp, &stereoRamp })
        r->prepare (sampleRate, maximumBlockSize);
    // The blend ramp is a plain LinearRamp without a value array, so it takes no block size.
    wetFader.ramp.prepare (sampleRate);
    wetBuffer.setSize (numChannels, maximumBlockSize);
    wetBuffer.clear();
}

void ModulationEffect::reset() noexcept
{
    for (auto* r : { &baseRamp, &feedbackRamp, &rateRamp, &depthRamp, &stereoRamp })
        r->reset();
    wetFader.ramp.reset();
}

void ModulationEffect::setTargets (float base, float feedback, float rate, float depth, float stereo) noexcept
{
    baseRamp.setTarget (base);
    feedbackRamp.setTarget (feedback);
    rateRamp.setTarget (rate);
    depthRamp.setTarget (depth);
    stereoRamp.setTarget (stereo);
}

// Call once per block: a second fill would move every ramp on again and process would read the
// later values.
void ModulationEffect::fillRamps (int n) noexcept
{
    for (auto* r : { &baseRamp, &feedbackRamp, &rateRamp, &depthRamp, &stereoRamp })
        r->fill (n);
}

void ModulationEffect::advanceUnread (SimpleLFO& lfo, int n) noexcept
{
    // A held ramp has one value throughout, so the oscillator can jump; a moving rate needs a step
    // for each sample. The n > 0 test guards the read of the first value.
    if (n > 0 && rateRamp.isHeld())
        lfo.advance (rateRamp.data()[0], n);
    else
        lfo.advance (rateRamp.data(), n);
}

void SingleDelayEffect::process (float* left, float* right, int n) noexcept
{
    const float *b = baseRamp.data(), *fb = feedbackRamp.data(), *r = rateRamp.data(), *d = depthRamp.data(),
                *s = stereoRamp.data();
    float* channels[] { left, right };
    for (size_t c = 0; c < 2; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        // A resting delay reads no delay time: its oscillator only moves on.
        if (delays[c].restsOn (channels[c], fb, n))
        {
            advanceUnread (lfos[c], n);
            delays[c].rest (channels[c], n);
            continue;
        }
        // The right oscillator adds the stereo value in cycles: 0.5 puts the channels in opposite
        // phase, 1 wraps back to the left channel's phase.
        lfos[c].generateBlock (r, c == 0 ? nullptr : s, modulation.data(), n);
        for (int i = 0; i < n; ++i)
            delayTimes[(size_t) i] = delayTime (b[i], modulation[(size_t) i], d[i]);
        delays[c].processBlock (channels[c], delayTimes.data(), fb, interpolation, channels[c], n);
    }
}

// At b = 0.015 and d = 1 the delay runs from 0.0085 s at m = −1 to 0.0235 s at m = 1.
PitchEffect::PitchEffect()
    : SingleDelayEffect ([] (float b, float m, float d) noexcept { return b * 0.5f * m * d + (b + 0.001f); }) {}

// The oscillator is shifted from −1..1 to 0..0.01 s, so depth only lengthens the delay: b = 0.001,
// d = 0.5, m = 1 gives 0.006 s.
FlangerEffect::FlangerEffect()
    : SingleDelayEffect ([] (float b, float m, float d) noexcept { return (m * 0.005f + 0.005f) * d + b; }) {}

void ChorusEffect::prepare (float sampleRate, int numChannels, int maximumBlockSize)
{
    DelayEffect<3>::prepare (sampleRate, numChannels, maximumBlockSize);
    voiceSum.setSize (numChannels, maximumBlockSize);
    voiceSum.clear();
}

void ChorusEffect::process (float* left, float* right, int n) noexcept
{
    const float *b = baseRamp.data(), *fb = feedbackRamp.data(), *r = rateRamp.data(), *d = depthRamp.data(),
                *s = stereoRamp.data();
    // A right channel is processed only if prepare gave the sum two channels; otherwise it stays
    // as it came.
    const bool stereo = right != nullptr && voiceSum.getNumChannels() >= 2;
    float* sumLeft = voiceSum.getWritePointer (0);
    float* sumRight = stereo ? voiceSum.getWritePointer (1) : nullptr;
    juce::FloatVectorOperations::clear (sumLeft, n);
    if (stereo)
        juce::FloatVectorOperations::clear (sumRight, n);

    const auto voice = [&] (size_t index, const float* input, float* sum)
    {
        // A resting voice still adds its steady output to the sum, because that output can be a
        // tiny value other than zero.
        if (delays[index].restsOn (input, fb, n))
        {
            advanceUnread (lfos[index], n);
            delays[index].rest (voiceOutput.data(), n);
        }
        else
        {
            lfos[index].generateBlock (r, phaseOffsets.data(), modulation.data(), n);
            // The swing is b less 1 ms, so full depth never goes below 1 ms: b = 0.015 runs from
            // 0.001 to 0.029 s.
            for (int i = 0; i < n; ++i)
                delayTimes[(size_t) i] = b[i] + (b[i] - 0.001f) * d[i] * modulation[(size_t) i];
            delays[index].processBlock (input, delayTimes.data(), fb, interpolation, voiceOutput.data(), n);
        }
        juce::FloatVectorOperations::add (sum, voiceOutput.data(), n);
    };

    // Every voice reads the same unchanged input.
    for (size_t v = 0; v < 3; ++v)
    {
        // Refilled for each voice, since the stereo step below changes the array in place.
        for (int i = 0; i < n; ++i)
            phaseOffsets[(size_t) i] = (float) v * 0.333f;
        voice (v, left, sumLeft);

        if (stereo)
        {
            for (int i = 0; i < n; ++i)
            {
                // At a stereo value of 1 the right voices run a third of a cycle ahead: the last
                // one moves from 0.666 to 0.999.
                const float x = phaseOffsets[(size_t) i] + s[i] * 0.333f;
                phaseOffsets[(size_t) i] = x >= 1.0f ? x - 1.0f : x;
            }
            voice (3 + v, right, sumRight);
        }
    }

    // Three voices in line at full level still reach 1.5 after halving. The input is overwritten
    // only now, when the last voice has read it.
    juce::FloatVectorOperations::multiply (sumLeft, 0.5f, n);
    juce::FloatVectorOperations::copy (left, sumLeft, n);
    if (stereo)
    {
        juce::FloatVectorOperations::multiply (sumRight, 0.5f, n);
        juce::FloatVectorOperations::copy (right, sumRight, n);
    }
}

void PhaserEffect::prepare (float sampleRate, int numChannels, int maximumBlockSize)
{
    ModulationEffect::prepare (sampleRate, numChannels, maximumBlockSize);
    for (auto& p : phasers)
        p.prepare (sampleRate);
}

void PhaserEffect::process (float* left, float* right, int n) noexcept
{
    const float *b = baseRamp.data(), *fb = feedbackRamp.data(), *r = rateRamp.data(), *d = depthRamp.data(),
                *s = stereoRamp.data();
    // Each phaser owns an oscillator. Equal rates keep the two in step while both run for every
    // block, so s is then their only phase difference.
    phasers[0].processBlock (left, b, fb, stages, r, d, nullptr, left, n);
    if (right != nullptr)
        phasers[1].processBlock (right, b, fb, stages, r, d, s, right, n);
}
}
