#include "DspTestUtil.h"

#include <core/dsp/IIRFilter.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>
#include <support/ThreadStats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brivane;
using brivane::test::Channels;

namespace
{
    constexpr int blockSize = 256;

    // The resampler's settings: Chebyshev type II, -0.1 dB passband, -90 dB stopband.
    void useResamplerSettings (IIRFilter& filter, float frequency)
    {
        filter.type = IIRFilter::chebyshev2;
        filter.passbandAmplitude = -0.1f;
        filter.stopbandAmplitude = -90.0f;
        filter.transitionWidth = 1.0f;
        filter.frequency = frequency;
    }

    // Waits until the worker has finished at least count designs. It counts one once it has
    // let go of it, so the next block hands it over.
    bool waitForDesigns (const IIRFilter& filter, int count)
    {
        for (int i = 0; i < 2000 && filter.getDesignCount() < count; ++i)
            juce::Thread::sleep (1);
        return filter.getDesignCount() >= count;
    }

    struct FilterRig
    {
        IIRFilter filter;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        RenderInfo info;
        double rate;

        explicit FilterRig (double sampleRate) : rate (sampleRate) { info.numSamples = blockSize; }

        void prepare()
        {
            auto spec = test::makeSpec (rate, 2, blockSize);
            filter.prepare (spec);
        }

        void block (const float* input = nullptr)
        {
            for (int c = 0; c < 2; ++c)
                if (input != nullptr)
                    buffer.copyFrom (c, 0, input, blockSize);
                else
                    buffer.clear (c, 0, blockSize);
            filter.render (buffer, info);
        }

        void blocks (int count)
        {
            for (int i = 0; i < count; ++i)
                block();
        }

        // Level in dB of a tone after the filter, both channels, measured once settled.
        std::pair<double, double> toneDb (double frequency)
        {
            Channels signal (2, test::sine (frequency, rate, 16 * 1024));
            test::renderInBlocks (signal, blockSize, [this] (auto& b, auto& i) { filter.render (b, i); });
            auto level = [&] (const std::vector<float>& v) {
                return test::toDb (test::magnitudeAt (v.data() + 8 * 1024, 8 * 1024, frequency, rate));
            };
            return { level (signal[0]), level (signal[1]) };
        }
    };
}

TEST (IIRFilter, ResamplerDesignsNeedAtMostFourSections)
{
    // Fraction of the rate -> sections (order 8 at 5 %, order 3 at 33 %); above a third
    // the design frequency is held just below it and still yields a filter.
    const std::pair<double, int> cases[] = { { 0.05, 4 }, { 0.33, 2 }, { 0.46, 2 }, { 0.0005, 4 } };
    for (const auto& [fraction, sections] : cases)
    {
        FilterRig rig (48000.0);
        useResamplerSettings (rig.filter, (float) (fraction * 48000.0));
        rig.prepare();
        rig.block();
        EXPECT_EQ (rig.filter.getSectionsInUse(), sections) << fraction;
    }
}

TEST (IIRFilter, FirstBlockAfterFirstPrepareIsUnfilteredThenTheDesignHoldsAtOnce)
{
    FilterRig rig (44100.0); // construction settings: elliptic at 1000 Hz
    rig.prepare();

    const auto noise = test::noise (blockSize, 9);
    rig.block (noise.data());
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (rig.buffer.getSample (1, i), noise[(size_t) i]);

    EXPECT_EQ (rig.filter.getActiveBank(), 1);
    const auto [left, right] = rig.toneDb (5000.0);
    EXPECT_LT (left, -55.0);
    EXPECT_LT (right, -55.0);
}

