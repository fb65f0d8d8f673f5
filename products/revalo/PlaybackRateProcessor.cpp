#include "PlaybackRateProcessor.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace juce;

namespace
{
    // Four times the interval: even at the slowest rate (a quarter) the writing cannot
    // overwrite what is still to be read before the interval ends.
    int lineDelayFor (int interval) noexcept
    {
        return (int) jmin ((int64) std::numeric_limits<int>::max() - 1, (int64) interval * 4);
    }

    double stretchRatio (double rate) noexcept
    {
        return 1.0 / (double) (float) (1.0 / rate);
    }
}

PlaybackRateProcessor::PlaybackRateProcessor()
{
    for (auto*& converter : converters)
    {
        int error = 0;
        converter = src_new (SRC_LINEAR, 1, &error);
    }

    smoothingAmount.setTargetValue (0.0f);
    setIntervalLength (88500);
    setPlaybackRate (0.5);
    setSplitLowFrequency (20.0f);
    setSplitHighFrequency (20000.0f);
    setBandSolo (false);
    for (auto& gain : crossfadeGains)
        gain.setTargetValue (1.0);
}

PlaybackRateProcessor::~PlaybackRateProcessor()
{
    for (auto* converter : converters)
        if (converter != nullptr)
            src_delete (converter);
}

void PlaybackRateProcessor::prepare (const dsp::ProcessSpec& spec)
{
    ThreeBandMultibandProcessor::prepare (spec);

    // Lines for the current settings; any others still being built are dropped.
    lineMaxDelay = neededLineDelay();
    for (auto* line : { &captureLineA, &captureLineB })
    {
        *line = Line (lineMaxDelay);
        line->prepare (maxChannels);
    }
    grower.configure (maxChannels, lineMaxDelay);
    applyIntervalLength();

    smoothingAmount.reset ((int) std::floor (0.1f * sampleRate));
    deriveSmoothing (smoothingAmount.getTargetValue());
    updateCrossfade();

    captureBFilter.prepare (spec);
    const auto lineBCutoff = jmin (3000.0, 0.49 * sampleRate);
    for (auto& filter : captureBFilter.filters)
    {
        filter.coefficients = dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float) lineBCutoff);
        filter.reset(); // sizes the state here rather than at the first sample
    }

    intervalCountdown = intervalLength;

    for (auto& stretcher : stretchers)
    {
        stretcher = Stretcher();
        stretcher.ratio = stretchRatio (playbackRate);
    }

    {
        const SpinLock::ScopedLockType lock (rateLock);
        filterState.fill (0.0);
        filterCoefficients = rateFilterCoefficients (filterRate);
        lastFilterRate = filterRate;
    }

    midDry.setSize (maxChannels, jmax (1, maximumBlockSize), false, false, true);
}

void PlaybackRateProcessor::reset()
{
    ThreeBandMultibandProcessor::reset();
    for (auto* converter : converters)
        if (converter != nullptr)
            src_reset (converter);

    for (auto& stretcher : stretchers)
        resetStretcher (stretcher);

    // The filters after the lines too: their state is the audio of before the restart.
    filterState.fill (0.0);
    captureBFilter.reset();

    resetLine (captureLineA, 0);
    resetLine (captureLineB, 1);
    restartLoop();
}

int PlaybackRateProcessor::neededLineDelay() const noexcept
{
    return jmax (defaultLineMaxDelay, lineDelayFor (requestedIntervalLength));
}

void PlaybackRateProcessor::resetLine (Line& line, int which) noexcept
{
    // Nothing in a line is read after its reset, so this is where smaller lines built off
    // the audio thread can take its place without a change in the output.
    if (grower.takeSmaller (which, line, neededLineDelay()))
        lineMaxDelay = jmin (captureLineA.getMaximumDelayInSamples(), captureLineB.getMaximumDelayInSamples());
    line.reset();
}

void PlaybackRateProcessor::restartLoop() noexcept
{
    alignToTransport();
    crossfading = false;
    returning = false;
    updateCrossfade();
    for (auto& gain : crossfadeGains)
        gain.setTargetValue (1.0);
}

