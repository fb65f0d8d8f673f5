#include "DspTestUtil.h"

#include <core/dsp/ModOsc.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace brivane;
using brivane::test::Channels;

namespace
{
    constexpr int blockSize = 256;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    struct OscRig
    {
        ModOsc osc;

        OscRig (double rate, int waveform, float rate1, float rate2, float blend, float shape = 0.0f)
        {
            auto spec = test::makeSpec (rate, 2, blockSize);
            osc.prepare (spec);
            osc.waveform = waveform;
            osc.shape = shape;
            osc.rate1.setTarget (rate1);
            osc.rate2.setTarget (rate2);
            osc.blend.setTarget (blend);
        }

        std::vector<float> run (int numSamples, int numChannels = 1)
        {
            Channels out ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));
            test::renderInBlocks (out, blockSize, [this] (auto& buffer, auto& info) { osc.render (buffer, info); });
            for (int c = 1; c < numChannels; ++c)
                EXPECT_EQ (out[(size_t) c], out[0]);
            return out[0];
        }
    };

    // The phase wraps after the value is taken, so a value may see up to one step past 2 pi.
    double triangleAt (double phase, double step)
    {
        phase = std::fmod (phase, twoPi);
        if (phase < step * 0.999)
            phase += twoPi;
        const double tri = phase <= juce::MathConstants<double>::pi ? phase / juce::MathConstants<double>::pi
                                                                    : 2.0 - phase / juce::MathConstants<double>::pi;
        return 2.0 * tri - 1.0;
    }

    // With shape 0 each glide settles long before its segment ends, so the output stays
    // flat (within rounding) until the next segment moves it, one sample after that
    // segment starts. A start is the last flat sample before a clear move.
    std::vector<int> segmentStarts (const std::vector<float>& out)
    {
        constexpr int flat = 1000, window = 30;
        constexpr float rounding = 2.5e-7f, move = 1e-6f;
        std::vector<int> starts;
        int flatRun = 0;
        for (size_t i = 1; i + window < out.size(); ++i)
        {
            flatRun = std::abs (out[i] - out[i - 1]) <= rounding ? flatRun + 1 : 0;
            if (flatRun >= flat && std::abs (out[i + window] - out[i]) > move)
            {
                size_t j = i + 1;
                while (std::abs (out[j] - out[i]) <= rounding)
                    ++j;
                starts.push_back ((int) j - 1);
                flatRun = 0;
                i = j;
            }
        }
        return starts;
    }

    // How far the glide that starts at `start` moves the output (up to the last sample: a
    // segment may start less than 1000 samples before the end).
    float stepAt (const std::vector<float>& out, int start)
    {
        const auto end = std::min ((size_t) start + 1000, out.size() - 1);
        return std::abs (out[end] - out[(size_t) start]);
    }
}

TEST (ModOsc, SineAndTriangleFollowTheBlendedOscillators)
{
    constexpr double rate = 48000.0;
    struct Case { int waveform; float blend; };
    for (const auto& c : { Case { ModOsc::sine, 0.0f }, Case { ModOsc::sine, 1.0f }, Case { ModOsc::sine, 0.25f },
                           Case { ModOsc::triangle, 0.0f }, Case { ModOsc::triangle, 1.0f }, Case { ModOsc::triangle, 0.5f } })
    {
        OscRig rig (rate, c.waveform, 3.0f, 7.0f, c.blend);
        const auto out = rig.run (48000, 2);

        for (size_t i = 0; i < out.size(); ++i)
        {
            // The phase advances before the first value is taken.
            const double p1 = twoPi * 3.0 * (double) (i + 1) / rate;
            const double p2 = twoPi * 7.0 * (double) (i + 1) / rate;
            const double expected = c.waveform == ModOsc::sine
                ? (1.0 - c.blend) * std::sin (p1) + c.blend * std::sin (p2)
                : (1.0 - c.blend) * triangleAt (p1, twoPi * 3.0 / rate) + c.blend * triangleAt (p2, twoPi * 7.0 / rate);
            ASSERT_NEAR (out[i], expected, 2e-5) << "waveform " << c.waveform << " blend " << c.blend << " sample " << i;
        }
    }
}

TEST (ModOsc, UnknownWaveformWritesNothingAndAdvancesNothing)
{
    OscRig idle (44100.0, 5, 2.0f, 3.0f, 0.0f);
    juce::AudioBuffer<float> buffer (1, blockSize);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.25f, blockSize);
    RenderInfo info;
    info.numSamples = blockSize;
    idle.osc.render (buffer, info);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.25f);

    idle.osc.waveform = ModOsc::sine;
    OscRig fresh (44100.0, ModOsc::sine, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ (idle.run (1000), fresh.run (1000));
}