// Banks at rest pass silence on without computing it. Fed the smallest subnormal instead
// of zeros, which the arithmetic reads as zero with denormals off but which is not
// silence, the filter computes every block: both must give the same samples, through
// each burst's ringing tail and the rests after it.
TEST (IIRFilter, SilenceAfterSoundComesOutAsComputed)
{
    const auto render = [] (float silence) {
        juce::ScopedNoDenormals noDenormals;
        FilterRig rig (48000.0);
        useResamplerSettings (rig.filter, 2000.0f);
        rig.prepare();
        auto input = test::noise (64 * blockSize, 10);
        for (size_t i = 0; i < input.size(); ++i)
            if (i % (16 * blockSize) >= 300)
                input[i] = silence;
        std::vector<float> output;
        for (size_t start = 0; start < input.size(); start += blockSize)
        {
            rig.block (input.data() + start);
            for (int i = 0; i < blockSize; ++i)
                output.push_back (rig.buffer.getSample (0, i) == 0.0f ? 0.0f : rig.buffer.getSample (0, i));
        }
        return output;
    };
    EXPECT_EQ (render (0.0f), render (std::numeric_limits<float>::denorm_min()));
}

// Prepare's design covers the settings it was made for, the filter's own defaults or not:
// a second design of them would go into the other bank from rest, blocks later.
TEST (IIRFilter, UnchangedSettingsAreNotRedesigned)
{
    for (const float preparedAt : { 1000.0f, 4000.0f })
    {
        SCOPED_TRACE (preparedAt);
        FilterRig rig (44100.0);
        rig.filter.frequency = preparedAt;
        const auto worker = test::startedThread ([&rig] { rig.prepare(); });
        ASSERT_NE (worker, 0);
        ASSERT_TRUE (test::waitUntilBlocked (worker));
        EXPECT_EQ (rig.filter.getDesignCount(), 1);

        rig.filter.frequency = preparedAt;
        juce::Thread::sleep (40);
        EXPECT_EQ (rig.filter.getDesignCount(), 1);

        rig.filter.frequency = 1200.0f;
        EXPECT_TRUE (waitForDesigns (rig.filter, 2));
        juce::Thread::sleep (40);
        EXPECT_EQ (rig.filter.getDesignCount(), 2);
    }
}

// A Fennrow instance has two of these workers: idle, they must not run at all. The worker
// sleeps without a timeout, so only the change itself can wake it for the design.
TEST (IIRFilter, WorkerSleepsUntilASettingChangesAndThenDesignsAtOnce)
{
    FilterRig rig (44100.0);
    const auto worker = test::startedThread ([&rig] { rig.prepare(); });
    ASSERT_NE (worker, 0);

    ASSERT_TRUE (test::waitUntilBlocked (worker)) << "the worker keeps running with nothing to design";
    EXPECT_EQ (test::runsOver (worker, 500), 0u);

    rig.filter.frequency = 1000.0f; // unchanged: nothing to do
    EXPECT_EQ (test::runsOver (worker, 100), 0u);

    rig.filter.frequency = 1200.0f;
    EXPECT_TRUE (waitForDesigns (rig.filter, 2));
    EXPECT_TRUE (test::waitUntilBlocked (worker));
    EXPECT_EQ (rig.filter.getDesignCount(), 2);
}

TEST (IIRFilter, HandOverWaitsForTheCrossfadeToEnd)
{
    FilterRig rig (44100.0);
    rig.prepare();
    rig.block();
    ASSERT_EQ (rig.filter.getActiveBank(), 1);

    rig.filter.frequency = 1500.0f;
    ASSERT_TRUE (waitForDesigns (rig.filter, 2));
    rig.block();
    ASSERT_EQ (rig.filter.getActiveBank(), 0); // a 0.05 s fade to bank A starts

    rig.filter.frequency = 1200.0f;
    ASSERT_TRUE (waitForDesigns (rig.filter, 3));

    // 2205 steps at 44100 Hz: the fade ends within the ninth block of 256.
    int flippedAt = 0;
    for (int b = 1; b <= 12 && flippedAt == 0; ++b)
    {
        rig.block();
        if (rig.filter.getActiveBank() == 1)
            flippedAt = b;
    }
    EXPECT_EQ (flippedAt, 9);
}

