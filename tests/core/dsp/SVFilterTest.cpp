#include "DspTestUtil.h"

#include <core/dsp/SVFilter.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using namespace brivane;
using brivane::test::Channels;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    // |H| of the analogue prototype at the bilinear-warped frequency.
    double expectedGain (int mode, double cutoff, double resonance, double frequency)
    {
        const double w = std::tan (juce::MathConstants<double>::pi * frequency / rate)
                       / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
        const std::complex<double> s (0.0, w);
        const double R = 1.0 - resonance;
        const auto d = s * s + 2.0 * R * s + 1.0;
        switch (mode)
        {
            case SVFilter::lowPass:  return std::abs (1.0 / d);
            case SVFilter::highPass: return std::abs (s * s / d);
            case SVFilter::bandPass: return std::abs (s / d);
            default:                 return std::abs ((s * s + 1.0) / d);
        }
    }

    struct Filtered
    {
        SVFilter filter;

        explicit Filtered (int mode, float cutoff, float resonance, int numChannels = 1,
                           CoreRevision revision = CoreRevision::vintage)
            : filter (revision)
        {
            auto spec = test::makeSpec (rate, numChannels, blockSize);
            filter.prepare (spec);
            filter.mode = mode;
            set (cutoff, resonance);
        }

        void set (float cutoff, float resonance)
        {
            filter.cutoff.setTarget (cutoff);
            filter.resonance.setTarget (resonance);
        }

        void run (Channels& signal, int block = blockSize)
        {
            test::renderInBlocks (signal, block, [this] (auto& buffer, auto& info) { filter.render (buffer, info); });
        }
    };

    struct ResponseCase
    {
        int mode;
        float cutoff, resonance;
        double probe;
    };
}

TEST (SVFilter, SettledResponsesMatchTheSecondOrderPrototype)
{
    const ResponseCase cases[] = {
        { SVFilter::lowPass, 1000.0f, 0.0f, 1000.0 },   // 1 / 2R = 0.5 at the cutoff
        { SVFilter::lowPass, 1000.0f, 0.9f, 1000.0 },   // R = 0.1: a peak of 5
        { SVFilter::lowPass, 2000.0f, 0.0f, 200.0 },
        { SVFilter::lowPass, 1000.0f, 0.0f, 8000.0 },
        { SVFilter::highPass, 1000.0f, 0.5f, 1000.0 },
        { SVFilter::highPass, 5000.0f, 0.0f, 500.0 },
        { SVFilter::highPass, 500.0f, 0.0f, 6000.0 },
        { SVFilter::bandPass, 3000.0f, 0.75f, 3000.0 }, // peak 1 / 2R = 2
        { SVFilter::bandPass, 3000.0f, 0.75f, 300.0 },
        { SVFilter::notch, 2000.0f, 0.0f, 200.0 },
        { SVFilter::notch, 2000.0f, 0.5f, 9000.0 },
    };

    for (const auto& c : cases)
    {
        Filtered f (c.mode, c.cutoff, c.resonance);
        Channels signal { test::sine (c.probe, rate, 24000) };
        f.run (signal);

        const auto tail = signal[0].data() + 12000;
        const double measured = test::toDb (test::magnitudeAt (tail, 12000, c.probe, rate));
        const double expected = test::toDb (expectedGain (c.mode, c.cutoff, c.resonance, c.probe));
        EXPECT_NEAR (measured, expected, 0.05) << "mode " << c.mode << " cutoff " << c.cutoff
                                                << " resonance " << c.resonance << " at " << c.probe << " Hz";
    }
}

TEST (SVFilter, NotchRemovesTheCutoffFrequency)
{
    Filtered f (SVFilter::notch, 2000.0f, 0.0f);
    Channels signal { test::sine (2000.0, rate, 24000) };
    f.run (signal);
    EXPECT_LT (test::toDb (test::magnitudeAt (signal[0].data() + 12000, 12000, 2000.0, rate)), -60.0);
}