// Blocks whose values nobody reads move the sine and the triangle on exactly as rendered
// blocks do, glides of the rates and the blend included.
TEST (ModOsc, BlocksWithoutValuesMoveOnAsRenderedOnes)
{
    for (const int waveform : { (int) ModOsc::sine, (int) ModOsc::triangle })
    {
        OscRig rendered (48000.0, waveform, 3.0f, 7.0f, 0.2f), moved (48000.0, waveform, 3.0f, 7.0f, 0.2f);
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        RenderInfo info;
        info.numSamples = blockSize;
        for (int block = 0; block < 40; ++block)
        {
            if (block == 5 || block == 23)
                for (auto* osc : { &rendered.osc, &moved.osc })
                {
                    osc->rate1.setTarget (block == 5 ? 5.5f : 2.0f);
                    osc->rate2.setTarget (block == 5 ? 1.5f : 9.0f);
                    osc->blend.setTarget (block == 5 ? 0.9f : 0.4f);
                }
            rendered.osc.render (a, info);
            const bool skipped = block % 3 != 2;
            moved.osc.render (b, info, ! skipped);
            if (! skipped)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << "waveform " << waveform << ", block " << block;
        }
    }
}

// Blocks without values pause a random glide: the blocks rendered after the pause are
// the ones that would have followed the blocks before it (the generator seeded alike for
// every run), so the path goes on from its last value and nothing is drawn or
// smoothed meanwhile.
TEST (ModOsc, RandomGlidePausesOverBlocksWithoutValues)
{
    constexpr int before = 30, after = 30;
    const auto renderedBlocks = [] (int paused)
    {
        OscRig rig (48000.0, ModOsc::randomGlide, 6.0f, 11.0f, 0.8f, 0.6f);
        rig.osc.random.setSeed (20261216);
        juce::AudioBuffer<float> buffer (2, blockSize);
        RenderInfo info;
        info.numSamples = blockSize;
        std::vector<float> out;
        for (int block = 0; block < before + paused + after; ++block)
        {
            const bool wanted = block < before || block >= before + paused;
            rig.osc.render (buffer, info, wanted);
            if (wanted)
                out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }
        return out;
    };

    const auto straight = renderedBlocks (0);
    EXPECT_EQ (renderedBlocks (7), straight);
    EXPECT_EQ (renderedBlocks (300), straight);
}

TEST (ModOsc, RandomGlideSegmentsLastRateTwoPeriodsWithoutJitter)
{
    constexpr double rate = 44100.0;
    constexpr int segment = 4410; // 44100 / 10 Hz

    OscRig rig (rate, ModOsc::randomGlide, 3.0f, 10.0f, 0.0f, 0.0f);
    const auto out = rig.run (4 * segment + 1100, 2);

    for (float v : out)
        ASSERT_TRUE (v >= -1.0f && v <= 1.0f);

    // A start is exact unless the glide is so small that the smoother lets it show late.
    const auto starts = segmentStarts (out);
    ASSERT_EQ (starts.size(), 4u);
    for (int k = 1; k <= 4; ++k)
    {
        const int start = starts[(size_t) k - 1];
        EXPECT_GE (start, k * segment);
        EXPECT_LE (start, k * segment + (stepAt (out, start) > 0.01f ? 0 : 10));
    }
}

TEST (ModOsc, RandomGlideJitterShortensAndLengthensSegments)
{
    // Blend 1: segments last rate / (r2 (1 + jitter)), jitter in [-0.5, 0.5).
    constexpr double rate = 44100.0;
    OscRig rig (rate, ModOsc::randomGlide, 50.0f, 10.0f, 1.0f, 0.0f);
    const auto out = rig.run (4 * 44100);
    const auto starts = segmentStarts (out);

    ASSERT_GE (starts.size(), 20u);
    bool sawShort = false, sawLong = false;
    for (size_t s = 1; s < starts.size(); ++s)
    {
        const int length = starts[s] - starts[s - 1];
        const int slack = stepAt (out, starts[s]) > 0.01f && stepAt (out, starts[s - 1]) > 0.01f ? 0 : 10;
        EXPECT_GE (length, 2940 - slack); // 44100 / 15
        EXPECT_LE (length, 8820 + slack); // 44100 / 5
        sawShort |= length < 4000;
        sawLong |= length > 4800;
    }
    EXPECT_TRUE (sawShort && sawLong);
}
