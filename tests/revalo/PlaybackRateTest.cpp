#include "StageHarness.h"

#include <gtest/gtest.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>
#include <support/ThreadStats.h>

#include <products/revalo/RevaloProcessor.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <thread>

using namespace brivane::test;
using revalo::test::runStereo;
using revalo::test::slice;

namespace
{
    constexpr double rate44 = 44100.0;

    void prepareStage (PlaybackRateProcessor& p, double sampleRate = rate44, int blockSize = 512)
    {
        p.prepare (juce::dsp::ProcessSpec { sampleRate, (juce::uint32) blockSize, 2 });
    }

    std::vector<float> concat (std::vector<float> a, const std::vector<float>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

TEST (RateFilter, ButterworthAtHalfTheRate)
{
    const auto half = PlaybackRateProcessor::rateFilterCoefficients (0.5);
    EXPECT_NEAR (half.b0, 0.2928932, 1e-7);
    EXPECT_NEAR (half.b1, 0.5857864, 1e-7);
    EXPECT_NEAR (half.b2, 0.2928932, 1e-7);
    EXPECT_NEAR (half.a1, 0.0, 1e-12);
    EXPECT_NEAR (half.a2, 0.1715729, 1e-7);

    const auto quarter = PlaybackRateProcessor::rateFilterCoefficients (0.25);
    EXPECT_NEAR (quarter.b0, 0.0976311, 1e-7);
    EXPECT_NEAR (quarter.a1, -0.9428090, 1e-7);
    EXPECT_NEAR (quarter.a2, 0.3333333, 1e-7);

    // 0.749: unity at DC and -3 dB at 0.3745 of the sample rate.
    const auto c = PlaybackRateProcessor::rateFilterCoefficients (0.749);
    auto response = [&c] (double f)
    {
        const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f);
        return std::abs ((c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z));
    };
    EXPECT_NEAR (response (0.0), 1.0, 1e-9);
    EXPECT_NEAR (response (0.3745), std::sqrt (0.5), 1e-9);
    EXPECT_EQ (c.b1, 2.0 * c.b0);
}

TEST (Stretcher, FirstOutputIsTheSecondFrameAndChunksMatchOneCall)
{
    std::vector<float> ramp;
    for (int i = 1; i <= 12; ++i)
        ramp.push_back (10.0f * (float) i);

    auto stretch = [&ramp] (int chunk)
    {
        PlaybackRateProcessor::Stretcher s;
        s.ratio = 0.5;
        std::vector<float> out (64, -1.0f);
        s.output = out.data();
        s.outputFrames = 64;
        for (size_t start = 0; start < ramp.size(); start += (size_t) chunk)
        {
            s.input = ramp.data() + start;
            s.inputFrames = (int) std::min<size_t> ((size_t) chunk, ramp.size() - start);
            PlaybackRateProcessor::interpolateFrames (s);
        }
        out.resize (64 - (size_t) s.outputFrames);
        return out;
    };

    const auto whole = stretch (12);
    ASSERT_GE (whole.size(), 4u);
    // Catmull-Rom reproduces a straight line: half-frame steps from the second frame on.
    for (size_t k = 0; k < whole.size(); ++k)
        EXPECT_FLOAT_EQ (whole[k], 20.0f + 5.0f * (float) k);
    EXPECT_EQ (stretch (1), whole);
}

// At rest the stretchers take a whole segment of silence at once (in integers where the
// ratio and the position allow it): every position must end where frame-by-frame stepping
// through zeros leaves it.
TEST (Stretcher, SilenceStepsAsFrameByFrame)
{
    struct Case { double ratio, position; int framesNeeded, windowStart; };
    const Case cases[] {
        { 0.5, 0.0, 4, 0 },                           // as after a reset
        { 0.25, 0.0, 1, 49 },                         // the history about to wrap
        { 0.5, 0.25, 0, 48 },                         // off the ratio's own grid
        { 0.125, 0.375 + std::ldexp (3.0, -32), 3, 5 }, // on the finest grid taken at once
        { 1.0, 0.0, 2, 10 },
        { 1.0 / (double) (float) (1.0 / 0.749), 0.3, 2, 20 }, // "1.5x": inexact sums
        { 3.0, 0.0, 0, 0 },                           // more than one frame a step
    };
    for (const auto& c : cases)
    {
        for (const int length : { 0, 1, 3, 97, 512, 4000 })
        {
            PlaybackRateProcessor::Stretcher at, stepped;
            for (auto* s : { &at, &stepped })
            {
                s->ratio = c.ratio;
                s->position = c.position;
                s->framesNeeded = c.framesNeeded;
                s->windowStart = c.windowStart;
                s->silentFrames = 2;
            }

            const std::vector<float> zeros ((size_t) length + 1, 0.0f);
            at.input = zeros.data();
            at.inputFrames = length;
            const auto produced = PlaybackRateProcessor::stretchSilence (at);

            stepped.input = zeros.data();
            stepped.inputFrames = length;
            int expected = 0;
            float area[256];
            do
            {
                stepped.output = area;
                stepped.outputFrames = 256;
                PlaybackRateProcessor::interpolateFrames (stepped);
                expected += 256 - stepped.outputFrames;
            } while (stepped.outputFrames == 0);

            const auto where = ::testing::Message() << "ratio " << c.ratio << ", position " << c.position << ", length " << length;
            EXPECT_EQ (produced, expected) << where;
            EXPECT_EQ (at.position, stepped.position) << where;
            EXPECT_EQ (at.framesNeeded, stepped.framesNeeded) << where;
            EXPECT_EQ (at.windowStart, stepped.windowStart) << where;
            EXPECT_EQ (at.silentFrames, stepped.silentFrames) << where;
            EXPECT_EQ (at.inputFrames, stepped.inputFrames) << where;
        }
    }
}

TEST (PlaybackRate, SineIsSlowedByTheModeAwayFromSeams)
{
    struct Case { double rate, expected; };
    for (const auto& c : { Case { 0.749, 749.0 }, Case { 0.5, 500.0 }, Case { 0.25, 250.0 } })
    {
        PlaybackRateProcessor p;
        prepareStage (p);
        p.setPlaybackRate (c.rate);
        p.setIntervalLength (88200);
        p.reset();

        const auto out = runStereo (p, sine (1000.0, rate44, 60000, 0.5f), 512);
        const auto steady = slice (out, 4410, 60000);
        EXPECT_NEAR (zeroCrossingFrequency (steady.data(), steady.size(), rate44), c.expected, c.expected * 0.005) << c.rate;
        EXPECT_NEAR (magnitudeAt (steady, c.expected, rate44), 0.5, 0.03) << c.rate;
    }
}

TEST (PlaybackRate, RestartsAtMultiplesOfTheIntervalOnTheTimeline)
{
    constexpr int interval = 4410;
    for (const juce::int64 start : { juce::int64 (0), juce::int64 (3 * interval + 1000), juce::int64 (3000000000LL),
                                     juce::int64 (-5000) })
    {
        PlaybackRateProcessor p;
        prepareStage (p);
        p.setIntervalLength (interval);
        p.transportPosition = start;
        p.reset();

        // Smooth tone bursts (no low-frequency splash) begin exactly where the timeline crosses
        // a multiple of the interval.
        auto offset = start % interval;
        if (offset < 0)
            offset += interval;
        const auto firstRestart = (size_t) (interval - offset);

        std::vector<float> in (firstRestart + 4 * (size_t) interval, 0.0f);
        for (auto restart = firstRestart; restart + interval <= in.size(); restart += interval)
        {
            const auto burst = sine (1000.0, rate44, 400, 0.5f);
            for (size_t k = 0; k < burst.size(); ++k)
                in[restart + k] = burst[k] * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) k / 400.0f));
        }

        const auto out = runStereo (p, in, 512, start);
        for (auto restart = firstRestart; restart + interval <= in.size(); restart += interval)
        {
            // The slowed burst plays right after the restart, silence until the next one.
            EXPECT_GT (rms (out.data() + restart + 100, 600), 0.15) << "start " << start << ", restart " << restart;
            EXPECT_LT (rms (out.data() + restart + 1000, interval - 1200), 1e-4) << "start " << start << ", restart " << restart;
        }
    }
}

