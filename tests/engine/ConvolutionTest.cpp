#include "EngineFixture.h"

#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <xmmintrin.h>
#include <atomic>
#include <random>
#include <thread>

using engine_test::Engine;
using engine_test::Signal;

namespace
{
    constexpr int kRate = 48000;

    std::vector<float> decayingNoise (size_t length, unsigned seed)
    {
        auto ir = brivane::test::noise (length, seed, 0.5f);
        for (size_t i = 0; i < length; ++i)
            ir[i] *= static_cast<float> (std::exp (-3.0 * static_cast<double> (i) / static_cast<double> (length)));
        return ir;
    }

    // y[n] = sum over k of h[k] x[n - delay - k], in double precision.
    std::vector<double> direct (const std::vector<float>& x, const std::vector<float>& h, size_t delay)
    {
        std::vector<double> y (x.size(), 0.0);
        for (size_t k = 0; k < h.size(); ++k)
        {
            const double hk = h[k];
            for (size_t n = delay + k; n < x.size(); ++n)
                y[n] += hk * x[n - delay - k];
        }
        return y;
    }

    // Largest difference relative to the reference's peak.
    double relativeError (const std::vector<float>& got, const std::vector<double>& expected)
    {
        double worst = 0.0, peak = 1e-12;
        for (size_t i = 0; i < got.size(); ++i)
        {
            worst = std::max (worst, std::abs (got[i] - expected[i]));
            peak = std::max (peak, std::abs (expected[i]));
        }
        return worst / peak;
    }

    // Noise in bursts between silences of 1 to 30000 samples, so that whole input spectra,
    // and whole runs of them at every level, are zeros while others are not.
    std::vector<float> burstsOfNoise (size_t length, unsigned seed)
    {
        auto x = brivane::test::noise (length, seed);
        std::mt19937 random (seed);
        std::uniform_real_distribution<double> logLength (0.0, std::log (30000.0));
        bool silent = (seed % 2) == 0;
        for (size_t i = 0; i < length; silent = ! silent)
        {
            const auto run = static_cast<size_t> (std::exp (logLength (random)));
            for (size_t end = std::min (length, i + run); i < end; ++i)
                if (silent)
                    x[i] = 0.0f;
        }
        return x;
    }

    // Loads ir into an engine of the given block size with normalisation off and
    // checks that noise comes out convolved and delayed by exactly the block size.
    void expectDirectConvolution (int blockSize, const Signal& ir, const std::vector<int>& calls, int processedLimit = 0,
                                  bool bursts = false)
    {
        SCOPED_TRACE (testing::Message() << "block " << blockSize << ", response " << ir[0].size() << " x " << ir.size()
                                         << ", first call " << calls[0] << ", limit " << processedLimit << (bursts ? ", bursts" : ""));
        Engine e (kRate, 2, blockSize);
        e.engine->SetParameter (104, 0.0f);
        ASSERT_EQ (e.load (ir, kRate), 0);
        e.convolver().SetProcessedLengthLimit (processedLimit);
        e.prepare();
        ASSERT_EQ (e.engine->GetParameter (108), static_cast<float> (blockSize));

        const size_t used = processedLimit > 0 ? std::min (ir[0].size(), static_cast<size_t> (processedLimit)) : ir[0].size();
        const size_t length = (bursts ? 2 * used + 40000 : used) + static_cast<size_t> (blockSize) + 3000;
        const Signal input = bursts ? Signal { burstsOfNoise (length, 11), burstsOfNoise (length, 12) }
                                    : Signal { brivane::test::noise (length, 11), brivane::test::noise (length, 12) };
        const auto output = e.run (input, calls);
        for (size_t c = 0; c < 2; ++c)
        {
            std::vector<float> h (ir[ir.size() == 1 ? 0 : c].begin(), ir[ir.size() == 1 ? 0 : c].begin() + static_cast<std::ptrdiff_t> (used));
            EXPECT_LT (relativeError (output[c], direct (input[c], h, static_cast<size_t> (blockSize))), 2e-5) << "channel " << c;
        }
    }
}

