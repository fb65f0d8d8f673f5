#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Signal generators and measurements shared by the DSP tests.
namespace brivane::test
{
    std::vector<float> sine (double frequency, double sampleRate, std::size_t numSamples,
                             float amplitude = 1.0f, double phase = 0.0);

    std::vector<float> impulse (std::size_t numSamples, std::size_t position = 0, float value = 1.0f);

    // Deterministic white noise in [-amplitude, amplitude].
    std::vector<float> noise (std::size_t numSamples, unsigned seed = 1, float amplitude = 1.0f);

    double toDb (double gain);
    double rms (const float* data, std::size_t numSamples);
    double rmsDb (const float* data, std::size_t numSamples);
    double peak (const float* data, std::size_t numSamples);

    // Amplitude of the component at frequency (a Hann-windowed single-bin DFT,
    // scaled so a full-scale sine reads 1).
    double magnitudeAt (const float* data, std::size_t numSamples, double frequency, double sampleRate);

    // Frequency of the strongest component, refined by zero crossings of the signal.
    double zeroCrossingFrequency (const float* data, std::size_t numSamples, double sampleRate);

    bool allFinite (const float* data, std::size_t numSamples);

    // FNV-1a over the bits of every sample, channel after channel; a zero counts as a zero
    // whatever its sign. For renders whose every sample must stay as it was.
    std::uint64_t checksum (const std::vector<std::vector<float>>& channels);

    inline double rmsDb (const std::vector<float>& v) { return rmsDb (v.data(), v.size()); }
    inline double magnitudeAt (const std::vector<float>& v, double f, double rate) { return magnitudeAt (v.data(), v.size(), f, rate); }
}
