#include "DspTestUtil.h"

#include <core/dsp/Resampler.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

using namespace brivane;
using brivane::test::Channels;

namespace
{
    // A ramp makes every held value name the moment it was taken: w[k] = k / 1024.
    std::vector<float> ramp (int numSamples)
    {
        std::vector<float> v ((size_t) numSamples);
        for (int k = 0; k < numSamples; ++k)
            v[(size_t) k] = (float) k / 1024.0f;
        return v;
    }

    std::vector<float> hold (SampleHold& sampleHold, std::vector<float> signal, double step, std::vector<int> blockSizes)
    {
        size_t start = 0;
        for (size_t b = 0; start < signal.size(); ++b)
        {
            const auto n = std::min ((size_t) blockSizes[b % blockSizes.size()], signal.size() - start);
            // The hold works on interleaved pairs; the second channel of each stays silent.
            std::vector<float> pairs (2 * n, 0.0f);
            for (size_t i = 0; i < n; ++i)
                pairs[2 * i] = signal[start + i];
            sampleHold.process (pairs.data(), (int) n, 1, step);
            for (size_t i = 0; i < n; ++i)
                signal[start + i] = pairs[2 * i];
            start += n;
        }
        return signal;
    }

    // Lengths of the runs of equal values.
    std::vector<int> runLengths (const std::vector<float>& v)
    {
        std::vector<int> runs { 1 };
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i] == v[i - 1])
                ++runs.back();
            else
                runs.push_back (1);
        runs.pop_back(); // the last run is cut by the end of the signal
        return runs;
    }
}

TEST (SampleHold, TargetRateDividingTheRateHoldsExactlyKSamples)
{
    // step = 8 k oversampled samples, k processing samples at the target rate / k.
    for (int k : { 1, 2, 3, 5, 11 })
    {
        SampleHold sampleHold;
        sampleHold.prepare (1);
        const auto input = ramp (4000);
        const auto out = hold (sampleHold, input, 8.0 * k, { 4000 });

        for (int length : runLengths (out))
            ASSERT_EQ (length, 8 * k) << k;
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], input[i - i % (size_t) (8 * k)]) << k;
    }
}

TEST (SampleHold, FractionalStepAlternatesLengthsAndInterpolatesTheTakes)
{
    // 88200 Hz processing, 30000 Hz target: step 23.52 oversampled samples.
    const double step = 8.0 * 88200.0 / 30000.0;
    SampleHold sampleHold;
    sampleHold.prepare (1);
    const auto out = hold (sampleHold, ramp (6000), step, { 6000 });

    const auto runs = runLengths (out);
    for (int length : runs)
        ASSERT_TRUE (length == 23 || length == 24) << length;
    const double average = std::accumulate (runs.begin(), runs.end(), 0.0) / (double) runs.size();
    EXPECT_NEAR (average, step, 0.05);

    // Each held value is the ramp at the exact moment m * step.
    size_t position = 0;
    for (size_t m = 0; m < runs.size(); ++m)
    {
        ASSERT_NEAR (out[position] * 1024.0, (double) m * step, 1e-3) << m;
        position += (size_t) runs[m];
    }
}

TEST (SampleHold, HoldRunsOnAcrossBlockBoundariesAndRestartsAfterReset)
{
    const auto input = test::noise (5000, 8);
    for (double step : { 24.0, 8.0 * 88200.0 / 30000.0 })
    {
        SampleHold whole, split;
        whole.prepare (1);
        split.prepare (1);
        const auto a = hold (whole, input, step, { 5000 });
        const auto b = hold (split, input, step, { 37, 512, 5, 100 });
        EXPECT_EQ (runLengths (a), runLengths (b)) << step;
        if (step == 24.0)
            EXPECT_EQ (a, b);
    }

    SampleHold sampleHold;
    sampleHold.prepare (1);
    hold (sampleHold, input, 24.0, { 30 });
    sampleHold.reset();
    const auto afterReset = hold (sampleHold, input, 24.0, { 30 });
    EXPECT_EQ (afterReset[0], input[0]);
    EXPECT_EQ (afterReset[23], input[0]);
    EXPECT_EQ (afterReset[24], input[24]);
}

// Over silence a hold of zeros only moves its phase, without reading the pairs. Fed the
// smallest subnormal instead, which reads as zero with denormals off but is not silence,
// it holds every value as ever: the sound after the silence must come out the same.
TEST (SampleHold, AtRestMovesItsPhaseAsHoldingZerosWould)
{
    juce::ScopedNoDenormals noDenormals;
    const auto noise = test::noise (3000, 9);
    for (const double step : { 8.0 * 48000.0 / 44100.0, 8.0 * 88200.0 / 30000.0, 24.0, 1.37, 8.0 * 48000.0 / 44.1 })
    {
        const auto run = [&] (float quiet)
        {
            std::vector<float> signal (noise);
            signal.insert (signal.end(), 40000, quiet);
            signal.insert (signal.end(), noise.begin(), noise.end());
            SampleHold sampleHold;
            sampleHold.prepare (1);
            return hold (sampleHold, signal, step, { 37, 512, 4096, 5, 1000 });
        };
        EXPECT_EQ (run (0.0f), run (std::numeric_limits<float>::denorm_min())) << step;
    }
}

namespace
{
    struct ResamplerRig
    {
        static constexpr int blockSize = 512;
        static constexpr double rate = 88200.0;
        Resampler resampler;

