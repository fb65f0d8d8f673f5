#include <gtest/gtest.h>

#include <products/halcyra/engine/zplServices.h>

#include <support/Signals.h>

#include <vector>

namespace
{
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
