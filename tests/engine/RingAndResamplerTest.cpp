/*
 * Tests the two buffering pieces of the engine: a ring buffer with power-of-two storage and a
 * streaming sample-rate converter. The ring tests follow the read and write positions across the
 * wrap. The converter tests count frames in and out, since a converter keeps look-ahead between
 * calls and its results depend on what it was fed before. Hence separate measurements use a new
 * Converter, or ResampleReset.
 */
#include <gtest/gtest.h>

#include <products/halcyra/engine/CResample.h>
#include <products/halcyra/engine/CRingBuffer.h>

#include <support/Signals.h>

#include <numeric>
#include <vector>

TEST (RingBuffer, SizeIsTheNextPowerOfTwo)
{
    for (const auto& [requested, size] : { std::pair<unsigned, int> { 16384, 16384 }, { 16385, 32768 }, { 1, 1 }, { 3, 4 } })
    {
        CRingBuffer<float>* ring = nullptr;
        ASSERT_EQ (CRingBuffer<float>::CreateInstance (ring, requested), 0);
        EXPECT_EQ (ring->size, size) << requested;
        // With a power-of-two size, position & mask equals position modulo size: a size of 4 gives
        // mask 3, and a size of 1 gives mask 0.
        EXPECT_EQ (ring->mask, size - 1);
        EXPECT_EQ (ring->Available(), 0);
        CRingBuffer<float>::DestroyInstance (ring);
        EXPECT_EQ (ring, nullptr);
    }
}

TEST (RingBuffer, PutGetCopyAndSkipWrap)
{
    CRingBuffer<float>* ring = nullptr;
    ASSERT_EQ (CRingBuffer<float>::CreateInstance (ring, 8), 0);
    const float first[] = { 0, 1, 2, 3, 4, 5 };
    ring->Put (first, 6);
    ring->Skip (6);
    EXPECT_EQ (ring->readPos, 6);
    const float next[] = { 6, 7, 8, 9 };
    // Starting at slot 6 of 8, the values 6 and 7 fill slots 6 and 7, then 8 and 9 go to slots 0
    // and 1, leaving writePos at (6 + 4) & 7 = 2.
    ring->Put (next, 4);
    EXPECT_EQ (ring->writePos, 2);
    EXPECT_EQ (ring->Available(), 4);
    EXPECT_EQ (ring->data[0], 8.0f);

    float got[4] = {};
    // -2 & 7 is 6, so this reads the same four values as Get below, but without moving readPos.
    ring->CopyFrom (-2, got, 4); // positions wrap by masking
    EXPECT_EQ (std::vector<float> (got, got + 4), (std::vector<float> { 6, 7, 8, 9 }));
    EXPECT_EQ (ring->readPos, 6);

    ring->Get (got, 4);
    EXPECT_EQ (std::vector<float> (got, got + 4), (std::vector<float> { 6, 7, 8, 9 }));
    EXPECT_EQ (ring->readPos, 2);
    EXPECT_EQ (ring->Available(), 0);
    CRingBuffer<float>::DestroyInstance (ring);
}

namespace
{
    struct Converter
    {
        Converter (unsigned zeroCrossings, int frames) { EXPECT_EQ (ResampleCreateInstance (handle, zeroCrossings, frames, 1, 0, 0), 0); }
        ~Converter() { ResampleDestroyInstance (handle); }
        CResampleBase* handle = nullptr;
    };
}

TEST (Resampler, RefusesBadArguments)
{
    // Each pair strays in one value from the 5 zero crossings and type 0 that Converter uses
    // successfully, so each refusal has a single cause.
    for (const auto& [zeroCrossings, type] : { std::pair<unsigned, int> { 0, 0 }, { 121, 0 }, { 5, 2 }, { 5, 1 } })
    {
        CResampleBase* handle = nullptr;
        EXPECT_EQ (ResampleCreateInstance (handle, zeroCrossings, 1024, 1, type, 0), 5000003);
        EXPECT_EQ (handle, nullptr);
    }
}

