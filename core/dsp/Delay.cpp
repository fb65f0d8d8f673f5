/*
 * Sends each channel through a circular line, reads it back at a fractional distance that follows
 * a modulation signal, and mixes that echo with the input while feeding part of it back. prepare
 * has to come first: render returns at once while the line has no length. A block takes one of
 * three paths: skipped as silence, the stereo loop or the general loop. They share the write index
 * and the ramps, so each path carries both on for the next block. After a computed block the zeros
 * at the line's end are counted, which later decides whether a block can be skipped.
 */
#include "Delay.h"

#include <core/dsp/Silence.h>
#include <core/dsp/StereoLanes.h>

#include <algorithm>

namespace brivane
{
namespace
{
    // Smallest power of two not below n (n >= 1).
    std::int32_t nextPowerOfTwo (std::int32_t n) noexcept
    {
        // The shifts copy the top set bit into every bit below it: 44100 becomes 44099, then
        // 65535, and returns 65536. Starting from n - 1 keeps an exact power as it is, so 8
        // returns 8.
        auto v = (std::uint32_t) std::max (1, n) - 1u;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        return (std::int32_t) (v + 1u);
    }
}

void Delay::prepare (RenderSpec& spec)
{
    // A power of two lets indices wrap with & (bufferLength - 1), which also takes -1 to the last
    // slot. At 48000 Hz the line gets 65536 samples.
    bufferLength = nextPowerOfTwo ((std::int32_t) ((double) maximumDelay * spec.sampleRate));
    writeIndex = 0;
    zerosWritten = bufferLength;

    delayBuffer.setSize (std::max (0, spec.numChannels), bufferLength);
    delayBuffer.clear();
    modulationBuffer.setSize (1, std::max (0, spec.maximumBlockSize));
    modulationBuffer.clear();

    sampleRate = spec.sampleRate;
    for (auto* ramp : { &delayTime, &feedback, &depth, &mix })
        ramp->prepare (sampleRate);
}

void Delay::reset() noexcept
{
    // The line and zerosWritten are reset together, or restsOn would judge the cleared line by an
    // old count.
    delayBuffer.clear();
    for (auto* ramp : { &delayTime, &feedback, &depth, &mix })
        ramp->reset();
    writeIndex = 0;
    zerosWritten = bufferLength;
}

void Delay::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = std::min (info.numSamples, modulationBuffer.getNumSamples());
    if (n <= 0 || bufferLength == 0)
        return;

    const int numChannels = std::min (buffer.getNumChannels(), delayBuffer.getNumChannels());
    float* const modulation = modulationBuffer.getWritePointer (0);
    float* const* io = buffer.getArrayOfWritePointers();
    float* const* line = delayBuffer.getArrayOfWritePointers();
    const bool resting = rampsAtRest();

    if (restsOn (buffer, info))
    {
        // Every tap reads a zero: the block stays silent and the line writes zeros over
        // zeros. The ramps take the step renderStereo would take.
        for (auto* ramp : { &feedback, &mix, &depth, &delayTime })
            ramp->next();
        // The skipped zeros are in the line already, so moving the index is enough: 65500 + 512 in
        // a line of 65536 gives 476.
        writeIndex = (writeIndex + n) & (bufferLength - 1);
    }
    else
    {
        // The oscillator's [-1, 1] becomes [0, 1].
        for (int i = 0; i < n; ++i)
            modulation[i] = (modulation[i] + 1.0f) * 0.5f;

        // With every ramp at rest the ramps give their targets all block long.
        if (numChannels == 2 && resting)
            renderStereo<true> (io, line, modulation, n);
        else if (numChannels == 2)
            renderStereo<false> (io, line, modulation, n);
        else
            renderChannels (io, line, modulation, n, numChannels);
        countZerosWritten (n);
    }

    // The mapping above works in place. If the oscillator leaves the next block unwritten, zeros
    // map to a steady 0.5, where old values would be mapped a second time.
    std::fill (modulation, modulation + n, 0.0f);
}