TEST (PlaybackRate, SeamLengthsFollowTheSmoothAmount)
{
    PlaybackRateProcessor p;
    prepareStage (p);
    p.setIntervalLength (88200);

    // Smooth 0 is 4 ms: 176.4 samples, line B cleared 88 samples early and a ramp of 88 steps.
    EXPECT_FLOAT_EQ (p.crossfadeLength, 176.4f);
    EXPECT_EQ ((int) p.halfCrossfadeLength, 88);
    auto& gain = p.crossfadeGains[0];
    gain.setTargetValue (0.0);
    int steps = 0;
    while (gain.isSmoothing())
    {
        gain.getNextValue();
        ++steps;
    }
    EXPECT_EQ (steps, 88);

    struct Case { float amount, ms; bool dry; };
    for (const auto& c : { Case { 50.0f, 52.0f, false }, Case { 100.0f, 100.0f, false },
                           Case { -1.0f, 5.0f, true }, Case { -100.0f, 500.0f, true } })
    {
        p.setSmoothing (c.amount);
        prepareStage (p);
        EXPECT_EQ (p.smoothingMs, c.ms) << c.amount;
        EXPECT_EQ (p.dryCrossfade, c.dry) << c.amount;
    }

    // At most half an interval.
    p.setIntervalLength (1000);
    EXPECT_FLOAT_EQ (p.crossfadeLength, 500.0f);
}

