/*
 * Adds a bias to the compressed signal, bends it with an arctangent and passes it to the DC
 * blocker. A slow second-order low-pass follows the signal's magnitude per channel, and its output
 * joins the sum only while it is below zero. prepare designs that filter and reset clears it;
 * processImpl loads coefficients and state into lanes, runs the block in place and stores the
 * state back. atRest reads the same state between blocks.
 */
#include "Kesh6U8ATubeProcessor.h"
#include "TubeShaping.h"

#include <core/dsp/Silence.h>

namespace AudioPlugins
{
void Kesh6U8ATubeProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Must come first, as the tangent below reads the sampleRate member it stores.
    prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);

    // Second-order Butterworth low-pass at 5 Hz by the bilinear transform.
    const double w = 1.0 / std::tan (5.0 * juce::MathConstants<double>::pi / sampleRate);
    const double c = std::sqrt (2.0) * w;
    const double d = 1.0 / (c + 1.0 + w * w);

    for (auto& envelope : envelopes)
    {
        const juce::SpinLock::ScopedLockType scope (envelope.lock);
        // The gain at 0 Hz is one: the b terms sum to 4d, and so does 1 + a1 + a2.
        envelope.b0 = (float) d;
        envelope.b1 = (float) (2.0 * d);
        envelope.b2 = (float) d;
        envelope.a1 = (float) (2.0 * (1.0 - w * w) * d);
        envelope.a2 = (float) ((1.0 - c + w * w) * d);
    }

    dcBlocker.prepare (spec);
}

void Kesh6U8ATubeProcessor::reset()
{
    for (auto& envelope : envelopes)
    {
        const juce::SpinLock::ScopedLockType scope (envelope.lock);
        envelope.z1 = envelope.z2 = 0.0f;
    }
    dcBlocker.reset();
}

bool Kesh6U8ATubeProcessor::atRest() noexcept
{
    for (const auto& envelope : envelopes)
        if (envelope.z1 != 0.0f || envelope.z2 != 0.0f)
            return false;
    return brivane::isSilent (dcBlocker.getLanes().state);
}

// Both channels in the lanes of one register, each lane computing what the stage
// computes for its channel sample by sample; the arctangent is the library's, per lane.
void Kesh6U8ATubeProcessor::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    const int numChannels = juce::jmin (numOutputChannels, maximumChannels);
    if (numChannels <= 0)
        return;

    // Subtracted from each result so that a resting input gives exactly zero: atan (0.2) - atan
    // (0.2).
    const float offset = std::atan (bias);
    const auto& left = envelopes[0];
    const auto& right = envelopes[1];
    const brivane::Lanes b0 = brivane::lanes (left.b0, right.b0, 0.0f, 0.0f);
    const brivane::Lanes b1 = brivane::lanes (left.b1, right.b1, 0.0f, 0.0f);
    const brivane::Lanes b2 = brivane::lanes (left.b2, right.b2, 0.0f, 0.0f);
    const brivane::Lanes a1 = brivane::lanes (left.a1, right.a1, 0.0f, 0.0f);
    const brivane::Lanes a2 = brivane::lanes (left.a2, right.a2, 0.0f, 0.0f);
    brivane::Lanes z1 = brivane::lanes (left.z1, right.z1, 0.0f, 0.0f);
    brivane::Lanes z2 = brivane::lanes (left.z2, right.z2, 0.0f, 0.0f);

    auto& dc = dcBlocker.getLanes();
    const bool dcOn = dcBlocker.isProcessing();
    const auto dcBefore = dc.state;
    const brivane::Lanes threshold = brivane::splat (1e-8f);
    const brivane::Lanes zero {};

    processLanes (output, numChannels, numSamples, [&] (brivane::Lanes x)
    {
        const brivane::Lanes s = compressPositiveHalf (x);
        // Clearing the sign bit gives the magnitude of s.
        const brivane::Lanes e = (brivane::Lanes) ((brivane::LaneMask) s & brivane::LaneMask { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff });

        brivane::Lanes y = b0 * e + z1;
        // Tiny outputs become zero and feed back as zero, so that after silence the state can
        // settle at the exact zeros atRest compares with.
        y = brivane::select ((y >= -threshold) & (y <= threshold), zero, y);
        // z1 needs the previous sample's z2, so it is updated first.
        z1 = b1 * e - a1 * y + z2;
        z2 = b2 * e - a2 * y;

        // With s = 0.5, an envelope of 0.3 leaves v at 0.7, while -0.01 lowers it to 0.69.
        const brivane::Lanes v = brivane::select (y < zero, y, zero) + s + brivane::splat (bias);
        brivane::Lanes out = brivane::lanes (std::atan (v[0]) - offset, std::atan (v[1]) - offset, 0.0f, 0.0f);

        if (dcOn)
            out = dc.process (out);
        return out;
    });

    // One channel leaves channel 1's envelope and DC blocker as they were.
    for (int c = 0; c < numChannels; ++c)
    {
        envelopes[c].z1 = z1[c];
        envelopes[c].z2 = z2[c];
    }
    if (numChannels == 1)
        dc.state = keepChannelOne (dc.state, dcBefore);
}
}