        ResamplerRig (double targetRate, bool pre, bool post)
        {
            resampler.targetRate = targetRate;
            resampler.filterFrequency = (float) targetRate * 0.5f;
            resampler.preFilterOn = pre;
            resampler.postFilterOn = post;
            auto spec = test::makeSpec (rate, 2, blockSize);
            resampler.prepare (spec);

            // Each filter designs in prepare; the first block installs the design.
            Channels settle (2, std::vector<float> (16 * blockSize, 0.0f));
            run (settle);
        }

        void run (Channels& signal)
        {
            test::renderInBlocks (signal, blockSize, [this] (auto& b, auto& i) { resampler.render (b, i); });
        }
    };
}

TEST (Resampler, EightKilohertzTargetWithBothFiltersStopsSevenKilohertz)
{
    ResamplerRig rig (8000.0, true, true);
    Channels signal (2, test::sine (7000.0, ResamplerRig::rate, 65536));
    rig.run (signal);

    for (const auto& channel : signal)
    {
        const float* tail = channel.data() + 32768;
        EXPECT_LT (test::toDb (test::magnitudeAt (tail, 32768, 7000.0, ResamplerRig::rate)), -80.0);
        EXPECT_LT (test::toDb (test::magnitudeAt (tail, 32768, 1000.0, ResamplerRig::rate)), -80.0); // its alias
    }
}

TEST (Resampler, UnfilteredHoldMirrorsToneAroundTheTargetRate)
{
    // Without filters a 7 kHz tone held at 8 kHz folds to 1 kHz; in the passband of
    // both filters a 1 kHz tone passes at its level.
    ResamplerRig bare (8000.0, false, false);
    Channels folded (2, test::sine (7000.0, ResamplerRig::rate, 65536));
    bare.run (folded);
    EXPECT_GT (test::toDb (test::magnitudeAt (folded[0].data() + 32768, 32768, 1000.0, ResamplerRig::rate)), -12.0);

    ResamplerRig filtered (8000.0, true, true);
    Channels pass (2, test::sine (1000.0, ResamplerRig::rate, 65536));
    filtered.run (pass);
    EXPECT_NEAR (test::toDb (test::magnitudeAt (pass[1].data() + 32768, 32768, 1000.0, ResamplerRig::rate)), 0.0, 1.0);
}

TEST (Resampler, ReportsWholeSampleLatencyAndRendersWithoutAllocating)
{
    ResamplerRig rig (11025.0, true, true);
    const float latency = rig.resampler.getLatencyInSamples();
    EXPECT_GT (latency, 0.0f);
    EXPECT_EQ (latency, std::floor (latency));

    juce::AudioBuffer<float> buffer (2, ResamplerRig::blockSize);
    const auto noise = test::noise (ResamplerRig::blockSize, 3);
    RenderInfo info;
    info.numSamples = ResamplerRig::blockSize;
    std::size_t allocations = 0, locks = 0;
    for (int b = 0; b < 50; ++b)
    {
        rig.resampler.targetRate = 11025.0 + 100.0 * b;
        rig.resampler.filterFrequency = (float) rig.resampler.targetRate * 0.5f;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise.data(), ResamplerRig::blockSize);
        test::RealtimeScope scope;
        rig.resampler.render (buffer, info);
        allocations += scope.allocations();
        locks += scope.locks();
        if (b % 5 == 0)
            juce::Thread::sleep (3);
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}

// Silence through a resampler at rest is passed on without touching the high rate; what comes
// out must still be what its parts compute, through the silence and the sounds after it. With
// short blocks and a low target rate a hold's value outlasts blocks: the oversampler may come
// to rest while the hold still holds the last of a decaying tail.
TEST (Resampler, SilenceAtRestComesOutAsItsPartsCompute)
{
    struct Case { double targetRate; int blockSize; };
    for (const auto [targetRate, blockSize] : { Case { 8000.0, 512 }, Case { 1000.0, 16 } })
    {
        SCOPED_TRACE (testing::Message() << targetRate << " Hz in blocks of " << blockSize);
        Resampler resampler;
        resampler.targetRate = targetRate;
        resampler.preFilterOn = false;
        resampler.postFilterOn = false;
        auto spec = test::makeSpec (ResamplerRig::rate, 2, blockSize);
        resampler.prepare (spec);
        StereoOversampler oversampler (3);
        oversampler.initProcessing (blockSize);
        SampleHold sampleHold;
        sampleHold.prepare (2);
        const double step = 8.0 * ResamplerRig::rate / targetRate;

        const auto noise = test::noise (blockSize, 11);
        juce::AudioBuffer<float> buffer (2, blockSize), expected (2, blockSize);
        RenderInfo info;
        info.numSamples = blockSize;
        const int blocks = 80 * 512 / blockSize;
        for (int b = 0; b < blocks; ++b)
        {
            const bool sound = b < 3 || (b >= blocks / 2 && b < blocks / 2 + 2);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, sound ? noise[(size_t) i] * (c == 0 ? 1.0f : -0.5f) : 0.0f);
            expected.makeCopyOf (buffer);

            resampler.render (buffer, info);
            float* pairs = oversampler.processSamplesUp (expected.getReadPointer (0), expected.getReadPointer (1), blockSize);
            sampleHold.process (pairs, 8 * blockSize, 2, step);
            oversampler.processSamplesDown (expected.getWritePointer (0), expected.getWritePointer (1), blockSize);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << "block " << b << ", channel " << c << ", sample " << i;
        }
    }
}