// The heart of the engine: every block size, response lengths drawn at random
// (from one partition to many periods of the top level), calls smaller than, equal
// to and larger than the block.
TEST (Convolution, EqualsDirectConvolutionDelayedByOneBlock)
{
    std::mt19937 random (20261214);
    for (int b = 32; b <= 16384; b *= 2)
    {
        std::uniform_int_distribution<int> lengths (1, std::min (24 * b, 40000));
        const int length = lengths (random);
        const std::vector<int> calls { std::max (1, b / 3), b, std::min (16384, 2 * b + 7), 1 + static_cast<int> (random() % 97) };
        expectDirectConvolution (b, { decayingNoise (static_cast<size_t> (length), 1 + static_cast<unsigned> (b)) }, calls);
    }
}

// A single partition; one, two and three partitions at the top level (block 256:
// the top level starts at 3584 samples); a stereo response.
TEST (Convolution, EqualsDirectConvolutionForShortAndStereoResponses)
{
    expectDirectConvolution (64, { { 0.75f } }, { 64 });
    expectDirectConvolution (64, { decayingNoise (64, 2) }, { 17, 64, 200 });
    for (int length : { 4000, 6000, 9000 })
        expectDirectConvolution (256, { decayingNoise (static_cast<size_t> (length), 3) }, { 100, 256, 700 });
    expectDirectConvolution (128, { decayingNoise (7000, 4), decayingNoise (7000, 5) }, { 128, 1000, 5 });
}

// Responses with dozens of top-level partitions: the far ones are multiplied several
// top periods at a time, and the input runs over many such batches.
TEST (Convolution, EqualsDirectConvolutionOverManyTopPeriods)
{
    const struct { int block; Signal ir; std::vector<int> calls; } cases[] = {
        { 32, { decayingNoise (12000, 8) }, { 32, 77, 500 } },
        { 64, { decayingNoise (15000, 9), decayingNoise (15000, 10) }, { 64, 1000, 5 } },
        { 128, { decayingNoise (24000, 11) }, { 300 } },
    };
    for (const auto& c : cases)
        expectDirectConvolution (c.block, c.ir, c.calls);
}

// A processed response much shorter than the loaded one uses fewer levels than
// the layout made for the loaded one.
TEST (Convolution, EqualsDirectConvolutionWithFewerLevelsThanAllocated)
{
    const Signal ir { decayingNoise (2000, 6) };
    for (int limit : { 100, 300, 700 })
        expectDirectConvolution (64, ir, { 64, 33, 150 }, limit);
}

// Silent stretches leave products out: what the bursts and the silences between them
// come out as must not change.
TEST (Convolution, EqualsDirectConvolutionForBurstsBetweenSilences)
{
    const struct { int block; Signal ir; std::vector<int> calls; int limit; } cases[] = {
        { 32, { decayingNoise (12000, 8) }, { 32, 77, 500 }, 0 },
        { 64, { decayingNoise (15000, 9), decayingNoise (15000, 10) }, { 64, 1000, 5 }, 0 },
        { 256, { decayingNoise (9000, 3) }, { 100, 256, 700 }, 0 },
        { 64, { decayingNoise (2000, 6) }, { 64, 33, 150 }, 300 },
        { 1024, { decayingNoise (16000, 12) }, { 512, 1024 }, 0 },
    };
    for (const auto& c : cases)
        expectDirectConvolution (c.block, c.ir, c.calls, c.limit, true);
}