TEST (IIRFilter, AJumpDownTheSpectrumHandsOverWithoutABurst)
{
    // A 60 Hz tone at -6 dB through the resampler's low-pass at 88.2 kHz (a 44.1 kHz host,
    // oversampled) while its frequency jumps from 10 kHz to 100 Hz, the same number of
    // sections: the tone passes at its own level throughout. The bank taking the new design
    // kept the state it had built under coefficients far from these, and rang at 5.7.
    FilterRig rig (88200.0);
    useResamplerSettings (rig.filter, 10000.0f);
    rig.prepare();
    const auto tone = test::sine (60.0, 88200.0, 200 * blockSize, 0.5f);
    size_t at = 0;
    const auto play = [&] (int blocks)
    {
        double loudest = 0.0;
        for (int b = 0; b < blocks; ++b, at += blockSize)
        {
            rig.block (tone.data() + at);
            loudest = std::max (loudest, test::peak (rig.buffer.getReadPointer (0), blockSize));
        }
        return loudest;
    };

    // Both banks warm on designs near 10 kHz. Designs are counted before each change: the
    // change wakes the worker, which may design before this thread goes on.
    play (30);
    int designs = rig.filter.getDesignCount();
    rig.filter.frequency = 9000.0f;
    ASSERT_TRUE (waitForDesigns (rig.filter, designs + 1));
    play (30);
    ASSERT_EQ (rig.filter.getSectionsInUse(), 4);

    designs = rig.filter.getDesignCount();
    rig.filter.frequency = 100.0f;
    ASSERT_TRUE (waitForDesigns (rig.filter, designs + 1));
    EXPECT_LT (test::toDb (play (40)), -5.0);
    EXPECT_EQ (rig.filter.getSectionsInUse(), 4);
}

TEST (IIRFilter, LaterPrepareKeepsBankAUntilTheNextHandOver)
{
    FilterRig rig (44100.0);
    rig.filter.frequency = 4000.0f; // passes up to 2000 Hz
    rig.prepare();
    rig.block();                    // installed into bank B
    rig.filter.frequency = 1000.0f; // stops from 1500 Hz
    ASSERT_TRUE (waitForDesigns (rig.filter, 2));
    rig.blocks (12);                // installed into bank A, fade ended
    ASSERT_EQ (rig.filter.getActiveBank(), 0);

    // Prepared again for 4000 Hz: bank A's 1000 Hz design stops an 1800 Hz tone in
    // the first block, and the new design, handed over at its end, passes it.
    rig.filter.frequency = 4000.0f;
    auto spec = test::makeSpec (44100.0, 2, 4096);
    rig.filter.prepare (spec);
    // prepare designs for 4000 Hz itself, and its worker has nothing left to design that
    // could hold the hand-over back.
    ASSERT_EQ (rig.filter.getDesignCount(), 3);
    rig.info.numSamples = 4096;
    juce::AudioBuffer<float> block (2, 4096);
    const auto tone = test::sine (1800.0, 44100.0, 8192);

    for (int part = 0; part < 2; ++part)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, tone.data() + part * 4096, 4096);
        rig.filter.render (block, rig.info);
        const double level = test::toDb (test::magnitudeAt (block.getReadPointer (0) + 2048, 2048, 1800.0, 44100.0));
        if (part == 0)
            EXPECT_LT (level, -50.0);
        else
            EXPECT_NEAR (level, 0.0, 3.5);
    }
}

TEST (IIRFilter, DesignAboveAThirdOfTheRateIsClampedAndStillFilters)
{
    // 22050 Hz at a 32 kHz core rate: held at 0.33 of the rate, so the band from
    // 0.495 of the rate up is stopped.
    FilterRig rig (32000.0);
    useResamplerSettings (rig.filter, 22050.0f);
    rig.prepare();
    rig.block();
    EXPECT_GT (rig.filter.getSectionsInUse(), 0);

    const auto [passLeft, passRight] = rig.toneDb (1000.0);
    EXPECT_NEAR (passLeft, 0.0, 0.2);
    EXPECT_NEAR (passRight, 0.0, 0.2);
    const auto [stopLeft, stopRight] = rig.toneDb (15900.0);
    EXPECT_LT (stopLeft, -70.0);
    EXPECT_LT (stopRight, -70.0);
}