TEST (SVFilter, UnknownModeIsSilentWhileTheStateFollowsTheInput)
{
    Filtered silent (7, 1500.0f, 0.2f);
    Filtered reference (SVFilter::lowPass, 1500.0f, 0.2f);

    Channels a { test::noise (4 * blockSize, 3) }, b = a;
    silent.run (a);
    reference.run (b);
    for (float v : a[0])
        ASSERT_EQ (v, 0.0f);

    silent.filter.mode = SVFilter::lowPass;
    Channels c { test::noise (blockSize, 4) }, d = c;
    silent.run (c);
    reference.run (d);
    EXPECT_EQ (c, d);
}

TEST (SVFilter, CutoffChangeGlidesWithoutAClick)
{
    Filtered f (SVFilter::lowPass, 500.0f, 0.0f);
    Filtered settled (SVFilter::lowPass, 5000.0f, 0.0f);

    const auto input = test::sine (1000.0, rate, 12 * 1024);
    Channels before { std::vector<float> (input.begin(), input.begin() + 6 * 1024) };
    Channels after { std::vector<float> (input.begin() + 6 * 1024, input.end()) };
    Channels reference (1, input);
    f.run (before);
    settled.run (reference);

    f.set (5000.0f, 0.0f);
    f.run (after);

    // The largest step of a settled 1 kHz output is 2 pi 1000 / 48000 of its level.
    float largestStep = std::abs (after[0][0] - before[0].back());
    for (size_t i = 1; i < 2048; ++i)
        largestStep = std::max (largestStep, std::abs (after[0][i] - after[0][i - 1]));
    EXPECT_LT (largestStep, 0.135f);

    // Once the 0.015 s glide has ended, the response is that of the new cutoff.
    for (size_t i = 3 * 1024; i < after[0].size(); ++i)
        ASSERT_NEAR (after[0][i], reference[0][i + 6 * 1024], 1e-4f) << i;
}

TEST (SVFilter, EndOfBlockGuardBelongsToTheVintageRevision)
{
    for (auto revision : { CoreRevision::vintage, CoreRevision::reverb })
    {
        const bool guarded = revision == CoreRevision::vintage;

        // A state that decays below 1e-15 is flushed to exactly zero.
        Filtered tiny (SVFilter::lowPass, 1000.0f, 0.0f, 1, revision);
        Channels dust { std::vector<float> (blockSize, 1e-20f) };
        tiny.run (dust);
        Channels silence { std::vector<float> (blockSize, 0.0f) };
        tiny.run (silence);
        EXPECT_EQ (silence[0][0] == 0.0f, guarded);

        // A blown-up state recovers at the next block.
        Filtered blown (SVFilter::lowPass, 1000.0f, 0.0f, 2, revision);
        Channels bad { std::vector<float> (blockSize, 0.0f), std::vector<float> (blockSize, 0.0f) };
        bad[0][10] = std::numeric_limits<float>::quiet_NaN();
        bad[1][10] = 1e30f;
        blown.run (bad);
        Channels next { test::sine (440.0, rate, blockSize), test::sine (440.0, rate, blockSize) };
        blown.run (next);
        EXPECT_EQ (test::allFinite (next[0].data(), blockSize), guarded);
        EXPECT_EQ (test::peak (next[1].data(), blockSize) < 2.0, guarded);
    }
}

// Two channels run in the lanes of one register: each must come out exactly as it
// does alone, in every mode, while the cutoff and resonance glide and after.
TEST (SVFilter, TwoChannelsComeOutAsEachAlone)
{
    for (int mode : { SVFilter::lowPass, SVFilter::highPass, SVFilter::bandPass, SVFilter::notch })
    {
        Channels stereo { test::noise (3000, 7), test::noise (3000, 8, 0.5f) };
        Channels left { stereo[0] }, right { stereo[1] };
        Filtered both (mode, 300.0f, 0.2f, 2), one (mode, 300.0f, 0.2f), other (mode, 300.0f, 0.2f);
        for (auto* f : { &both, &one, &other })
            f->set (5000.0f, 0.7f); // glides from the first block on
        both.run (stereo);
        one.run (left);
        other.run (right);
        EXPECT_EQ (stereo[0], left[0]) << mode;
        EXPECT_EQ (stereo[1], right[0]) << mode;
    }
}