void PlaybackRateProcessor::resetStretcher (Stretcher& stretcher) const noexcept
{
    stretcher.position = 0.0;
    stretcher.framesNeeded = 4;
    stretcher.windowStart = 0;
    stretcher.silentFrames = 0;
    stretcher.input = nullptr;
    stretcher.output = nullptr;
    stretcher.inputFrames = 0;
    stretcher.outputFrames = 0;
    // What the sound before left here is never read again; cleared, the history holds what
    // stepping through silence from here would put in it, so the resting path need not write it.
    std::fill (std::begin (stretcher.history), std::end (stretcher.history), 0.0f);
}

void PlaybackRateProcessor::setEnabled (bool on)
{
    QVTProcessorBase::setEnabled (on);
    alignToTransport();
}

void PlaybackRateProcessor::alignToTransport() noexcept
{
    // 64-bit positions and a non-negative remainder: no drift after long sessions, and
    // positions before the timeline's start still land on the grid.
    const auto length = (int64) jmax (1, intervalLength);
    auto offset = transportPosition % length;
    if (offset < 0)
        offset += length;
    intervalCountdown = (int) (length - offset);
}

void PlaybackRateProcessor::setPlaybackRate (double rate)
{
    jassert (rate > 0.0 && rate < 1.0);
    playbackRate = rate;
    for (auto& stretcher : stretchers)
        stretcher.ratio = stretchRatio (rate);

    {
        const SpinLock::ScopedLockType lock (rateLock);
        filterRate = jmax (rate, 0.0);
    }

    resetLine (captureLineA, 0);
    resetLine (captureLineB, 1);
    restartLoop();
}

void PlaybackRateProcessor::setIntervalLength (int samples)
{
    requestedIntervalLength = jmax (1, samples);

    // Lines of another size are built off the audio thread: larger ones the interval in use
    // waits for, smaller ones when the lines have grown well beyond what it needs.
    if (prepared)
        grower.request (neededLineDelay());

    applyIntervalLength();
    alignToTransport();
    updateCrossfade();
}

void PlaybackRateProcessor::applyIntervalLength() noexcept
{
    intervalLength = prepared ? jmin (requestedIntervalLength, jmax (1, lineMaxDelay / 4))
                              : requestedIntervalLength;
}

void PlaybackRateProcessor::updateCrossfade() noexcept
{
    // The crossfade lasts at most half an interval.
    const auto m = jmin ((float) (intervalLength / sampleRate * 0.5), smoothingMs / 1000.0f);
    crossfadeLength = (float) (m * sampleRate);
    halfCrossfadeLength = crossfadeLength * 0.5f;

    const auto steps = (int) std::floor (m * 0.5 * sampleRate);
    for (auto& gain : crossfadeGains)
        gain.reset (steps);
}

void PlaybackRateProcessor::deriveSmoothing (float amount) noexcept
{
    if (amount >= 0.0f)
        smoothingMs = (float) (int) (smoothingMinMs + amount * (smoothingMaxMs - smoothingMinMs) / 100.0f);
    else
        smoothingMs = (float) (int) (std::abs (amount) * 500.0f / 100.0f);

    dryCrossfade = amount < 0.0f;
}

PlaybackRateProcessor::RateFilterCoefficients PlaybackRateProcessor::rateFilterCoefficients (double rate) noexcept
{
    // Second-order Butterworth low-pass at half the rate's share of the Nyquist band.
    const auto f = jmax (0.001, rate <= 1.0 ? 0.5 * rate : 0.5 / rate);
    const auto k = 1.0 / std::tan (MathConstants<double>::pi * f);
    const auto sqrt2 = MathConstants<double>::sqrt2;

    RateFilterCoefficients c;
    c.b0 = 1.0 / (1.0 + sqrt2 * k + k * k);
    c.b1 = 2.0 * c.b0;
    c.b2 = c.b0;
    c.a0 = 1.0;
    c.a1 = 2.0 * c.b0 * (1.0 - k * k);
    c.a2 = c.b0 * (1.0 - sqrt2 * k + k * k);
    return c;
}