// Silence long enough for every ring to hold only zeros is not copied, scanned or mixed:
// each case comes out bit for bit as its twin fed the smallest subnormal in place of
// silence (flushed to zero, so computed all through), through sound, silence and sound
// again, a new response taking over and a Reset within the silences.
TEST (Convolution, SilenceAtRestComesOutAsComputed)
{
    struct FlushDenormals
    {
        const unsigned saved = _mm_getcsr();
        FlushDenormals() { _mm_setcsr (saved | 0x8040); }
        ~FlushDenormals() { _mm_setcsr (saved); }
    } flush;

    const struct
    {
        const char* name;
        int block;
        std::vector<int> calls;
        float preDelayMs, mix, processingRate;
        bool mono, dryOnly;
        int irChannels;
    } cases[] = {
        { "plain", 256, { 256 }, 0.0f, 0.5f, 48000.0f, false, false, 2 },
        { "odd calls, pre-delay", 128, { 77, 300, 5 }, 120.0f, 0.7f, 48000.0f, false, false, 1 },
        { "mono", 64, { 64, 33 }, 0.0f, 0.5f, 48000.0f, true, false, 1 },
        { "mono, stereo response", 512, { 100, 1000 }, 10.0f, 1.0f, 48000.0f, true, false, 2 },
        { "resampled", 256, { 100, 256 }, 20.0f, 0.5f, 32000.0f, false, false, 2 },
        { "dry only", 512, { 512, 1001 }, 0.0f, 0.3f, 48000.0f, false, true, 2 },
        { "fully wet", 1024, { 700 }, 250.0f, 1.0f, 48000.0f, false, false, 2 },
    };
    const auto response = [] (int channels, unsigned seed)
    {
        Signal ir;
        for (int c = 0; c < channels; ++c)
            ir.push_back (decayingNoise (3000, seed + static_cast<unsigned> (c)));
        return ir;
    };

    // Bits, as comparisons flush subnormals too.
    const auto bits = [] (float x)
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto render = [&] (float silence)
        {
            Engine e (kRate, 2, c.block);
            e.engine->SetParameter (104, 0.0f);
            e.engine->SetParameter (102, c.mix);
            e.engine->SetParameter (103, c.preDelayMs);
            e.engine->SetParameter (107, c.dryOnly ? 1.0f : 0.0f);
            e.engine->SetParameter (110, c.mono ? 1.0f : 0.0f);
            EXPECT_EQ (e.engine->SetParameter (109, c.processingRate), 0);
            EXPECT_EQ (e.load (response (c.irChannels, 21), kRate), 0);
            e.prepare();

            Signal out (2);
            unsigned seed = 30;
            const auto play = [&] (size_t sound, size_t quiet)
            {
                Signal input { brivane::test::noise (sound + quiet, seed), brivane::test::noise (sound + quiet, seed + 1) };
                seed += 2;
                for (auto& channel : input)
                    std::fill (channel.begin() + static_cast<std::ptrdiff_t> (sound), channel.end(), silence);
                const auto part = e.run (input, c.calls);
                // The dry signal is copied, not computed: the twin's subnormals count as zeros.
                for (size_t ch = 0; ch < 2; ++ch)
                    for (const float s : part[ch])
                        out[ch].push_back (bits (s) == 1 ? 0.0f : s);
            };
            play (5000, 90001);
            // A new response taken over at rest, then sound through it.
            EXPECT_EQ (e.load (response (c.irChannels, 40), kRate), 0);
            EXPECT_EQ (e.engine->ApplyParameterChanges (nullptr, nullptr), 0);
            play (0, 3 * c.block + 1);
            play (4099, 80000);
            e.engine->Reset();
            play (2000, 70000);
            play (c.block + 3, 5);
            return out;
        };
        const auto silent = render (0.0f), twin = render (std::numeric_limits<float>::denorm_min());
        for (size_t ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ (silent[ch].size(), twin[ch].size());
            for (size_t i = 0; i < silent[ch].size(); ++i)
                ASSERT_EQ (bits (silent[ch][i]), bits (twin[ch][i])) << "channel " << ch << ", sample " << i;
        }
    }
}

TEST (Convolution, ImpulseReproducesTheProcessedResponse)
{
    Engine e (kRate, 1, 512);
    e.engine->SetParameter (104, 0.0f);
    const auto ir = decayingNoise (10000, 7);
    ASSERT_EQ (e.load ({ ir }, kRate), 0);
    e.prepare();

    std::vector<float> processed (ir.size());
    float* dst[] = { processed.data() };
    int length = 0, channels = 0;
    ASSERT_EQ (e.engine->GetProcessImpulseResponse (dst, &length, &channels), 0);
    ASSERT_EQ (length, 10000);
    EXPECT_EQ (channels, 1);
    for (size_t i = 0; i < ir.size(); ++i)
        ASSERT_NEAR (processed[i], ir[i], 1e-6f) << i;

    const auto out = e.run ({ brivane::test::impulse (12000) }, { 512 });
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ (out[0][i], 0.0f);
    for (size_t i = 0; i < ir.size(); ++i)
        ASSERT_NEAR (out[0][i + 512], processed[i], 1e-6f) << i;
}