TEST (IIRFilter, FailedDesignKeepsThePreviousBank)
{
    struct Case { const char* what; int type; float frequency; };
    for (const auto& c : { Case { "unknown type", 7, 1000.0f },
                           Case { "not-a-number frequency", 0, std::numeric_limits<float>::quiet_NaN() },
                           Case { "zero frequency", 0, 0.0f } })
    {
        FilterRig rig (44100.0);
        rig.prepare();
        rig.block();
        ASSERT_EQ (rig.filter.getActiveBank(), 1);
        const int sections = rig.filter.getSectionsInUse();

        rig.filter.type = c.type;
        rig.filter.frequency = c.frequency;
        ASSERT_TRUE (waitForDesigns (rig.filter, 2));
        rig.blocks (12);

        EXPECT_EQ (rig.filter.getActiveBank(), 1) << c.what;
        EXPECT_EQ (rig.filter.getSectionsInUse(), sections) << c.what;
        EXPECT_LT (rig.toneDb (5000.0).first, -55.0) << c.what;
    }
}

TEST (IIRFilter, HandOversThatChangeTheSectionCountNeitherAllocateNorLock)
{
    FilterRig rig (48000.0);
    useResamplerSettings (rig.filter, 2400.0f); // 4 sections
    rig.prepare();

    const auto noise = test::noise (blockSize, 2);
    std::size_t allocations = 0, frees = 0, locks = 0;
    std::vector<int> counts;

    for (int round = 0; round < 6; ++round)
    {
        // Counted first: the change wakes the worker, which may design before this thread goes on.
        const int designs = rig.filter.getDesignCount();
        rig.filter.frequency = round % 2 == 0 ? 15840.0f : 2400.0f; // 2 and 4 sections
        for (int b = 0; b < 14; ++b)
        {
            if (b == 1)
                ASSERT_TRUE (waitForDesigns (rig.filter, designs + 1));

            test::RealtimeScope scope;
            rig.block (noise.data());
            allocations += scope.allocations();
            frees += scope.frees();
            locks += scope.locks();
        }
        counts.push_back (rig.filter.getSectionsInUse());
    }

    EXPECT_EQ (counts, (std::vector<int> { 2, 4, 2, 4, 2, 4 }));
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
    EXPECT_EQ (locks, 0u);
}

TEST (IIRFilter, DesignThreadKeepsUpWithSettingsThatMoveEveryBlock)
{
    // The settings move a little at every block while the worker designs and the audio
    // thread hands over; hand-overs stay at least one 0.05 s crossfade apart.
    FilterRig rig (44100.0);
    useResamplerSettings (rig.filter, 3000.0f);
    rig.prepare();

    const auto noise = test::noise (blockSize, 4);
    int lastFlip = 0, flips = 0, closestFlips = 1000;
    int bank = rig.filter.getActiveBank();

    for (int b = 1; flips < 5 && b <= 20000; ++b)
    {
        rig.filter.frequency = 3000.0f + (float) (b % 50);
        rig.block (noise.data());
        ASSERT_TRUE (test::allFinite (rig.buffer.getReadPointer (0), blockSize));

        if (rig.filter.getActiveBank() != bank)
        {
            bank = rig.filter.getActiveBank();
            // The first hand-over after prepare is taken at once; every later one fades.
            if (flips++ > 1)
                closestFlips = std::min (closestFlips, b - lastFlip);
            lastFlip = b;
        }
        if (b % 10 == 0)
            juce::Thread::sleep (1);
    }

    EXPECT_EQ (flips, 5);
    EXPECT_GE (closestFlips, 9);
}