TEST (PlaybackRate, SeamFadesToTheDryBandForNegativeSmooth)
{
    struct Case { float amount; double partner, other; };
    for (const auto& c : { Case { -100.0f, 1000.0, 500.0 }, Case { 100.0f, 500.0, 1000.0 } })
    {
        PlaybackRateProcessor p;
        p.setSmoothing (c.amount);
        prepareStage (p);
        p.setIntervalLength (88200);
        p.reset();

        const auto out = runStereo (p, sine (1000.0, rate44, 90000, 0.5f), 512);
        // Within 300 samples of the boundary line A weighs at most 0.14 (100 ms) or 0.03 (500 ms).
        const auto seam = slice (out, 88200 - 300, 88200 + 300);
        EXPECT_GT (magnitudeAt (seam, c.partner, rate44), 0.3) << c.amount;
        EXPECT_LT (magnitudeAt (seam, c.other, rate44), 0.05) << c.amount;
    }
}

TEST (PlaybackRate, BandSoloSilencesLowAndHighBands)
{
    for (const bool solo : { true, false })
    {
        PlaybackRateProcessor p;
        p.setSplitLowFrequency (500.0f);
        p.setSplitHighFrequency (4000.0f);
        prepareStage (p);
        p.setIntervalLength (88200);
        p.setBandSolo (solo);
        p.reset();

        auto in = sine (100.0, rate44, 44100, 0.3f);
        const auto mid = sine (1000.0, rate44, 44100, 0.3f), high = sine (10000.0, rate44, 44100, 0.3f);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] += mid[i] + high[i];

        const auto out = slice (runStereo (p, in, 512), 8820, 44100);
        const double outer = solo ? 0.0 : 0.3;
        EXPECT_NEAR (magnitudeAt (out, 100.0, rate44), outer, 0.02) << "solo " << solo;
        EXPECT_NEAR (magnitudeAt (out, 10000.0, rate44), outer, 0.02) << "solo " << solo;
        EXPECT_GT (magnitudeAt (out, 500.0, rate44), 0.2) << "solo " << solo;
    }
}

