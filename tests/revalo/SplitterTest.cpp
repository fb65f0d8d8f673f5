#include <gtest/gtest.h>
#include <support/Signals.h>

#include <products/revalo/ThreeBandMultibandProcessor.h>

#include <cmath>
#include <vector>

using namespace brivane::test;

namespace
{
    // Keeps the first sample of each band and counts the band operations.
    struct BandProbe : QVT::ThreeBandMultibandProcessor
    {
        void processLowBand (const float* const* in, float* const* out, int n, int ch) override
        {
            if (n > 0 && ch > 0) firstLow = out[0][0];
            ++calls;
            ThreeBandMultibandProcessor::processLowBand (in, out, n, ch);
        }
        void processMidBand (const float* const* in, float* const* out, int n, int ch) override
        {
            if (n > 0 && ch > 0) firstMid = out[0][0];
            ++calls;
            ThreeBandMultibandProcessor::processMidBand (in, out, n, ch);
        }
        void processHighBand (const float* const* in, float* const* out, int n, int ch) override
        {
            if (n > 0 && ch > 0) firstHigh = out[0][0];
            ++calls;
            ThreeBandMultibandProcessor::processHighBand (in, out, n, ch);
        }
        void postProcessBands (const float* const*, float* const*, int, int) override { ++calls; }

        float firstLow = 0, firstMid = 0, firstHigh = 0;
        int calls = 0;
    };

    // Runs a mono signal through either path in blocks of 512, channel 0 only.
    std::vector<float> split (QVT::ThreeBandMultibandProcessor& p, std::vector<float> signal, bool dryPath)
    {
        for (size_t start = 0; start < signal.size(); start += 512)
        {
            float* channels[1] { signal.data() + start };
            const auto n = (int) std::min<size_t> (512, signal.size() - start);
            if (dryPath)
                p.processDryPath (channels, channels, n, 1, 1);
            else
                p.processWithFade (channels, channels, n, 1, 1);
        }
        return signal;
    }

    void prepareAt (QVT::ThreeBandMultibandProcessor& p, double rate)
    {
        p.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });
    }
}

TEST (Splitter, BandsSumToFlatMagnitudeAndDryPathMatchesExactly)
{
    // Two crossovers in series leave the low band without the upper crossover's phase turn:
    // the sum is flat to about 0.11 dB (deepest near 263 Hz for edges a decade apart).
    QVT::ThreeBandMultibandProcessor bands, dry;
    for (auto* p : { &bands, &dry })
    {
        p->setSplitLowFrequency (200.0f);
        p->setSplitHighFrequency (2000.0f);
        prepareAt (*p, 44100.0);
    }

    for (const double frequency : { 40.0, 200.0, 263.0, 700.0, 2000.0, 6000.0, 17000.0 })
    {
        const auto in = sine (frequency, 44100.0, 44100);
        const auto out = split (bands, in, false);
        const auto viaDryPath = split (dry, in, true);

        const auto tail = 22050;
        EXPECT_NEAR (toDb (magnitudeAt (out.data() + tail, 22050, frequency, 44100.0)), 0.0, 0.15) << frequency << " Hz";
        EXPECT_EQ (out, viaDryPath) << frequency << " Hz";
    }
}

TEST (Splitter, CrossoverAt200HzHasTheExpectedCoefficients)
{
    // g = tan(pi 200 / 44100), h = 1 / (1 + sqrt2 g + g^2); for an impulse into fresh state the
    // low output starts at g^4 h^2 and the remainder at h (1 - sqrt2 g + g^2) - g^4 h^2.
    const double g = 0.0142485, h = 0.980053;
    const double low = std::pow (g, 4.0) * h * h;
    const double remainder = h * (1.0 - std::sqrt (2.0) * g + g * g) - low;

    BandProbe probe;
    probe.setSplitLowFrequency (200.0f);
    probe.setSplitHighFrequency (200.0f);
    prepareAt (probe, 44100.0);
    split (probe, impulse (16), false);

    EXPECT_NEAR (probe.firstLow / low, 1.0, 1e-4);
    EXPECT_NEAR ((probe.firstMid + probe.firstHigh) / (h * (1.0 - std::sqrt (2.0) * g + g * g) * remainder), 1.0, 1e-4);
}

TEST (Splitter, BandOperationsRunEvenWithoutChannels)
{
    BandProbe probe;
    prepareAt (probe, 44100.0);
    std::vector<float> samples (64, 0.5f);
    float* channels[1] { samples.data() };

    probe.processBlock (channels, channels, 64, 0, 0);

    EXPECT_EQ (probe.calls, 4);
    EXPECT_EQ (samples, std::vector<float> (64, 0.5f));
}

TEST (Splitter, EdgesAreLimitedBelowHalfTheRateAndReappliedAfterPrepare)
{
    struct Case { double rate; float low, high; float appliedLow, appliedHigh; };
    for (const auto& c : { Case { 22050.0, 20.0f, 20000.0f, 20.0f, 10804.5f },
                           Case { 32000.0, 0.0f, 16000.0f, 1.0f, 15680.0f },
                           Case { 32000.0, 20.0f, 30000.0f, 20.0f, 15680.0f } })
    {
        QVT::ThreeBandMultibandProcessor p;
        p.setSplitLowFrequency (c.low);
        p.setSplitHighFrequency (c.high);
        prepareAt (p, 44100.0);
        prepareAt (p, c.rate);

        EXPECT_EQ (p.getSplitHighFrequency(), c.high);
        EXPECT_FLOAT_EQ (p.appliedCutoff (p.getSplitHighFrequency()), c.appliedHigh);
        EXPECT_FLOAT_EQ (p.appliedCutoff (p.getSplitLowFrequency()), c.appliedLow);

        const auto out = split (p, noise ((size_t) c.rate), false);
        EXPECT_TRUE (allFinite (out.data(), out.size())) << c.rate << " Hz, edge " << c.high;
        EXPECT_NEAR (rmsDb (out), rmsDb (noise ((size_t) c.rate)), 1.0) << c.rate;
    }
}

// The rest that lets silence skip the crossovers ends with the first sample of sound on any
// channel, and only a reset or a prepare brings it back: the states a sound leaves never
// return to exact zeros by themselves.
TEST (Splitter, RestsFromAResetUntilSoundOnAnyChannel)
{
    QVT::ThreeBandMultibandProcessor splitter;
    prepareAt (splitter, 48000.0);
    std::vector<float> left (256), right (256);
    float* channels[2] { left.data(), right.data() };
    // One block in place, from silence but for the sample given.
    const auto run = [&] (std::vector<float>* channel = nullptr, int index = 0, float sample = 0.0f)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        if (channel != nullptr)
            (*channel)[(size_t) index] = sample;
        splitter.processBlock (channels, channels, 256, 2, 2);
    };

    run();
    EXPECT_TRUE (splitter.isSplitAtRest());
    run (&right, 100, -1.0e-30f);
    EXPECT_FALSE (splitter.isSplitAtRest());
    for (int block = 0; block < 400; ++block)
        run();
    EXPECT_FALSE (splitter.isSplitAtRest());

    splitter.reset();
    run (&left, 0, -0.0f);
    EXPECT_TRUE (splitter.isSplitAtRest());
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float s) { return s == 0.0f; }));

    run (&left, 255, 0.5f);
    EXPECT_FALSE (splitter.isSplitAtRest());
    prepareAt (splitter, 44100.0);
    EXPECT_TRUE (splitter.isSplitAtRest());
}
