#include "HalcyraRig.h"

#include <products/halcyra/modules/Halcyra_ReverbModule.h>
#include <products/halcyra/modules/ParameterRamp.h>
#include <products/halcyra/modules/PhaserMono.h>
#include <products/halcyra/modules/SimpleDelay.h>
#include <products/halcyra/modules/SimpleLFO.h>

#include <gtest/gtest.h>
#include <support/Signals.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>

using namespace brivane;
using namespace brivane::test;

namespace
{
    std::vector<float> filled (size_t n, float v) { return std::vector<float> (n, v); }

    std::uint32_t bitsOf (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    }

    size_t peakIndex (const std::vector<float>& v, size_t from = 0)
    {
        auto it = std::max_element (v.begin() + (long) from, v.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        return (size_t) (it - v.begin());
    }
}

TEST (SimpleDelay, RingCoefficientLimitsAndZeroDelay)
{
    SimpleDelay delay;
    delay.prepare (44100.0f);
    EXPECT_EQ (delay.maxDelaySamples, 2205);
    EXPECT_EQ (delay.length, 2207);
    EXPECT_NEAR (delay.highPassCoefficient, 0.0056828f, 1.0e-6f);

    // A delay of 0 returns the sample just written, less the high-pass state it feeds.
    const auto zero = filled (4, 0.0f), noFeedback = filled (4, 0.0f);
    std::vector<float> in { 1.0f, 0.0f, 0.0f, 0.0f }, out (4);
    delay.processBlock (in.data(), zero.data(), noFeedback.data(), 1, out.data(), 4);
    EXPECT_NEAR (out[0], 1.0f - 0.0056828f, 1.0e-6f);

    // 1 s asks for more than the ring holds: the read sits at the longest delay.
    delay.clear();
    const size_t n = 3000;
    const auto second = filled (n, 1.0f), fb = filled (n, 0.0f);
    auto pulse = impulse (n);
    delay.processBlock (pulse.data(), second.data(), fb.data(), 1, pulse.data(), (int) n); // in place
    EXPECT_EQ (peakIndex (pulse), 2205u);
}

TEST (SimpleDelay, FeedbackRepeatsTheOutput)
{
    SimpleDelay delay;
    delay.highPassOn = false;
    delay.prepare (1000.0f);
    const size_t n = 40;
    const auto time = filled (n, 0.01f), fb = filled (n, 0.5f);
    auto in = impulse (n), out = std::vector<float> (n);
    delay.processBlock (in.data(), time.data(), fb.data(), 1, out.data(), (int) n);
    // 10 samples of delay; each pass through the ring comes back at half the level.
    EXPECT_FLOAT_EQ (out[10], 1.0f);
    EXPECT_FLOAT_EQ (out[21], 0.5f);
    EXPECT_FLOAT_EQ (out[32], 0.25f);
}

// Silence into a ring of zeros comes out as computed, and so does the sound after it: the
// twin is fed the smallest subnormal instead, which the arithmetic reads as zero with
// denormals off but which is not silence, so every block of it is computed. Modulated delay
// times, with and without feedback; the second silence is long enough for the high-pass to
// settle after the first sound (fed back, its tiny output keeps the ring from zeros).
TEST (SimpleDelay, SilenceAtRestComesOutAsComputed)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr int block = 512;
    for (const float feedback : { 0.0f, 0.6f })
    {
        SimpleDelay resting, computed;
        resting.prepare (48000.0f);
        computed.prepare (48000.0f);
        const auto fb = filled (block, feedback);
        std::vector<float> times (block), a (block), b (block);
        const auto sound = noise ((size_t) block, 7, 0.5f);
        bool rested = false;

        // Blocks: silence, two of sound, a long silence, one of sound, silence.
        for (int k = 0; k < 130; ++k)
        {
            const bool loud = k == 4 || k == 5 || k == 120;
            for (int i = 0; i < block; ++i)
            {
                times[(size_t) i] = 0.02f + 0.01f * std::sin (0.001f * (float) (k * block + i));
                a[(size_t) i] = loud ? sound[(size_t) i] : 0.0f;
                b[(size_t) i] = loud ? sound[(size_t) i] : std::numeric_limits<float>::denorm_min();
            }
            resting.processBlock (a.data(), times.data(), fb.data(), 1, a.data(), block);
            computed.processBlock (b.data(), times.data(), fb.data(), 1, b.data(), block);
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (a[(size_t) i], b[(size_t) i]) << "feedback " << feedback << ", block " << k << ", sample " << i;
            // Without feedback the ring holds zeros again after a sound, and the output settles.
            rested = rested || (k > 100 && k < 120 && resting.zerosWritten >= resting.length
                                && resting.lastOutput == -resting.highPassState);
        }
        EXPECT_EQ (rested, feedback == 0.0f) << "feedback " << feedback;
    }
}