// At rest the stage leaves its silent low and high bands unscaled where the scaling would not
// change them: the sum still gives the plain split's bits, signed zeros and NaNs included.
TEST (PlaybackRate, AtRestTheBandsSumAsThePlainSplitsForAnyGains)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case { float low, high, lowSum, midSum, highSum; };
    const Case cases[] {
        { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { -1.0f, -0.5f, 1.0f, -1.0f, 2.0f }, // bands of -0.0, a sum of -0.0
        { 0.5f, inf, 1.0f, 1.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        PlaybackRateProcessor stage;
        QVT::ThreeBandMultibandProcessor split;
        for (auto* p : { static_cast<QVT::ThreeBandMultibandProcessor*> (&stage), &split })
        {
            p->prepare (juce::dsp::ProcessSpec { rate44, 512, 2 });
            p->lowGain = c.low;
            p->highGain = c.high;
            p->lowSumGain = c.lowSum;
            p->midSumGain = c.midSum;
            p->highSumGain = c.highSum;
        }

        for (const int n : { 150, 256, 3 })
        {
            std::vector<float> a (512, -0.0f), b (a);
            float* stageChannels[2] { a.data(), a.data() + n };
            float* splitChannels[2] { b.data(), b.data() + n };
            stage.processWithFade (stageChannels, stageChannels, n, 2, 2);
            split.processWithFade (splitChannels, splitChannels, n, 2, 2);
            ASSERT_TRUE (stage.isSplitAtRest());
            EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0)
                << "gains " << c.low << ", " << c.high << ", block " << n;
        }
    }
}

TEST (PlaybackRate, FourBarsAtQuarterRateGrowsLinesOffTheAudioThreadAndPlaysCleanly)
{
    PlaybackRateProcessor p;
    prepareStage (p);
    p.setPlaybackRate (0.25);
    p.setIntervalLength (88200);

    p.setIntervalLength (352800); // "4 Bars" at 120 BPM
    EXPECT_EQ (p.getRequestedIntervalLength(), 352800);
    EXPECT_EQ (p.intervalLength, 150000); // what lines of 600001 samples hold at a quarter rate

    // Blocks keep running while the larger lines are built; they are swapped in at a boundary.
    size_t allocations = 0, locks = 0;
    std::vector<float> silence (512, 0.0f);
    for (int attempt = 0; attempt < 2000 && p.intervalLength != 352800; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        float* channels[2] { silence.data(), silence.data() };
        brivane::test::RealtimeScope scope;
        p.processWithFade (channels, channels, 512, 2, 2);
        allocations += scope.allocations();
        locks += scope.locks();
    }
    ASSERT_EQ (p.intervalLength, 352800);
    EXPECT_EQ (p.getLineMaxDelay(), 4 * 352800);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);

    // 1 kHz, then 2 kHz from 100000 on: within one interval the output plays the input's first
    // quarter only, so any 500 Hz would be more recent material read from overwritten lines.
    p.transportPosition = 0;
    p.reset();
    const auto in = concat (sine (1000.0, rate44, 100000, 0.5f), sine (2000.0, rate44, 252800, 0.5f));
    const auto late = slice (runStereo (p, in, 512), 200000, 350000);
    EXPECT_NEAR (magnitudeAt (late, 250.0, rate44), 0.5, 0.03);
    EXPECT_LT (magnitudeAt (late, 500.0, rate44), 0.005);
}

