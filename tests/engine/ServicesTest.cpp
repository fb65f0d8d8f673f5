#include <gtest/gtest.h>

#include <products/halcyra/engine/zplServices.h>

#include <support/Signals.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // BRIVANE_ENGINE_VECTORS=baseline (or avx2) runs the whole executable on the plain
    // x86-64 routines (or the AVX2 ones, where the processor runs them): CTest runs the
    // convolution tests once each way. kZplVecLibBest when none is forced.
    const int forcedSet = []
    {
        const char* name = std::getenv ("BRIVANE_ENGINE_VECTORS");
        const int set = name == nullptr                    ? kZplVecLibBest
                      : std::strcmp (name, "baseline") == 0 ? kZplVecLibBaseline
                      : std::strcmp (name, "avx2") == 0     ? kZplVecLibAvx2Fma
                                                            : kZplVecLibBest;
        return set != kZplVecLibBest && zplVecLibDispatcher (set) ? set : kZplVecLibBest;
    }();

    struct FFT
    {
        explicit FFT (int n) { EXPECT_EQ (zplfFFTCreateInstance (fft, n, 1, 0), 0); }
        ~FFT() { zplfFFTDestroyInstance (fft); }
        zplfFFTInstance* fft = nullptr;
    };
}

TEST (Services, FftRefusesSizesThatAreNotPowersOfTwo)
{
    for (int n : { 0, 3, 1000, -8 })
    {
        zplfFFTInstance* fft = nullptr;
        EXPECT_EQ (zplfFFTCreateInstance (fft, n, 1, 0), 5000003) << n;
        EXPECT_EQ (fft, nullptr);
    }
}

// The engine's whole method rests on this: spectra of two zero-padded signals,
// multiplied and accumulated, transform back to their linear convolution times N,
// whatever the alignment of the arrays handed in.
TEST (Services, PackedSpectraMultiplyToLinearConvolution)
{
    for (int n : { 2, 64, 4096 })
    {
        FFT fft (n);
        ASSERT_EQ (zplfFFTGetLength (fft.fft), n);
        const auto xs = brivane::test::noise (static_cast<size_t> (n / 2), 3);
        const auto hs = brivane::test::noise (static_cast<size_t> (n / 2), 4);
        std::vector<float> x (static_cast<size_t> (n) + 1, 0.0f), h (static_cast<size_t> (n), 0.0f);
        std::copy (xs.begin(), xs.end(), x.begin() + 1); // deliberately misaligned by one float
        std::copy (hs.begin(), hs.end(), h.begin());

        std::vector<float> X (static_cast<size_t> (n)), Hs (static_cast<size_t> (n)), acc (static_cast<size_t> (n), 0.0f);
        zplfFFT (fft.fft, X.data(), x.data() + 1);
        zplfFFT (fft.fft, Hs.data(), h.data());
        zplfCompMac_I (acc.data(), X.data(), Hs.data(), n / 2);
        std::vector<float> y (static_cast<size_t> (n) + 1);
        zplfIFFT (fft.fft, y.data() + 1, acc.data());

        double worst = 0.0;
        for (int i = 0; i < n; ++i)
        {
            double expected = 0.0;
            for (int k = 0; k <= i; ++k)
                if (k < n / 2 && i - k < n / 2)
                    expected += static_cast<double> (hs[static_cast<size_t> (k)]) * xs[static_cast<size_t> (i - k)];
            worst = std::max (worst, std::abs (y[static_cast<size_t> (i) + 1] / n - expected));
        }
        EXPECT_LT (worst, 1e-4 * std::sqrt (n)) << n;
    }
}

TEST (Services, BestSetOrTheForcedOneIsInUse)
{
    zplVecLibDispatcher (kZplVecLibBest);
    const auto chosen = zplVecLibSelected();
    if (forcedSet != kZplVecLibBest)
        EXPECT_EQ (chosen, forcedSet);
    else
    {
        // Otherwise the fastest set this processor runs.
        const auto fastest = zplVecLibDispatcher (kZplVecLibAvx512)    ? kZplVecLibAvx512
                           : zplVecLibDispatcher (kZplVecLibAvx2Fma) ? kZplVecLibAvx2Fma
                                                                     : kZplVecLibBaseline;
        EXPECT_EQ (chosen, fastest);
        zplVecLibDispatcher (chosen);
    }
}