TEST (SimpleLFO, FrequencyAndPhaseOffsets)
{
    const size_t n = 1000;
    const auto still = filled (n, 0.0f), rate = filled (n, 441.0f);

    SimpleLFO constant;
    std::vector<float> out (n);
    constant.phase = 0.25f;
    constant.generateBlock (still.data(), nullptr, out.data(), (int) n);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [&] (float v) { return v == out[0]; }));
    EXPECT_NEAR (out[0], 1.0f, 1.0e-3f);

    // One cycle per 100 samples; an offset of a whole cycle changes nothing.
    SimpleLFO a, b, third;
    std::vector<float> outA (n), outB (n), outThird (n);
    const auto whole = filled (n, 1.0f), oneThird = filled (n, 0.333f);
    a.generateBlock (rate.data(), nullptr, outA.data(), (int) n);
    b.generateBlock (rate.data(), whole.data(), outB.data(), (int) n);
    third.generateBlock (rate.data(), oneThird.data(), outThird.data(), (int) n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_NEAR (outA[i], outB[i], 1.0e-5f) << i;
    EXPECT_NEAR (outA[25], 1.0f, 1.0e-3f);
    EXPECT_NEAR (outThird[0], std::sin (2.0 * M_PI * 0.333), 2.0e-3);
    EXPECT_NEAR (zeroCrossingFrequency (outA.data(), n, 44100.0), 441.0, 1.0);
}

// At one frequency for a block the phase moves in jumps; it must land bit for bit where
// stepping sample by sample leaves it: frequencies slow and fast, phases near 0 and near 1,
// steps too small to move a phase near 1, steps that fall exactly halfway between two
// phases (where the even one wins), and the frequencies that are stepped through as they are.
TEST (SimpleLFO, AdvanceAtOneFrequencyLandsWhereStepsDo)
{
    struct Case
    {
        float increment, frequency, phase;
    };
    std::vector<Case> cases {
        { 1.0f / 48000.0f, 0.23f, 0.0f },   { 1.0f / 48000.0f, 0.05f, 0.9999f }, { 1.0f / 44100.0f, 5.0f, 0.5f },
        { 1.0f / 48000.0f, 441.0f, 0.3f },  { 1.0f, 0x1p-26f, 0.75f },           { 1.0f, 0x1p-25f + 0x1p-20f, 0.6f },
        { 1.0f, 0x1p-30f + 0x1p-24f, 0.1f }, { 1.0f, 0x1p-61f, 0.2f },          { 1.0f, 0.0f, 0.4f },
        { 1.0f / 48000.0f, -3.0f, 0.1f },   { 1.0f, 1.5f, 0.2f },
        { 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.2f },
    };
    std::mt19937 random (5);
    std::uniform_real_distribution<float> exponent (-26.0f, -1.0f), phase (0.0f, 1.0f);
    for (int i = 0; i < 300; ++i)
        cases.push_back ({ std::exp2 (exponent (random)), 1.0f, i % 3 == 0 ? 0.0f : phase (random) });

    for (const auto& c : cases)
        for (const int n : { 1, 511, 100000 })
        {
            SimpleLFO jumping, stepping;
            jumping.phaseIncrement = stepping.phaseIncrement = c.increment;
            jumping.phase = stepping.phase = c.phase;
            const std::vector<float> frequencies ((size_t) n, c.frequency);
            for (int block = 0; block < 3; ++block)
            {
                jumping.advance (c.frequency, n);
                stepping.advance (frequencies.data(), n);
                ASSERT_EQ (bitsOf (jumping.phase), bitsOf (stepping.phase))
                    << "step " << c.increment * c.frequency << " from " << c.phase << ", blocks of " << n;
            }
        }
}

