/*
 * Drives the delay with noise and impulses and compares its output with values worked out by hand,
 * with a reference formula or with a second delay. A rig prepares the delay and sets its targets,
 * then fills the modulation buffer before each block is rendered in place. Many cases run at 65536
 * Hz, where dividing a delay in samples by the rate is exact, so echoes fall where expected. The
 * last two tests demand bit-equal output from separate rigs fed the same signal.
 */
#include "DspTestUtil.h"

#include <core/dsp/Delay.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace brivane;
using brivane::test::Channels;

namespace
{
    constexpr int blockSize = 128;

    struct DelayRig
    {
        Delay delay;
        // Matters only when the depth is not zero; the tests that leave it at -1 pass a depth of
        // zero.
        float modulation = -1.0f; // the oscillator's value for every sample

        DelayRig (double rate, int numChannels, float baseSeconds, float depthSeconds, float feedback, float mix)
        {
            // Preparing comes before the targets. The first target is taken at once, so a new rig
            // starts at these values without a glide.
            auto spec = test::makeSpec (rate, numChannels, blockSize);
            delay.prepare (spec);
            delay.delayTime.setTarget (baseSeconds);
            delay.depth.setTarget (depthSeconds);
            delay.feedback.setTarget (feedback);
            delay.mix.setTarget (mix);
        }

        void run (Channels& signal)
        {
            test::renderInBlocks (signal, blockSize, [this] (auto& buffer, auto& info) {
                auto& mod = delay.getModulationBuffer();
                // Filled again for each block and only for its length, since the last block of a
                // signal may be shorter than blockSize.
                juce::FloatVectorOperations::fill (mod.getWritePointer (0), modulation, info.numSamples);
                delay.render (buffer, info);
            });
        }
    };

    // Catmull-Rom through x[-1..2] at t, in its textbook form.
    double catmullRom (double xm1, double x0, double x1, double x2, double t)
    {
        // Passes through the inner points: t = 0 gives x0 and t = 1 gives x1. Worked in double, so
        // its own rounding is far below the tolerance of the comparison.
        return 0.5 * (2.0 * x0 + (x1 - xm1) * t + (2.0 * xm1 - 5.0 * x0 + 4.0 * x1 - x2) * t * t
                      + (3.0 * x0 - xm1 - 3.0 * x1 + x2) * t * t * t);
    }
}

TEST (Delay, RingIsTheSmallestPowerOfTwoHoldingOneSecond)
{
    // For 44100 Hz, 32768 is too short for a second, so 65536 is next. 88200 exceeds 65536 and
    // gets 131072, while 32768 is itself a power of two and must not be doubled.
    const std::pair<double, int> cases[] = { { 44100.0, 65536 }, { 48000.0, 65536 }, { 88200.0, 131072 },
                                             { 96000.0, 131072 }, { 192000.0, 262144 }, { 32768.0, 32768 } };
    for (const auto& [rate, length] : cases)
    {
        Delay delay;
        auto spec = test::makeSpec (rate, 2, 64);
        delay.prepare (spec);
        EXPECT_EQ (delay.getBufferLength(), length) << rate;
    }
}

TEST (Delay, DelaysBelowOneSampleReadExactlyOneSample)
{
    for (float mix : { 1.0f, 0.5f })
    {
        DelayRig rig (44100.0, 1, 0.0f, 0.0f, 0.0f, mix);
        const auto input = test::noise (1000, 7);
        Channels signal { input };
        rig.run (signal);

        // The line is still empty at the first sample, so only the dry share is heard.
        EXPECT_FLOAT_EQ (signal[0][0], (1.0f - mix) * input[0]);
        for (size_t i = 1; i < input.size(); ++i)
            ASSERT_FLOAT_EQ (signal[0][i], mix * input[i - 1] + (1.0f - mix) * input[i]) << i;
    }
}

TEST (Delay, FractionalReadIsCatmullRom)
{
    // At 65536 Hz, 10.375 samples is exact in single precision: k = i - 11, t = 0.625.
    constexpr double rate = 65536.0;
    DelayRig rig (rate, 1, (float) (10.375 / rate), 0.0f, 0.0f, 1.0f);
    const auto input = test::noise (2000, 11);
    Channels signal { input };
    rig.run (signal);

    // Position i - 10.375 lies between i - 11 and i - 10, and the curve also needs one neighbour
    // on each side. Starting at 12 keeps input[i - 12] inside the signal.
    for (size_t i = 12; i < input.size(); ++i)
        ASSERT_NEAR (signal[0][i], catmullRom (input[i - 12], input[i - 11], input[i - 10], input[i - 9], 0.625), 1e-5) << i;
}

TEST (Delay, FeedbackWritesTheDelayedSignalBack)
{
    constexpr double rate = 65536.0;
    // A delay of whole samples keeps the impulse in one sample, and full mix removes the dry one.
    // Each further pass of 10 samples halves it: 1, 0.5, 0.25.
    DelayRig rig (rate, 1, (float) (10.0 / rate), 0.0f, 0.5f, 1.0f);
    Channels signal { test::impulse (64) };
    rig.run (signal);
    EXPECT_FLOAT_EQ (signal[0][10], 1.0f);
    EXPECT_FLOAT_EQ (signal[0][20], 0.5f);
    EXPECT_FLOAT_EQ (signal[0][30], 0.25f);
}