TEST (CaptureLine, ReadsBackWhatJucesDelayLineReadsAtDelayZero)
{
    // The framework's delay line at delay 0, cleared at every reset, is the reference: reads
    // ahead of the writing, wrapping in both directions, resets at any point, and runs
    // pushed at once as well as sample by sample, and runs of zeros, long enough at times
    // to leave a line of zeros, which later zeros do not write, and runs of reads skipped.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> reference (49);
    reference.prepare ({ 44100.0, 1, 2 });
    reference.setDelay (0.0f);
    CaptureLine line (49);
    line.prepare (2);

    juce::Random random (7);
    float next = 1.0f;
    for (int step = 0; step < 20000; ++step)
    {
        const int action = random.nextInt (21);
        if (action == 0)
        {
            reference.reset();
            line.reset();
            continue;
        }

        const int channel = random.nextInt (2);
        if (action < 4)
        {
            // A run pushed at once, up to more than twice round the line.
            float run[130];
            const int count = random.nextInt (action == 1 ? 131 : 7);
            for (int k = 0; k < count; ++k)
            {
                run[k] = next;
                reference.pushSample (channel, next);
                next += 1.0f;
            }
            line.pushSamples (channel, run, count);
            continue;
        }

        if (action == 4)
        {
            const int count = random.nextInt (131);
            for (int k = 0; k < count; ++k)
                reference.pushSample (channel, 0.0f);
            line.pushZeros (channel, count);
            continue;
        }

        if (action == 20)
        {
            // Reads whose samples are not wanted, as a run.
            const int count = random.nextInt (131);
            for (int k = 0; k < count; ++k)
                reference.popSample (channel);
            line.skipSamples (channel, count);
            continue;
        }

        for (int k = random.nextInt (action < 12 ? 6 : 3); --k >= 0;)
        {
            if (action < 12)
            {
                reference.pushSample (channel, next);
                line.pushSample (channel, next);
                next += 1.0f;
            }
            else
            {
                ASSERT_EQ (line.popSample (channel), reference.popSample (channel)) << "step " << step;
            }
        }
    }
}

TEST (PlaybackRate, RestartsAndLineHandOversTouchNoNewMemoryOnTheAudioThread)
{
    // Restarts at "1/8" and a hand-over of lines grown for "4 Bars", at a quarter rate: the
    // audio thread writes into lines that were fully written before it got them, and a
    // restart only rewinds them.
    PlaybackRateProcessor p;
    prepareStage (p);
    p.setPlaybackRate (0.25);
    p.setIntervalLength (11025);

    std::vector<float> left (512), right (512);
    const auto input = noise (512, 3);
    size_t faults = 0, allocations = 0, restarts = 0;
    const auto block = [&] (bool measure)
    {
        left = input;
        right = input;
        float* channels[2] { left.data(), right.data() };
        const int before = p.intervalCountdown;
        brivane::test::RealtimeScope scope;
        p.processWithFade (channels, channels, 512, 2, 2);
        if (measure)
        {
            faults += scope.pageFaults();
            allocations += scope.allocations();
            restarts += p.intervalCountdown > before ? 1 : 0;
        }
    };

    const auto handOver = [&] (int length, bool measure)
    {
        p.setIntervalLength (length);
        for (int attempt = 0; attempt < 2000 && p.intervalLength != length; ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            block (measure);
        }
    };

    for (int i = 0; i < 4; ++i)
        block (false);
    // A first hand-over, not counted, runs the hand-over's code once: a page of code that
    // runs for the first time faults in too (the larger code of a sanitizer build showed it
    // in the grower's hand-over), and what is asked here is the memory the lines use.
    handOver (22050, false);
    ASSERT_EQ (p.intervalLength, 22050);
    handOver (11025, false);
    ASSERT_EQ (p.intervalLength, 11025);
    for (int i = 0; i < 100; ++i) // restarts, at which the lines shrink back, likewise
        block (false);
    for (int i = 0; i < 100; ++i)
        block (true);

    handOver (352800, true);
    ASSERT_EQ (p.intervalLength, 352800);
    for (int i = 0; i < 200; ++i)
        block (true);

    EXPECT_GE (restarts, 4u);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (faults, 0u);
}