// At equal rates the converter is a low-pass with a DC gain of 0.99; its first call
// holds back the look-ahead (2 x 5 + 2 frames) and the stream is not delayed.
TEST (Resampler, EqualRatesLoseTheLookAheadOnceAndScaleBy099)
{
    Converter c (5, 4096);
    const auto x = brivane::test::noise (3000, 4, 0.5f);
    std::vector<float> y (4096);
    EXPECT_EQ (ResampleGetSamplesNeeded (c.handle, 1000, 48000.0f, 48000.0f), 1000 + 12);
    EXPECT_EQ (Resample (c.handle, x.data(), y.data(), 1, 1000, 48000.0f, 48000.0f), 1000 - 12);
    // Output continues at 988, where the first call stopped. The look-ahead is already held, so
    // 2000 frames in now give 2000 out.
    EXPECT_EQ (Resample (c.handle, x.data() + 1000, y.data() + 988, 1, 2000, 48000.0f, 48000.0f), 2000);

    // Low-passed at about 0.9 x Nyquist: a 1 kHz tone passes at 0.99.
    Converter tone (5, 4096);
    const auto s = brivane::test::sine (1000.0, 48000.0, 4096);
    std::vector<float> t (4096);
    const int n = Resample (tone.handle, s.data(), t.data(), 1, 4096, 48000.0f, 48000.0f);
    // Comparing equal indices proves there is no delay; the first 100 frames are skipped to leave
    // out the start of the tone.
    for (int i = 100; i < n; ++i)
        ASSERT_NEAR (t[static_cast<size_t> (i)], 0.99f * s[static_cast<size_t> (i)], 2e-3f) << i;

    ResampleReset (tone.handle);
    // After a reset the look-ahead is owed again: 1 + 12 = 13 frames for one output frame.
    EXPECT_EQ (ResampleGetSamplesNeeded (tone.handle, 1, 48000.0f, 48000.0f), 13);
}

// Over a long run, 44.1 to 48 kHz yields 48000 / 44100 output frames per input frame,
// and asking for the frames needed yields exactly the frames wanted.
TEST (Resampler, LongRunRatioAndExactDemand)
{
    Converter c (5, 16384);
    const auto x = brivane::test::sine (440.0, 44100.0, 44100 * 10, 0.5f);
    std::vector<float> y (40000);
    long long produced = 0;
    // Each block overwrites y because only the count matters. The 1e-4 tolerance allows about 44
    // frames over 441000, enough to absorb the look-ahead held back once.
    for (size_t done = 0; done + 441 <= x.size(); done += 441)
        produced += Resample (c.handle, x.data() + done, y.data(), 1, 441, 44100.0f, 48000.0f);
    EXPECT_NEAR (static_cast<double> (produced) / static_cast<double> (x.size()), 48000.0 / 44100.0, 1e-4);

    Converter d (5, 16384);
    size_t position = 0;
    for (int want : { 300, 512, 1, 4096, 77 })
    {
        // Ask again before each call, since the answer depends on what the converter still holds;
        // position then moves by exactly the frames fed in.
        const int needed = ResampleGetSamplesNeeded (d.handle, want, 48000.0f, 44100.0f);
        EXPECT_EQ (Resample (d.handle, x.data() + position, y.data(), 1, needed, 48000.0f, 44100.0f), want);
        position += static_cast<size_t> (needed);
    }
    // The converted tone keeps its frequency and level.
    Converter e (5, 16384);
    std::vector<float> z (60000);
    const int n = Resample (e.handle, x.data(), z.data(), 1, 44100, 44100.0f, 48000.0f);
    // Leaves out 1000 frames at both ends, so edge effects don't disturb the frequency or the
    // level, which should be 0.99 * 0.5 / sqrt(2) = 0.35, about -9.1 dB.
    EXPECT_NEAR (brivane::test::zeroCrossingFrequency (z.data() + 1000, static_cast<size_t> (n) - 2000, 48000.0), 440.0, 0.5);
    EXPECT_NEAR (brivane::test::rmsDb (z.data() + 1000, static_cast<size_t> (n) - 2000), brivane::test::toDb (0.99 * 0.5 / std::sqrt (2.0)), 0.05);
}