// Reset restarts the reverberation from silence, the input spectra of every partition
// cleared: afterwards the output is the convolution of the later input alone. Stretched
// by 1.5, the response reaches into the last partition of the layout.
TEST (Convolution, ResetRestartsFromSilence)
{
    Engine e (kRate, 1, 64);
    e.engine->SetParameter (104, 0.0f);
    ASSERT_EQ (e.load ({ decayingNoise (6000, 12) }, kRate), 0);
    for (auto part : { ehalcyraIf::kEarlyPart, ehalcyraIf::kLatePart })
        ASSERT_EQ (e.engine->SetStretchnPitch (1.5f, 1.0f, part), 0);
    e.prepare();
    std::vector<float> processed (12000);
    float* dst[] = { processed.data() };
    int length = 0, channels = 0;
    ASSERT_EQ (e.engine->GetProcessImpulseResponse (dst, &length, &channels), 0);
    ASSERT_GT (length, 8700);
    processed.resize (static_cast<size_t> (length));

    e.run ({ brivane::test::noise (20000, 13) }, { 64 });
    ASSERT_EQ (e.engine->Reset(), 0);
    const Signal input { brivane::test::noise (static_cast<size_t> (length) + 3000, 14) };
    const auto output = e.run (input, { 64, 100 });
    EXPECT_LT (relativeError (output[0], direct (input[0], processed, 64)), 2e-5);
}

TEST (Convolution, PreDelayShiftsTheWetSignal)
{
    for (float ms : { 0.0f, 12.5f, 300.0f })
    {
        Engine e (kRate, 2, 256);
        e.engine->SetParameter (104, 0.0f);
        ASSERT_EQ (e.load ({ { 1.0f, 0.5f } }, kRate), 0);
        e.prepare();
        e.engine->SetParameter (103, ms);
        const auto out = e.run ({ brivane::test::impulse (20000, 100), brivane::test::impulse (20000, 100) }, { 333 });
        const size_t expected = 100 + 256 + static_cast<size_t> (ms * 0.001f * kRate + 0.5f);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[c].size(); ++i)
                ASSERT_NEAR (out[c][i], i == expected ? 1.0f : i == expected + 1 ? 0.5f : 0.0f, 1e-6f)
                    << ms << " ms, channel " << c << ", sample " << i;
    }
}

TEST (Convolution, DryOnlyIsTheInputDelayedByOneBlockAndOne)
{
    Engine e (kRate, 2, 1024);
    ASSERT_EQ (e.load ({ decayingNoise (3000, 1) }, kRate), 0);
    e.prepare();
    e.engine->SetParameter (107, 1.0f);
    const Signal input { brivane::test::noise (10000, 1), brivane::test::noise (10000, 2) };
    const auto out = e.run (input, { 100, 1024, 3000 });
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 10000; ++i)
            ASSERT_EQ (out[c][i], i >= 1025 ? input[c][i - 1025] : 0.0f) << "channel " << c << " sample " << i;
}

// With mono input and a one-channel response, every channel carries the same wet
// signal and every channel keeps the (mono) dry signal.
TEST (Convolution, MonoInputFeedsEveryChannel)
{
    Engine e (kRate, 2, 128);
    e.engine->SetParameter (104, 0.0f);
    const auto ir = decayingNoise (1000, 2);
    ASSERT_EQ (e.load ({ ir }, kRate), 0);
    e.prepare();
    e.engine->SetParameter (110, 1.0f);
    e.engine->SetParameter (102, 0.5f);
    const Signal input { brivane::test::noise (5000, 3), brivane::test::noise (5000, 4) };
    const auto out = e.run (input, { 128, 77 });

    std::vector<float> mono (5000);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = (input[0][i] + input[1][i]) * 0.5f;
    const auto wet = direct (mono, ir, 128);
    std::vector<double> expected (5000);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = 0.5 * wet[i] + 0.5 * (i >= 129 ? mono[i - 129] : 0.0f);
    EXPECT_EQ (out[0], out[1]);
    EXPECT_LT (relativeError (out[1], expected), 2e-5);
}

