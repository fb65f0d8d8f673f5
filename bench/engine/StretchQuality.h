#pragma once

#include <vector>

// Decay times and band levels of a stretched response, to compare two stretches of
// the same response.
namespace brivane::bench
{
    using Channels = std::vector<std::vector<float>>;

    // Octave bands from 125 Hz to 8 kHz.
    constexpr double kBandCentres[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };
    constexpr int kBands = static_cast<int> (sizeof (kBandCentres) / sizeof (kBandCentres[0]));

    struct DecayFigures
    {
        double t30 = 0.0;            // broadband, seconds, mean over the channels
        double bandT30[kBands] {};   // per octave band, mean over the channels
        double bandLevelDb[kBands] {}; // energy per band, dB, summed over the channels
    };

    // T30 as twice the time the backward-integrated energy takes from -5 to -35 dB.
    DecayFigures measureDecay (const Channels& response, double sampleRate);
}