bool Delay::restsOn (const juce::AudioBuffer<float>& buffer, RenderInfo& info) const noexcept
{
    const int n = std::min (info.numSamples, modulationBuffer.getNumSamples());
    return n > 0 && bufferLength > 0 && std::min (buffer.getNumChannels(), delayBuffer.getNumChannels()) == 2 && rampsAtRest()
        && zerosWritten >= bufferLength && isSilent (buffer.getReadPointer (0), n) && isSilent (buffer.getReadPointer (1), n);
}

// After a block of n samples: the zeros the line now ends with, in every channel (one
// a block left alone keeps what it held).
void Delay::countZerosWritten (int n) noexcept
{
    // Walks back from the newest sample, one before writeIndex, so the render loops must have
    // moved the index first. A block of zeros extends the earlier run, 65000 + 512 giving 65512;
    // otherwise the run starts again, at 2 if the third newest sample is not zero.
    const float* const* line = delayBuffer.getArrayOfReadPointers();
    const int numChannels = delayBuffer.getNumChannels();
    const std::int32_t mask = bufferLength - 1;
    int zeros = 0;
    while (zeros < n)
    {
        const std::int32_t index = (writeIndex - 1 - zeros) & mask;
        bool zero = true;
        for (int ch = 0; ch < numChannels; ++ch)
            zero = zero && line[ch][index] == 0.0f;
        if (! zero)
            break;
        ++zeros;
    }
    zerosWritten = zeros == n ? std::min (bufferLength, zerosWritten + n) : zeros;
}

void Delay::renderChannels (float* const* io, float* const* line, const float* modulation, int n, int numChannels) noexcept
{
    const std::int32_t mask = bufferLength - 1;
    for (int i = 0; i < n; ++i)
    {
        const float fb = feedback.next();
        const float wet = mix.next();
        const float dep = depth.next();
        float l = modulation[i];

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // l stays mirrored for this sample, so channels after 1 read the mirrored value too:
            // 0.2 becomes 0.8.
            if (mirrorRightChannel && ch == 1)
                l = 1.0f - l;

            // Advanced once per channel: with two channels a glide ends in half its time.
            const float base = delayTime.next();
            // Base 0.01, depth 0.002 and l 0.5 at 48000 Hz give 528 samples. The slot at
            // writeIndex is not yet written for this sample, hence the minimum of one.
            const double d = std::max (1.0, (double) (dep * l + base) * sampleRate);

            // One addition is enough while the delay is no longer than the line: writing at 100
            // with a delay of 528 reads at -428 + 65536 = 65108. The cast below needs p
            // non-negative to round down.
            double p = (double) writeIndex - d;
            if (p < 0.0)
                p += (double) bufferLength;

            const auto k = (std::int32_t) p;
            const auto t = (float) (p - (double) k);

            const float* x = line[ch];
            const float xm1 = x[(k - 1) & mask];
            const float x0 = x[k & mask];
            const float x1 = x[(k + 1) & mask];
            const float x2 = x[(k + 2) & mask];

            // Catmull-Rom cubic: t = 0 gives x0 and t towards 1 approaches x1, so the output stays
            // continuous as the tap crosses from one sample to the next.
            const float c1 = 0.5f * (x1 - xm1);
            const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
            const float c3 = 1.5f * (x0 - x1) + 0.5f * (x2 - xm1);
            const float y = ((c3 * t + c2) * t + c1) * t + x0;

            // Read before the output replaces it. The line stores input plus scaled echo without
            // the mix, so mix does not alter the repeats.
            const float in = io[ch][i];
            line[ch][writeIndex] = fb * y + in;
            io[ch][i] = (float) ((double) (wet * y) + (double) (1.0f - wet) * (double) in);
        }

        writeIndex = (writeIndex + 1) & mask;
    }
}