// Filled values are the ramp's steps, bit for bit, and the ramp ends where the steps leave
// it: through still blocks (written once, then kept), glides, a reset whose first target is
// the other zero, and blocks longer than before.
TEST (ParameterRamp, FillsTheStepsOfTheRamp)
{
    const struct
    {
        float target;
        int n;
        bool reset;
    } blocks[] { { 0.5f, 100, false },          { 0.5f, 100, false },  { 0.5f, 60, false },   { 0.5f, 900, false },
                 // A glide of exact steps, its last one the first of a block.
                 { 1.2021484375f, 718, false }, { 1.2021484375f, 10, false }, { 1.2021484375f, 500, false },
                 { 2.0f, 333, false },          { 2.0f, 500, false },  { 2.0f, 500, false },  { 0.0f, 800, false },
                 { 0.0f, 800, false },          { -0.0f, 50, true },   { -0.0f, 900, false }, { 0.25f, 719, false },
                 { 0.25f, 100, false } };
    ParameterRamp ramp;
    LinearRamp twin (0.015f, 48000.0);
    ramp.prepare (48000.0, 1024);
    for (const auto& b : blocks)
    {
        if (b.reset)
        {
            ramp.reset();
            twin.reset();
        }
        ramp.setTarget (b.target);
        twin.setTarget (b.target);
        ramp.fill (b.n);
        // Held: one value throughout, as from a still ramp.
        EXPECT_EQ (ramp.isHeld(), ! twin.isGliding()) << b.target;
        for (int i = 0; i < b.n; ++i)
        {
            const float expected = twin.next();
            ASSERT_EQ (bitsOf (ramp.data()[i]), bitsOf (expected)) << b.target << ", sample " << i;
        }
        EXPECT_EQ (std::tie (ramp.current, ramp.stepsLeft, ramp.isChanging), std::tie (twin.current, twin.stepsLeft, twin.isChanging));
    }
}

TEST (PhaserMono, AllPassStagesAndStageLimits)
{
    const size_t n = 8192;
    const auto centre = filled (n, 909.0f), fb = filled (n, 0.0f), rate = filled (n, 0.5f), depth = filled (n, 0.0f);
    const auto tone = sine (3000.0, 44100.0, n, 0.5f);

    const auto runWith = [&] (int stages)
    {
        PhaserMono phaser;
        phaser.prepare (44100.0f);
        std::vector<float> out (tone);
        phaser.processBlock (out.data(), centre.data(), fb.data(), stages, rate.data(), depth.data(), nullptr, out.data(), (int) n);
        return out;
    };

    // All-pass: the level stays, only the phase turns.
    const auto eight = runWith (8);
    EXPECT_NEAR (magnitudeAt (eight.data() + 4096, 4096, 3000.0, 44100.0), 0.5, 0.01);
    EXPECT_EQ (runWith (0), runWith (1));
    EXPECT_EQ (runWith (40), runWith (32));
    EXPECT_NE (runWith (2), runWith (1));
}

// The effect stage through the module: blend by FX Depth, and each effect's delay.
class EffectStage : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    // FX Rate fxRate, then laterRate from the block that starts at laterFrom on.
    std::vector<float> render (int mode, float depth, const std::vector<float>& in, float fxRate = 0.05f,
                               size_t laterFrom = 0, float laterRate = 0.0f, int blockSize = block)
    {
        Halcyra_ReverbModule module;
        halcyra::test::ModuleRig rig (module, blockSize);
        rig.set (Halcyra_ReverbModule::fxRate, fxRate);
        rig.set (Halcyra_ReverbModule::fxDepth, depth);
        rig.prepare (rate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<float> out (in.size());
        for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, in.size() - start);
            if (laterFrom > 0 && start >= laterFrom && start < laterFrom + (size_t) blockSize)
            {
                rig.set (Halcyra_ReverbModule::fxRate, laterRate);
                module.updateParameters();
            }
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, in.data() + start, n);
            rig.info.numSamples = n;
            module.renderFX (mode, depth, buffer, rig.info);
            std::copy_n (buffer.getReadPointer (0), n, out.data() + start);
        }
        return out;
    }
};

TEST_F (EffectStage, DepthBlendsTheEffectIn)
{
    const auto in = noise (4096, 3, 0.5f);
    for (int mode = 0; mode < 4; ++mode)
    {
        EXPECT_EQ (render (mode, 0.0f, in), in) << mode;

        // At 0.25 the block is half effect; at 0.125 a quarter. Only the still Pitch
        // effect is the same at both depths, so the blend is measured there.
        if (mode != 0)
            continue;
        const auto half = render (mode, 0.25f, in, 0.0f);
        const auto quarter = render (mode, 0.125f, in, 0.0f);
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float effect = 2.0f * half[i] - in[i];
            ASSERT_NEAR (quarter[i], 0.75f * in[i] + 0.25f * effect, 1.0e-5f) << mode << " at " << i;
        }
    }
    EXPECT_EQ (render (4, 1.0f, in), in);
    EXPECT_EQ (render (-1, 1.0f, in), in);
}