// Normalisation: a higher target is approached by 0.9 / 0.1 steps, one per call, until
// within 0.01; a lower one is taken at once.
TEST (Convolution, NormalisationRampSteps)
{
    Engine e (kRate, 1, 64);
    ASSERT_EQ (e.load ({ { 0.25f } }, kRate), 0); // energy 1/16: target min(sqrt(8), 2) = 2
    e.prepare();
    const Signal ones { std::vector<float> (64, 1.0f) };
    e.run (ones, { 64 }); // gain 1.1, the output still silent by the latency
    double gain = 1.1;
    for (int call = 0; call < 60; ++call)
    {
        gain = gain < 2.0 - 0.01 ? 0.9 * gain + 0.1 * 2.0 : 2.0;
        const auto out = e.run (ones, { 64 });
        ASSERT_NEAR (out[0][10], 0.25 * gain, 1e-5) << "call " << call;
    }
    EXPECT_NEAR (e.run (ones, { 64 })[0][0], 0.5f, 1e-6f);

    ASSERT_EQ (e.load ({ { 1.0f } }, kRate), 0); // target sqrt(0.5), below the gain in use
    e.prepare();
    e.run (ones, { 64 });
    EXPECT_NEAR (e.run (ones, { 64 })[0][5], std::sqrt (0.5f), 1e-6f);

    e.engine->SetParameter (104, 0.0f); // off: gain 1
    EXPECT_NEAR (e.run (ones, { 64 })[0][5], 1.0f, 1e-6f);
}

// A preparation is taken over by the next call, with or without audio; a new block
// size then sets the latency.
TEST (Convolution, NextCallTakesThePreparationOver)
{
    Engine e (kRate, 1, 64);
    e.engine->SetParameter (104, 0.0f);
    ASSERT_EQ (e.load ({ { 1.0f } }, kRate), 0);
    e.prepare();
    auto out = e.run ({ brivane::test::impulse (1000) }, { 100 });
    EXPECT_EQ (out[0][64], 1.0f);

    ASSERT_EQ (e.engine->SetParameter (108, 256.0f), 0);
    ASSERT_EQ (e.engine->ApplyParameterChanges (nullptr, nullptr), 0);
    out = e.run ({ brivane::test::impulse (1000) }, { 100 });
    EXPECT_EQ (out[0][256], 1.0f);
    EXPECT_EQ (e.engine->GetParameter (108), 256.0f);
    EXPECT_NEAR (e.engine->GetParameter (1), 256.0f / kRate, 1e-9f);
}