double PlaybackRateProcessor::rateFilterSample (int channel, double x) noexcept
{
    auto* s = filterState.data() + channel * 4;
    const auto& c = filterCoefficients;
    auto y = c.b0 * x + c.b1 * s[0] + c.b2 * s[1] - c.a1 * s[2] - c.a2 * s[3];
    if (y > -1.0e-8 && y < 1.0e-8)
        y = 0.0;
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = y;
    return y;
}

void PlaybackRateProcessor::interpolateFrames (Stretcher& s) noexcept
{
    stretchFrames<false> (s);
}

template <bool atRest>
void PlaybackRateProcessor::stretchFrames (Stretcher& s) noexcept
{
    // At rest the history holds only zeros and so does the input: every frame is a zero, and
    // only the positions move, exactly as they move for sound. The stretcher's fields live in
    // locals for the loop: the stores through the output pointer could otherwise reach them.
    auto inputFrames = s.inputFrames, outputFrames = s.outputFrames;
    auto windowStart = s.windowStart, framesNeeded = s.framesNeeded, silentFrames = s.silentFrames;
    auto position = s.position;
    const auto ratio = s.ratio;
    const auto capacity = s.capacity;
    const auto* input = s.input;
    auto* output = s.output;
    auto* const history = s.history;

    while (outputFrames > 0)
    {
        if (framesNeeded > 0)
        {
            if (inputFrames == 0)
                break;

            auto& slot = history[windowStart + 4 - framesNeeded];
            if (input != nullptr)
            {
                slot = atRest ? 0.0f : *input;
                ++input;
                silentFrames = 0;
            }
            else
            {
                slot = 0.0f;
                silentFrames = jmin (4, silentFrames + 1);
            }

            --inputFrames;
            --framesNeeded;
            continue;
        }

        auto out = 0.0f;
        if constexpr (! atRest)
        {
            const auto* x = history + windowStart;
            const auto h = (float) position;
            const auto m = h * (1.0f - h) * 0.5f;
            const auto w0 = -m * (1.0f - h);
            const auto w1 = (3.0f * (1.0f - h) - 1.0f) * m + (1.0f - h);
            const auto w2 = (3.0f * h - 1.0f) * m + h;
            const auto w3 = -m * h;
            if (silentFrames < 4)
                out = w3 * x[3] + (w2 * x[2] + (w1 * x[1] + w0 * x[0]));
        }

        if (output != nullptr)
            *output++ = out;
        --outputFrames;

        position += ratio;
        if (position >= 1.0)
        {
            // The cast is the floor: the position is positive here.
            const auto n = (int) position;
            framesNeeded = n;
            windowStart += n;
            position -= n;

            if (windowStart >= capacity)
            {
                const auto keep = jmax (0, 4 - n);
                for (int k = 0; k < keep; ++k)
                    history[k] = history[windowStart + k];
                windowStart = 0;
            }
        }
    }

    s.inputFrames = inputFrames;
    s.outputFrames = outputFrames;
    s.windowStart = windowStart;
    s.framesNeeded = framesNeeded;
    s.silentFrames = silentFrames;
    s.position = position;
    s.input = input;
    s.output = output;
}

void PlaybackRateProcessor::processBlock (const float* const* input, float* const* output,
                                          int numSamples, int numInputChannels, int numChannels)
{
    // A block boundary: lines grown elsewhere are swapped in here. They start empty, so the
    // loop restarts on the grid with the full interval.
    if (const auto grown = grower.takeLarger (captureLineA, captureLineB, neededLineDelay()); grown > 0)
    {
        lineMaxDelay = grown;
        applyIntervalLength();
        restartLoop();
    }

    ThreeBandMultibandProcessor::processBlock (input, output, numSamples, numInputChannels, numChannels);
}

void PlaybackRateProcessor::silenceIfSolo (float* const* band, int numSamples, int numChannels) const noexcept
{
    // With band solo only the processed mid band is heard.
    if (bandSolo)
        for (int c = 0; c < numChannels; ++c)
            FloatVectorOperations::clear (band[c], numSamples);
}