// Pitch, Chorus and Flanger through silences: while a delay rests its oscillator only moves
// on, and the sound after a silence comes out as computed (the twin fed the smallest
// subnormal in place of silence, which is computed all through). Also in odd blocks, with the
// rate gliding to another in the long silence.
TEST_F (EffectStage, SilenceThroughRestingDelaysComesOutAsComputed)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sound = noise (3 * block, 5, 0.5f);
    std::vector<float> silent, subnormal;
    for (const auto& [from, to] : { std::pair { 4, 6 }, std::pair { 106, 107 } })
    {
        silent.resize ((size_t) from * block, 0.0f);
        subnormal.resize ((size_t) from * block, std::numeric_limits<float>::denorm_min());
        silent.insert (silent.end(), sound.begin(), sound.begin() + (to - from) * block);
        subnormal.insert (subnormal.end(), sound.begin(), sound.begin() + (to - from) * block);
    }
    silent.resize (silent.size() + 4 * block, 0.0f);
    subnormal.resize (silent.size(), std::numeric_limits<float>::denorm_min());

    for (const int mode : { 0, 1, 2 })
        for (const auto& [laterFrom, blockSize] : { std::pair<size_t, int> { 0, block }, std::pair<size_t, int> { 50 * block, 333 } })
        {
            const auto a = render (mode, 0.8f, silent, 0.4f, laterFrom, 3.0f, blockSize);
            const auto b = render (mode, 0.8f, subnormal, 0.4f, laterFrom, 3.0f, blockSize);
            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ (a[i], b[i]) << "mode " << mode << ", blocks of " << blockSize << ", sample " << i;
        }
}

TEST_F (EffectStage, DelayTimesOfPitchChorusAndFlanger)
{
    // A still oscillator at phase 0: Pitch sits at 16 ms, the Flanger at 1 ms + 5 ms ×
    // depth, the first Chorus voice at 15 ms (a quarter of the block: half of a halved sum).
    const auto pulse = impulse (4096);
    const struct { int mode; float depth; double ms; float level; } cases[] {
        { 0, 1.0f, 16.0, 0.5f }, { 2, 1.0f, 6.0, 0.5f }, { 2, 0.5f, 3.5, 0.5f }, { 1, 1.0f, 15.0, 0.25f },
    };
    for (const auto& c : cases)
    {
        const auto out = render (c.mode, c.depth, pulse, 0.0f);
        const size_t expected = (size_t) std::lround (c.ms * rate / 1000.0);
        if (c.mode != 1)
            EXPECT_EQ (peakIndex (out, 1), expected) << c.mode;
        EXPECT_NEAR (out[expected], c.level, 0.01f) << c.mode;
    }
}

TEST (PhaserMono, MixedWithItsInputItNotchesTheSpectrum)
{
    // Half and half with its input, the all-pass chain cancels where it turns the phase
    // by an odd multiple of 180 degrees and passes elsewhere.
    const size_t n = 8192;
    const auto centre = filled (n, 909.0f), fb = filled (n, 0.0f), rate = filled (n, 0.5f), depth = filled (n, 0.0f);
    double lowest = 1.0, highest = 0.0;
    for (double f = 200.0; f < 5000.0; f *= 1.03)
    {
        PhaserMono phaser;
        phaser.prepare (44100.0f);
        const auto in = sine (f, 44100.0, n, 0.5f);
        std::vector<float> out (n);
        phaser.processBlock (in.data(), centre.data(), fb.data(), 8, rate.data(), depth.data(), nullptr, out.data(), (int) n);
        for (size_t i = 0; i < n; ++i)
            out[i] = 0.5f * (out[i] + in[i]);
        const double m = magnitudeAt (out.data() + n / 2, n / 2, f, 44100.0) / 0.5;
        lowest = std::min (lowest, m);
        highest = std::max (highest, m);
    }
    EXPECT_LT (lowest, 0.2);
    EXPECT_GT (highest, 0.95);
}