// At a processing rate far below the host rate the dry path and the output
// converter's holding place are sized from the ratio; the wet signal stays a
// band-limited copy at the right level.
TEST (Convolution, ResampledProcessingAtLargeRatios)
{
    Engine e (kRate, 2, 16384);
    e.engine->SetParameter (104, 0.0f);
    ASSERT_EQ (e.engine->SetParameter (109, kRate / 1001.0f), 5000003);
    // A smooth 50 ms pulse survives the conversion of the response to the processing rate.
    std::vector<float> pulse (2400);
    for (size_t i = 0; i < pulse.size(); ++i)
        pulse[i] = static_cast<float> (0.01 * std::pow (std::sin (M_PI * static_cast<double> (i) / 2400.0), 2.0));
    ASSERT_EQ (e.load ({ pulse }, kRate), 0);
    ASSERT_EQ (e.engine->SetParameter (109, kRate / 12.0f), 0);
    e.prepare();
    EXPECT_EQ (e.engine->GetParameter (109), kRate / 12.0f);

    // The wet level follows from the processed response's gain at the tone's frequency.
    const int processed = static_cast<int> (e.engine->GetParameter (5));
    ASSERT_GT (processed, 150);
    std::vector<float> h0 (static_cast<size_t> (processed)), h1 (h0.size());
    float* hp[] = { h0.data(), h1.data() };
    ASSERT_EQ (e.engine->GetProcessImpulseResponse (hp, nullptr, nullptr), 0);
    double re = 0.0, im = 0.0;
    for (int k = 0; k < processed; ++k)
    {
        re += h0[static_cast<size_t> (k)] * std::cos (2.0 * M_PI * 200.0 * k / (kRate / 12.0));
        im += h0[static_cast<size_t> (k)] * std::sin (2.0 * M_PI * 200.0 * k / (kRate / 12.0));
    }
    const double toneGain = std::sqrt (re * re + im * im);

    const size_t length = 16384 * 30;
    const Signal tone { brivane::test::sine (200.0, kRate, length, 0.5f), brivane::test::sine (200.0, kRate, length, 0.5f) };
    const auto out = e.run (tone, { 16384, 1000, 7 });
    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (brivane::test::allFinite (out[c].data(), length));
        const size_t tail = 16384 * 8;
        EXPECT_NEAR (brivane::test::rmsDb (out[c].data() + length - tail, tail), brivane::test::toDb (toneGain * 0.99 * 0.99 * 0.5 / std::sqrt (2.0)), 0.2);
    }

    // Dry only: h x (B + the resampled output's lead) + 1 samples behind, as the wet.
    e.engine->SetParameter (107, 1.0f);
    const Signal input { brivane::test::noise (60000, 1), brivane::test::noise (60000, 2) };
    const auto dry = e.run (input, { 16384 });
    const size_t delay = 12 * (16384 + CConvolver::kOutputLeadResampled) + 1;
    for (size_t i = 0; i + delay < 60000; i += 7)
        ASSERT_EQ (dry[0][i + delay], input[0][i]) << i;
}

namespace
{
    // The sine of the given frequency that best fits y over [from, to) (least squares).
    std::pair<double, double> fitSine (const std::vector<float>& y, size_t from, size_t to, double w)
    {
        double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            const double s = std::sin (w * (double) i), c = std::cos (w * (double) i);
            ss += s * s; sc += s * c; cc += c * c; ys += y[i] * s; yc += y[i] * c;
        }
        const double det = ss * cc - sc * sc;
        return { (ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det };
    }
}