bool PlaybackRateProcessor::keepsRestingBand (float gain) const noexcept
{
    // At rest the split leaves +0.0 in the band, which a finite gain without a sign bit and
    // the solo's clearing leave as it is.
    return isSplitAtRest() && std::isfinite (gain) && ! std::signbit (gain);
}

void PlaybackRateProcessor::processLowBand (const float* const* input, float* const* output, int numSamples, int numChannels)
{
    if (keepsRestingBand (lowGain))
        return;

    ThreeBandMultibandProcessor::processLowBand (input, output, numSamples, numChannels);
    silenceIfSolo (output, numSamples, numChannels);
}

void PlaybackRateProcessor::processHighBand (const float* const* input, float* const* output, int numSamples, int numChannels)
{
    if (keepsRestingBand (highGain))
        return;

    ThreeBandMultibandProcessor::processHighBand (input, output, numSamples, numChannels);
    silenceIfSolo (output, numSamples, numChannels);
}

int PlaybackRateProcessor::stretchSilence (Stretcher& s) noexcept
{
    // At rest only the positions move. With the ratio and the position on a grid of 2^-32 and
    // the ratio at most 1 ("2x" and "4x"), every sum of the stepping is exact and each step
    // takes at most one frame: a whole segment's steps add up in integers to the same bits.
    constexpr auto unit = 4294967296.0;
    const auto r = s.ratio * unit, p = s.position * unit;
    if (! (s.ratio > 0.0 && s.ratio <= 1.0 && r == std::floor (r) && p == std::floor (p)))
    {
        s.output = nullptr;
        s.outputFrames = std::numeric_limits<int>::max();
        stretchFrames<true> (s);
        const auto produced = std::numeric_limits<int>::max() - s.outputFrames;
        s.outputFrames = 0;
        return produced;
    }

    constexpr std::uint64_t u = 1ull << 32;
    const auto ratio = (std::uint64_t) r, p0 = (std::uint64_t) p;
    const auto needed = (std::uint64_t) s.framesNeeded, frames = (std::uint64_t) s.inputFrames;

    // A frame is output while the frames it needs are in: the first `needed`, then one more
    // each time the position passes 1.
    std::uint64_t outputs = 0;
    if (needed <= frames)
        outputs = ((frames - needed + 1) * u - p0 + ratio - 1) / ratio;

    const auto end = p0 + outputs * ratio;
    const auto crossings = end / u;
    s.position = (double) (end % u) / unit;
    s.framesNeeded = (int) (needed + crossings - frames);
    s.windowStart = (int) (((std::uint64_t) s.windowStart + crossings) % (std::uint64_t) s.capacity);
    if (frames > 0)
        s.silentFrames = 0;
    s.inputFrames = 0;
    s.output = nullptr;
    s.outputFrames = 0;
    return (int) outputs;
}

template <bool atRest>
void PlaybackRateProcessor::stretchSegment (const float* const* band, int start, int length, int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& s = stretchers[c];
        s.input = band[c] + start;
        s.inputFrames = length;

        if constexpr (atRest)
        {
            // Every frame is a zero, and so is every frame of the history (see resetStretcher).
            const auto produced = stretchSilence (s);
            captureLineA.pushZeros (c, produced);
            captureLineB.pushZeros (c, produced);
            s.input = nullptr;
            continue;
        }

        // Everything the segment's input allows goes into both lines, area by area.
        for (;;)
        {
            s.output = stretchArea;
            s.outputFrames = stretchAreaSize;
            stretchFrames<false> (s);

            const auto produced = stretchAreaSize - s.outputFrames;
            captureLineA.pushSamples (c, stretchArea, produced);
            captureLineB.pushSamples (c, stretchArea, produced);

            if (s.outputFrames > 0)
                break;
        }

        s.input = nullptr;
        s.output = nullptr;
        s.outputFrames = 0;
    }
}