TEST (Delay, MirrorGivesTheRightChannelOppositeModulation)
{
    // Modulation +1 reads as 1 (full depth) on the left and, mirrored, as 0 on the right.
    constexpr double rate = 65536.0;
    const float base = (float) (8.0 / rate), depth = (float) (16.0 / rate);

    struct Case { bool mirror; int channels; int left, right; };
    // Full depth reads 8 + 16 = 24 samples back, and zero depth reads 8. The mono case shows that
    // mirroring leaves the first channel alone; its -1 is a filler that is never compared.
    for (const auto& c : { Case { true, 2, 24, 8 }, Case { false, 2, 24, 24 }, Case { true, 1, 24, -1 } })
    {
        DelayRig rig (rate, c.channels, base, depth, 0.0f, 1.0f);
        rig.modulation = 1.0f;
        rig.delay.mirrorRightChannel = c.mirror;
        Channels signal ((size_t) c.channels, test::impulse (64));
        rig.run (signal);

        auto peakAt = [] (const std::vector<float>& v) {
            return (int) (std::max_element (v.begin(), v.end()) - v.begin());
        };
        EXPECT_EQ (peakAt (signal[0]), c.left);
        if (c.channels == 2)
            EXPECT_EQ (peakAt (signal[1]), c.right);
    }
}

TEST (Delay, EmptyBlockChangesNothing)
{
    // Two equal rigs, of which only the first gets the empty block. Any step of its write position
    // or ramps would make the later outputs differ.
    DelayRig a (44100.0, 1, 0.001f, 0.0f, 0.3f, 0.7f), b (44100.0, 1, 0.001f, 0.0f, 0.3f, 0.7f);
    // The buffer has room for 128 samples although the block announces none, so the length must
    // come from the info and not from the buffer.
    juce::AudioBuffer<float> empty (1, blockSize);
    RenderInfo info;
    info.numSamples = 0;
    a.delay.render (empty, info);

    Channels x { test::noise (500, 5) }, y = x;
    a.run (x);
    b.run (y);
    EXPECT_EQ (x, y);
}

// Two channels run in the lanes of one register: without mirroring and with the delay
// time at rest (the one ramp a channel advances), each channel must come out exactly
// as it does alone, with feedback or without, while the mix and feedback glide and after,
// and after a silence long enough to leave the whole line zeros, whose blocks two
// channels pass on without computing them.
TEST (Delay, TwoChannelsComeOutAsEachAlone)
{
    constexpr double rate = 48000.0;
    struct Case { float feedback, mix; };
    for (const auto& c : { Case { 0.0f, 1.0f }, Case { 0.6f, 0.4f } })
    {
        // At 48000 Hz the base is 48 samples and the depth 33.6, so the sine moves the read
        // position through fractional delays.
        DelayRig both (rate, 2, 0.001f, 0.0007f, 0.0f, 0.0f), one (rate, 1, 0.001f, 0.0007f, 0.0f, 0.0f),
            other (rate, 1, 0.001f, 0.0007f, 0.0f, 0.0f);
        const auto burstsAround = [] (unsigned seed) {
            auto x = test::noise (4000, seed);
            // 80000 zeros outlast the 65536-sample ring of this rate, so every slot is written
            // again before the second burst.
            x.resize (4000 + 80000, 0.0f);
            const auto again = test::noise (4000, seed + 10);
            x.insert (x.end(), again.begin(), again.end());
            return x;
        };
        Channels stereo { burstsAround (3), burstsAround (4) };
        // Copied before anything runs, because rendering overwrites the signal in place.
        Channels left { stereo[0] }, right { stereo[1] };

        // First targets are taken at once; these glide over the first blocks.
        auto run = [&] (DelayRig& rig, Channels& signal) {
            rig.delay.mirrorRightChannel = false;
            rig.delay.feedback.setTarget (c.feedback);
            rig.delay.mix.setTarget (c.mix);
            int block = 0;
            test::renderInBlocks (signal, blockSize, [&] (auto& buffer, auto& info) {
                auto* mod = rig.delay.getModulationBuffer().getWritePointer (0);
                // The phase counts from the start of the signal, not of the block, so the sine
                // runs on across blocks and is the same for all three rigs.
                for (int i = 0; i < info.numSamples; ++i)
                    mod[i] = (float) std::sin (0.01 * (block * blockSize + i));
                rig.delay.render (buffer, info);
                ++block;
            });
        };
        run (both, stereo);
        run (one, left);
        run (other, right);
        // Exact equality is meant: a tolerance would hide a lane that rounds differently from the
        // single-channel path.
        EXPECT_EQ (stereo[0], left[0]) << c.feedback;
        EXPECT_EQ (stereo[1], right[0]) << c.feedback;
    }
}