TEST (Convolution, ProcessingRatesThatDoNotDivideTheHostRateReadNoStaleSamples)
{
    // A unit impulse as the response: once settled, the wet output is a steady tone. A sample
    // read from the output ring before the blocks wrote it is stale: a click whose error
    // against the tone the output settles on, summed over a few samples, dwarfs what the two
    // rate conversions add anywhere (an RMS would not see it).
    struct Case { int hostRate; float processingRate; int blockSize; std::vector<int> calls; };
    const Case cases[] { { 44100, 32000.0f, 512, { 512 } },     { 44100, 32000.0f, 256, { 441, 100, 1000 } },
                         { 48000, 44100.0f, 1024, { 128 } },   { 48000, 47999.0f, 64, { 7 } },
                         { 44100, 22050.0f, 512, { 512, 37 } }, { 96000, 32000.0f, 128, { 64, 300 } },
                         { 44100, 11025.0f, 2048, { 4096 } },  { 44100, 32000.0f, 16384, { 1, 16384, 333 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hostRate << " Hz host, " << c.processingRate << " Hz processing, block " << c.blockSize);
        Engine e (c.hostRate, 1, c.blockSize);
        e.engine->SetParameter (104, 0.0f);
        ASSERT_EQ (e.load ({ brivane::test::impulse (64) }, c.hostRate), 0);
        ASSERT_EQ (e.engine->SetParameter (109, c.processingRate), 0);
        e.prepare();

        const size_t length = (size_t) c.hostRate * 3;
        const auto settled = (size_t) (c.hostRate / 4 + 2.0 * c.blockSize * c.hostRate / c.processingRate);
        const double w = 2.0 * M_PI * 997.0 / c.hostRate;
        const auto out = e.run ({ brivane::test::sine (997.0, c.hostRate, length, 0.5f) }, c.calls)[0];

        const auto [a, b] = fitSine (out, length - length / 4, length, w);
        const double amplitude = std::hypot (a, b);
        constexpr size_t span = 32;
        double worst = 0.0, window = 0.0;
        std::vector<double> error;
        for (size_t i = settled; i < length; ++i)
        {
            error.push_back (std::abs (out[i] - a * std::sin (w * (double) i) - b * std::cos (w * (double) i)));
            window += error.back() - (error.size() > span ? error[error.size() - 1 - span] : 0.0);
            worst = std::max (worst, window);
        }
        EXPECT_GT (amplitude, 0.01);
        EXPECT_LT (worst / amplitude, 0.05);
    }
}

TEST (Convolution, ProcessAllocatesNothingAndTakesNoLock)
{
    for (float rate : { 48000.0f, 32000.0f })
    {
        Engine e (kRate, 2, 256);
        ASSERT_EQ (e.load ({ decayingNoise (30000, 1), decayingNoise (30000, 2) }, kRate), 0);
        e.engine->SetParameter (109, rate);
        ASSERT_EQ (e.engine->ApplyParameterChanges (nullptr, nullptr), 0);

        const Signal input { brivane::test::noise (16384, 1), brivane::test::noise (16384, 2) };
        std::vector<float> l (16384), r (16384);
        const float* in[] = { input[0].data(), input[1].data() };
        float* out[] = { l.data(), r.data() };
        size_t allocations = 0, locks = 0;
        {
            brivane::test::RealtimeScope scope;
            e.engine->Process (nullptr, nullptr, 0);
            for (int n : { 256, 100, 4000, 16384, 1, 999 })
                for (int repeat = 0; repeat < 8; ++repeat)
                    e.engine->Process (in, out, n);
            e.engine->SetParameter (110, 1.0f);
            e.engine->Process (in, out, 512);
            allocations = scope.allocations();
            locks = scope.locks();
        }
        EXPECT_EQ (allocations, 0u) << rate;
        EXPECT_EQ (locks, 0u) << rate;
        EXPECT_TRUE (brivane::test::allFinite (l.data(), 512));
    }
}

// Preparations on a control thread while another thread keeps calling Process: each
// call either convolves or writes silence and reports "not possible now".
TEST (Convolution, PreparationsWhileProcessRuns)
{
    Engine e (kRate, 2, 128);
    ASSERT_EQ (e.load ({ decayingNoise (5000, 1) }, kRate), 0);
    e.prepare();

    std::atomic<bool> stop { false };
    std::atomic<int> unexpected { 0 }, convolved { 0 };
    std::thread audio ([&] {
        const Signal input { brivane::test::noise (300, 1), brivane::test::noise (300, 2) };
        std::vector<float> l (300), r (300);
        const float* in[] = { input[0].data(), input[1].data() };
        float* out[] = { l.data(), r.data() };
        while (! stop)
        {
            const int result = e.engine->Process (in, out, 300);
            if (result == 0)
                ++convolved;
            else if (result != 5000002 || l != std::vector<float> (300, 0.0f))
                ++unexpected;
            if (! brivane::test::allFinite (l.data(), l.size()))
                ++unexpected;
        }
    });
    for (int i = 0; i < 30; ++i)
    {
        e.engine->SetParameter (108, static_cast<float> (64 << (i % 4)));
        const int result = e.engine->ApplyParameterChanges (nullptr, nullptr);
        if (result != 0 && result != 5000002)
            ++unexpected;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // On a loaded machine the audio thread may find every call inside a preparation; once
    // they are over it must convolve again.
    const int convolvedDuringPreparations = convolved.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (convolved.load() == convolvedDuringPreparations && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_EQ (unexpected.load(), 0);
    EXPECT_GT (convolved.load(), convolvedDuringPreparations);
}