void PlaybackRateProcessor::processMidBand (const float* const*, float* const* band, int numSamples, int numChannels)
{
    numChannels = jmin (numChannels, maxChannels);

    // The split has passed only silence since the last reset, which resets the engine too:
    // everything it has recorded, stretched and filtered since is silence. The loop's timing
    // runs on; its sound is zeros. (The rate filter takes a new rate at its first sample of
    // sound, as it would have here.)
    if (isSplitAtRest())
    {
        runMidBand<true> (band, numSamples, numChannels);
        return;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        FloatVectorOperations::multiply (band[c], midGain, numSamples);
        FloatVectorOperations::copy (midDry.getWritePointer (c), band[c], numSamples);
    }

    runMidBand<false> (band, numSamples, numChannels);
}

int PlaybackRateProcessor::restingRun (int limit, int numChannels) const noexcept
{
    // Samples before the next seam in which no gain or ramp moves: at rest each of them only
    // moves the lines' read positions and the countdown.
    if (crossfading || returning || smoothingAmount.isSmoothing())
        return 0;
    for (int c = 0; c < numChannels; ++c)
        if (crossfadeGains[c].isSmoothing())
            return 0;

    const auto seam = (int) halfCrossfadeLength;
    if (crossfadeLength > 0.0f && intervalCountdown >= seam)
        return jmin (limit, intervalCountdown - seam);
    return limit;
}

template <bool atRest>
void PlaybackRateProcessor::runMidBand (float* const* band, int numSamples, int numChannels) noexcept
{
    int i = 0;
    for (int remaining = numSamples; remaining > 0;)
    {
        const auto length = jmin (remaining, intervalCountdown);
        stretchSegment<atRest> (band, i, length, numChannels);

        int processed = 0;
        while (processed < length)
        {
            if constexpr (atRest)
            {
                if (const auto run = restingRun (length - processed, numChannels); run > 0)
                {
                    for (int c = 0; c < numChannels; ++c)
                    {
                        captureLineA.skipSamples (c, run);
                        captureLineB.skipSamples (c, run);
                    }
                    intervalCountdown -= run;
                    i += run;
                    processed += run;
                    continue;
                }
            }

            if (crossfadeLength > 0.0f)
            {
                if (intervalCountdown == (int) halfCrossfadeLength && ! crossfading)
                {
                    // Line B records from this sample on: end the segment here, so the next
                    // one stretches its input again into the fresh line.
                    resetLine (captureLineB, 1);
                    crossfading = true;
                    for (auto& gain : crossfadeGains)
                        gain.setTargetValue (0.0);
                    break;
                }

                if (crossfading && ! crossfadeGains[0].isSmoothing())
                {
                    crossfading = false;
                    returning = true;
                    for (auto& gain : crossfadeGains)
                        gain.setTargetValue (1.0);
                }

                if (returning && ! crossfadeGains[0].isSmoothing())
                    returning = false;
            }

            if (smoothingAmount.isSmoothing())
            {
                const auto s = smoothingAmount.getNextValue();
                if (! crossfading && ! returning)
                {
                    deriveSmoothing (s);
                    updateCrossfade();
                }
            }

            for (int c = 0; c < numChannels; ++c)
            {
                if constexpr (atRest)
                {
                    // The band is silent already.
                    captureLineA.skipSample (c);
                    captureLineB.skipSample (c);
                    crossfadeGains[c].getNextValue();
                    continue;
                }

                const double a = captureLineA.popSample (c);

                double rate;
                {
                    const SpinLock::ScopedLockType lock (rateLock);
                    rate = filterRate;
                }
                if (rate != lastFilterRate)
                {
                    filterCoefficients = rateFilterCoefficients (rate);
                    lastFilterRate = rate;
                }
                const auto slowed = (float) rateFilterSample (c, a);

                auto partner = captureBFilter.filters[c].processSample (captureLineB.popSample (c));
                if (dryCrossfade)
                    partner = midDry.getSample (c, i);

                const auto g = crossfadeGains[c].getNextValue();
                band[c][i] = (float) ((1.0 - g) * partner + g * slowed);
            }

            --intervalCountdown;
            ++i;
            ++processed;
        }

        if (intervalCountdown == 0)
        {
            // The playback restarts from the live signal.
            intervalCountdown = intervalLength;
            resetLine (captureLineA, 0);
        }

        remaining -= processed;
    }
}