TEST (PlaybackRate, LinesShrinkAtTheirResetsWithoutAChangeInTheOutput)
{
    // Two stages at an interval of 10000 samples, one on lines of the size it needs, the other
    // on lines grown for 600000 samples. The grown ones are rebuilt smaller off the audio
    // thread and swapped in as each line is reset: the outputs stay identical throughout.
    PlaybackRateProcessor fitting, grown;
    fitting.setIntervalLength (10000);
    grown.setIntervalLength (600000);
    for (auto* p : { &fitting, &grown })
    {
        prepareStage (*p);
        p->setSmoothing (30.0f);
    }
    ASSERT_EQ (grown.getLineMaxDelay(), 2400000);
    grown.setIntervalLength (10000);

    // The grower rebuilds the lines whenever its thread gets to run: the blocks go on past
    // the first 2000 until both lines have shrunk and 100 more blocks have come out (or 20 s
    // have passed without a shrink).
    const auto input = noise (512 * 2000, 4);
    std::vector<float> a (512), b (512);
    size_t allocations = 0, frees = 0;
    int shrunkAt = -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    const auto more = [&] (int blockIndex)
    {
        if (blockIndex < 2000)
            return true;
        return shrunkAt < 0 ? std::chrono::steady_clock::now() < giveUp : blockIndex < shrunkAt + 100;
    };
    for (int blockIndex = 0; more (blockIndex); ++blockIndex)
    {
        const auto start = input.begin() + (blockIndex % 2000) * 512;
        for (auto* out : { &a, &b })
            out->assign (start, start + 512);

        float* fittingChannels[2] { a.data(), a.data() };
        fitting.processWithFade (fittingChannels, fittingChannels, 512, 2, 1);
        {
            float* grownChannels[2] { b.data(), b.data() };
            brivane::test::RealtimeScope scope;
            grown.processWithFade (grownChannels, grownChannels, 512, 2, 1);
            allocations += scope.allocations();
            frees += scope.frees();
        }
        ASSERT_EQ (a, b) << "block " << blockIndex;

        const bool shrunk = grown.captureLineA.getMaximumDelayInSamples() == 600000
                         && grown.captureLineB.getMaximumDelayInSamples() == 600000;
        if (shrunk && shrunkAt < 0)
            shrunkAt = blockIndex;
        if (! shrunk && blockIndex % 20 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2)); // time for the grower
    }

    EXPECT_GE (shrunkAt, 0);
    EXPECT_EQ (grown.getLineMaxDelay(), 600000);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
}

// Idle, the grower is never put on a CPU. Asked for larger lines it builds them at once, and
// the lines given back are freed, after which it sleeps again: it has no period to wait out.
TEST (CaptureLineGrower, SleepsUntilAskedAndBuildsAtOnce)
{
    CaptureLineGrower grower;
    const auto thread = startedThread ([&grower] { grower.configure (2, 1000); });
    ASSERT_NE (thread, 0);
    ASSERT_TRUE (waitUntilBlocked (thread));
    EXPECT_EQ (runsOver (thread, 300), 0u);

    CaptureLine a (1000), b (1000);
    a.prepare (2);
    b.prepare (2);
    grower.request (5000);
    int grown = 0;
    for (int i = 0; i < 5000 && grown == 0; ++i)
    {
        grown = grower.takeLarger (a, b, 5000);
        if (grown == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_EQ (grown, 5000);
    EXPECT_EQ (b.getMaximumDelayInSamples(), 5000);
    EXPECT_TRUE (waitUntilBlocked (thread));
}

TEST (PlaybackRate, ResetAndRateChangesAreRealtimeSafe)
{
    PlaybackRateProcessor p;
    prepareStage (p);
    const auto in = noise (4096);
    runStereo (p, in, 512);

    size_t allocations = 0, locks = 0;
    {
        brivane::test::RealtimeScope scope;
        p.transportPosition = 123456789012LL;
        p.reset();
        p.setPlaybackRate (0.25);
        p.setIntervalLength (22050);
        p.setSmoothing (-40.0f);
        allocations = scope.allocations();
        locks = scope.locks();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (p.intervalCountdown, 22050 - (int) (123456789012LL % 22050));
}