// The loop above for two channels, left and right in lanes 0 and 1: the same
// operations in the same order per lane, only the four taps read one by one. Resting
// ramps take their first step (which settles their state) and hold that value.
template <bool resting>
void Delay::renderStereo (float* const* io, float* const* line, const float* modulation, int n) noexcept
{
    const std::int32_t mask = bufferLength - 1;
    float* const left = io[0];
    float* const right = io[1];
    float* const leftLine = line[0];
    float* const rightLine = line[1];
    const DoubleLanes rate { sampleRate, sampleRate };
    const DoubleLanes one { 1.0, 1.0 };
    const DoubleLanes length { (double) bufferLength, (double) bufferLength };
    // The ramps step in locals, which the stores to the lines cannot alias.
    LinearRamp fbRamp = feedback, wetRamp = mix, depthRamp = depth, timeRamp = delayTime;
    std::int32_t w = writeIndex;
    // While gliding no step is taken here, or the ramps would run one sample ahead.
    const float restingFb = resting ? fbRamp.next() : 0.0f;
    const float restingWet = resting ? wetRamp.next() : 0.0f;
    const float restingDepth = resting ? depthRamp.next() : 0.0f;
    const float restingTime = resting ? timeRamp.next() : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float fb = resting ? restingFb : fbRamp.next();
        const float wet = resting ? restingWet : wetRamp.next();
        const float dep = resting ? restingDepth : depthRamp.next();
        const float l = modulation[i];
        const float r = mirrorRightChannel ? 1.0f - l : l;
        // Left steps before right, the order in which renderChannels steps this ramp per channel.
        const float baseLeft = resting ? restingTime : timeRamp.next();
        const float baseRight = resting ? restingTime : timeRamp.next();

        const Lanes seconds = splat (dep) * lanes (l, r, 0.0f, 0.0f) + lanes (baseLeft, baseRight, 0.0f, 0.0f);
        const DoubleLanes samples = widen (seconds) * rate;
        // The same comparison as std::max (1.0, samples), so a NaN becomes 1 here too.
        const DoubleLanes d = select (one < samples, samples, one);

        DoubleLanes p = DoubleLanes { (double) w, (double) w } - d;
        p = select (p < 0.0, p + length, p);

        const auto kl = (std::int32_t) p[0];
        const auto kr = (std::int32_t) p[1];
        const Lanes t = narrow (p - DoubleLanes { (double) kl, (double) kr });

        const Lanes xm1 = lanes (leftLine[(kl - 1) & mask], rightLine[(kr - 1) & mask], 0.0f, 0.0f);
        const Lanes x0 = lanes (leftLine[kl & mask], rightLine[kr & mask], 0.0f, 0.0f);
        const Lanes x1 = lanes (leftLine[(kl + 1) & mask], rightLine[(kr + 1) & mask], 0.0f, 0.0f);
        const Lanes x2 = lanes (leftLine[(kl + 2) & mask], rightLine[(kr + 2) & mask], 0.0f, 0.0f);

        const Lanes c1 = 0.5f * (x1 - xm1);
        const Lanes c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const Lanes c3 = 1.5f * (x0 - x1) + 0.5f * (x2 - xm1);
        const Lanes y = ((c3 * t + c2) * t + c1) * t + x0;

        const Lanes in = lanes (left[i], right[i], 0.0f, 0.0f);
        const Lanes fed = splat (fb) * y + in;
        leftLine[w] = fed[0];
        rightLine[w] = fed[1];

        // Rounded to float before widening, as in renderChannels; subtracting in double could
        // change the last bits.
        const float dry = 1.0f - wet;
        const Lanes out = narrow (widen (splat (wet) * y) + DoubleLanes { (double) dry, (double) dry } * widen (in));
        left[i] = out[0];
        right[i] = out[1];

        w = (w + 1) & mask;
    }

    // Without this write-back a glide would start over each block and the line would be
    // overwritten at the same place.
    feedback = fbRamp;
    mix = wetRamp;
    depth = depthRamp;
    delayTime = timeRamp;
    writeIndex = w;
}
}