namespace
{
    // Sound, then `after` (from a sample on, per channel) with a glide in it, sound again and
    // `after` again, rendered in the given blocks; with a channel of noise beside them, which
    // keeps every block computed, or without.
    Channels renderSoundAnd (float after, int block, int mode, CoreRevision revision, int numChannels,
                             bool besideNoise = false)
    {
        juce::ScopedNoDenormals noDenormals;
        Filtered f (mode, 300.0f, 0.2f, numChannels + (besideNoise ? 1 : 0), revision);
        Channels out ((size_t) numChannels);
        // Sound for the first samples of the first channel and of the others.
        const auto run = [&] (int soundFirst, int soundOthers, int length, unsigned seed)
        {
            Channels part;
            for (int c = 0; c < numChannels; ++c)
            {
                auto v = test::noise ((size_t) length, seed + (unsigned) c, 0.5f);
                std::fill (v.begin() + std::min (c == 0 ? soundFirst : soundOthers, length), v.end(), after);
                part.push_back (v);
            }
            if (besideNoise)
                part.push_back (test::noise ((size_t) length, seed + 100, 0.5f));
            f.run (part, block);
            for (int c = 0; c < numChannels; ++c)
                for (const auto s : part[(size_t) c])
                    out[(size_t) c].push_back (s == 0.0f ? 0.0f : s);
        };

        run (3000, 3000, 24000, 1);
        f.set (2000.0f, 0.6f);
        run (0, 0, 4000, 3);
        run (3000, 1000, 24000, 5);
        run (0, 1500, 4000, 7);
        run (500, 200, 2000, 9);
        return out;
    }
}

// Silence after a sound, once the state has decayed to nothing, comes out as computed, and so
// does the sound after it, a glide during the silence included: the filter fed zeros against
// the filter fed the smallest subnormal, which the arithmetic reads as zero with denormals off
// but which is not silence, so every block of it is computed.
TEST (SVFilter, SilenceAfterSoundComesOutAsComputed)
{
    for (const auto revision : { CoreRevision::vintage, CoreRevision::reverb })
        for (const int mode : { SVFilter::lowPass, SVFilter::highPass, SVFilter::bandPass, SVFilter::notch })
            for (const int numChannels : { 1, 2 })
                EXPECT_EQ (renderSoundAnd (0.0f, blockSize, mode, revision, numChannels),
                           renderSoundAnd (std::numeric_limits<float>::denorm_min(), blockSize, mode, revision, numChannels))
                    << "mode " << mode << ", channels " << numChannels
                    << (revision == CoreRevision::reverb ? ", reverb" : ", vintage");
}

// A value held after a sound, once the states have settled on it, comes out as computed, and
// so does the sound after it, in odd blocks: against the same channels beside a channel of
// noise (the channels are independent). A tiny value, as a resting delay's high-pass leaves,
// and an ordinary one.
TEST (SVFilter, HeldValueAfterSoundComesOutAsComputed)
{
    for (const float held : { -2.3e-36f, 0.25f })
        for (const auto revision : { CoreRevision::vintage, CoreRevision::reverb })
            for (const int mode : { SVFilter::lowPass, SVFilter::highPass, SVFilter::bandPass, SVFilter::notch })
                for (const int numChannels : { 1, 2 })
                    EXPECT_EQ (renderSoundAnd (held, 333, mode, revision, numChannels),
                               renderSoundAnd (held, 333, mode, revision, numChannels, true))
                        << held << ", mode " << mode << ", channels " << numChannels
                        << (revision == CoreRevision::reverb ? ", reverb" : ", vintage");
}
