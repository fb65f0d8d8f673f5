/*
 * Measures how a multichannel impulse response decays: a broadband T30, and a T30 and a level for
 * each band. measureDecay takes a channel through one zero-padded forward transform, then keeps a
 * single band's bins at a time and transforms them back, and t30Of judges both the raw channel and
 * the filtered copies. Decay times are averaged over the channels, while band energies are summed
 * and become decibels only at the end.
 */
#include "StretchQuality.h"

#include <products/halcyra/engine/zplServices.h>

#include <algorithm>
#include <cmath>

namespace brivane::bench
{
namespace
{
    double t30Of (const std::vector<float>& x, double sampleRate)
    {
        // Backward integration: edc[i] is the energy from sample i to the end, so the curve never
        // rises and each level has one first crossing.
        std::vector<double> edc (x.size() + 1, 0.0);
        for (size_t i = x.size(); i-- > 0;)
            edc[i] = edc[i + 1] + static_cast<double> (x[i]) * x[i];
        // A silent channel has no decay to measure; its 0 still counts in the average.
        if (edc[0] <= 0.0)
            return 0.0;
        const auto crossing = [&] (double db)
        {
            const double level = edc[0] * std::pow (10.0, db / 10.0);
            for (size_t i = 1; i < edc.size(); ++i)
                if (edc[i] <= level)
                {
                    // Linear between the samples around the crossing, in dB.
                    const double a = 10.0 * std::log10 (edc[i - 1] / edc[0]), b = 10.0 * std::log10 (std::max (edc[i], 1e-300) / edc[0]);
                    return (static_cast<double> (i - 1) + (a - db) / std::max (a - b, 1e-12)) / sampleRate;
                }
            return static_cast<double> (x.size()) / sampleRate;
        };
        // The 30 dB between the crossings are doubled to a 60 dB decay: 0.1 s and 0.6 s give 1.0
        // s.
        return 2.0 * (crossing (-35.0) - crossing (-5.0));
    }
}

DecayFigures measureDecay (const Channels& response, double sampleRate)
{
    DecayFigures figures;
    size_t length = 0;
    for (const auto& c : response)
        length = std::max (length, c.size());
    int n = 2;
    while (static_cast<size_t> (n) < length)
        n *= 2;

    zplfFFTInstance* fft = nullptr;
    zplfFFTCreateInstance (fft, n, 1, 0);
    float* time = zplfMalloc (n);
    float* spectrum = zplfMalloc (n);
    float* band = zplfMalloc (n);

    for (const auto& channel : response)
    {
        figures.t30 += t30Of (channel, sampleRate) / static_cast<double> (response.size());
        zplfSetZero (time, n);
        std::copy (channel.begin(), channel.end(), time);
        zplfFFT (fft, spectrum, time);
        for (int b = 0; b < kBands; ++b)
        {
            // Bins within the octave (DC and Nyquist lie outside every band).
            const int lo = static_cast<int> (std::ceil (kBandCentres[b] / std::sqrt (2.0) * n / sampleRate));
            const int hi = static_cast<int> (std::floor (kBandCentres[b] * std::sqrt (2.0) * n / sampleRate));
            zplfSetZero (band, n);
            double energy = 0.0;
            // Split spectra: real parts, then imaginary parts.
            const int half = n / 2;
            for (int k = std::max (lo, 1); k <= hi && k < half; ++k)
            {
                band[k] = spectrum[k];
                band[half + k] = spectrum[half + k];
                energy += static_cast<double> (spectrum[k]) * spectrum[k] + static_cast<double> (spectrum[half + k]) * spectrum[half + k];
            }
            figures.bandLevelDb[b] += energy;
            zplfIFFT (fft, time, band);
            // Only the channel's own length is judged, without the padding.
            std::vector<float> filtered (time, time + channel.size());
            figures.bandT30[b] += t30Of (filtered, sampleRate) / static_cast<double> (response.size());
        }
    }
    for (auto& level : figures.bandLevelDb)
        level = 10.0 * std::log10 (std::max (level, 1e-30));

    zplfFree (time);
    zplfFree (spectrum);
    zplfFree (band);
    zplfFFTDestroyInstance (fft);
    return figures;
}
}