// Every vector set this processor runs against the baseline one, on every length the
// vector loops split differently: the multiply-accumulate within 1e-6 of the peak
// (fused multiply-adds round once), additions and scalings exactly.
TEST (Services, VectorSetsAgree)
{
    const auto before = zplVecLibSelected();
    struct Result { std::vector<float> mac, add, scaled; };
    const auto run = [] (int n)
    {
        const auto a = brivane::test::noise (static_cast<size_t> (2 * n) + 1, 5);
        const auto b = brivane::test::noise (static_cast<size_t> (2 * n) + 1, 6);
        Result r { brivane::test::noise (static_cast<size_t> (2 * n) + 1, 7), {}, {} };
        r.add = r.mac;
        r.scaled = a;
        // One float in: arrays the engine hands over need not be vector-aligned.
        zplfCompMac_I (r.mac.data() + 1, a.data() + 1, b.data() + 1, n);
        zplfRealAdd_I (r.add.data() + 1, b.data() + 1, 2 * n);
        zplfRealMulC_I (r.scaled.data() + 1, 0.37f, 2 * n);
        return r;
    };
    int compared = 0;
    for (auto set : { kZplVecLibAvx2Fma, kZplVecLibAvx512 })
    {
        if (! zplVecLibDispatcher (set))
            continue;
        ++compared;
        for (int n : { 1, 2, 3, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 64, 512, 8192 })
        {
            ASSERT_TRUE (zplVecLibDispatcher (set));
            const auto simd = run (n);
            ASSERT_TRUE (zplVecLibDispatcher (kZplVecLibBaseline));
            const auto plain = run (n);
            float peak = 0.0f;
            for (float v : plain.mac)
                peak = std::max (peak, std::abs (v));
            ASSERT_EQ (simd.mac.size(), plain.mac.size());
            for (size_t i = 0; i < plain.mac.size(); ++i)
                ASSERT_NEAR (simd.mac[i], plain.mac[i], 1e-6f * peak) << "set " << set << ", n " << n << ", float " << i;
            EXPECT_EQ (simd.mac.front(), plain.mac.front()) << "before the first bin, n " << n;
            EXPECT_EQ (simd.add, plain.add) << n;
            EXPECT_EQ (simd.scaled, plain.scaled) << n;
        }
    }
    zplVecLibDispatcher (before);
    if (compared == 0)
        GTEST_SKIP() << "this processor runs only the baseline routines";
}

// The block form of the multiply-accumulate (each spectrum read once for several
// accumulators) gives exactly what its single steps give, in every set this processor
// runs, for every accumulator count, few and many partitions (wide and narrow tiles of
// bins) and lengths the vector loops split differently.
TEST (Services, BlockMultiplyAccumulateEqualsItsSingleSteps)
{
    const auto before = zplVecLibSelected();
    for (auto set : { kZplVecLibBaseline, kZplVecLibAvx2Fma, kZplVecLibAvx512 })
        for (int accCount : { 1, 2, 3, 4, 8 })
            for (int hCount : { 1, 5, 40 })
                for (int n : { 8, 17, 48, 512 })
                {
                    if (! zplVecLibDispatcher (set))
                        continue;
                    SCOPED_TRACE (testing::Message() << "set " << set << ", " << accCount << " accumulators, " << hCount << " partitions, n " << n);
                    const auto size = static_cast<size_t> (2 * n);
                    std::vector<std::vector<float>> x, h, block, steps;
                    for (int q = 0; q < hCount + accCount - 1; ++q)
                        x.push_back (brivane::test::noise (size, 100 + static_cast<unsigned> (q)));
                    for (int r = 0; r < hCount; ++r)
                        h.push_back (brivane::test::noise (size, 200 + static_cast<unsigned> (r)));
                    for (int k = 0; k < accCount; ++k)
                        block.push_back (brivane::test::noise (size, 300 + static_cast<unsigned> (k)));
                    steps = block;

                    std::vector<float*> acc;
                    std::vector<const float*> xs, hs;
                    for (auto& a : block)
                        acc.push_back (a.data());
                    for (auto& v : x)
                        xs.push_back (v.data());
                    for (auto& v : h)
                        hs.push_back (v.data());
                    zplfCompMacBlock_I (acc.data(), accCount, xs.data(), hs.data(), hCount, n);
                    for (int r = 0; r < hCount; ++r)
                        for (int k = 0; k < accCount; ++k)
                            zplfCompMac_I (steps[static_cast<size_t> (k)].data(), xs[static_cast<size_t> (r + accCount - 1 - k)], hs[static_cast<size_t> (r)], n);
                    EXPECT_EQ (block, steps);
                }
    zplVecLibDispatcher (before);
}
