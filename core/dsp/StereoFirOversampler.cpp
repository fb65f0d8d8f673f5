#include "StereoFirOversampler.h"

#include <core/dsp/Silence.h>

#include <algorithm>
#include <cstring>

namespace brivane
{
namespace
{
    std::vector<float> design (float transitionWidth, float stopband)
    {
        auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopband);
        const float* raw = coefficients->getRawCoefficients();
        return { raw, raw + coefficients->getFilterOrder() + 1 };
    }
}

// The framework's settings for its first (here only) stage.
StereoFirOversampler::StereoFirOversampler (bool maximumQuality)
    : up (design ((maximumQuality ? 0.10f : 0.12f) * 0.5f, maximumQuality ? -90.0f : -70.0f)),
      down (design ((maximumQuality ? 0.12f : 0.15f) * 0.5f, maximumQuality ? -75.0f : -60.0f))
{
    upLine.order = (int) up.size() - 1;
    downLine.order = (int) down.size() - 1;
    downRing.assign ((size_t) ((int) down.size() / 2 / 2 + 1), Pair {});
    // The stage's latency at the high rate, over the factor.
    latency = 0.0f + static_cast<float> (upLine.order + downLine.order) * 0.5f / 2.0f;
}

void StereoFirOversampler::Line::clear() noexcept
{
    std::fill (history.begin(), history.end(), Pair {});
    position = 0;
}

bool StereoFirOversampler::Line::silent() const noexcept
{
    return isSilent (reinterpret_cast<const float*> (history.data()), 2 * (order + 1));
}

void StereoFirOversampler::Line::rewind() noexcept
{
    std::memmove (history.data(), history.data() + position, (size_t) (order + 1) * sizeof (Pair));
    position = 0;
}

void StereoFirOversampler::initProcessing (int maxSamples)
{
    maxSamples = std::max (maxSamples, 0);
    // The window moves two places per sample.
    upLine.history.assign ((size_t) (upLine.order + 1 + 2 * maxSamples + 2), Pair {});
    downLine.history.assign ((size_t) (downLine.order + 1 + 2 * maxSamples + 2), Pair {});
    for (auto& channel : upSamples)
        channel.assign ((size_t) (2 * maxSamples), 0.0f);
    reset();
}

void StereoFirOversampler::reset() noexcept
{
    upLine.clear();
    downLine.clear();
    std::fill (downRing.begin(), downRing.end(), Pair {});
    ringPosition = 0;
}

// Per lane, the framework's loop: the new sample (doubled) at the end of the window,
// out = sum over even k below N/2 of (w[k] + w[N - 1 - k]) fir[k], in that order; the
// odd output is the centre tap. Places the framework never writes stay zero.
void StereoFirOversampler::processSamplesUp (const float* left, const float* right, int n) noexcept
{
    n = std::clamp (n, 0, (int) upSamples[0].size() / 2);
    const int N = (int) up.size(), half = N / 2;
    const float* fir = up.data();
    float* outLeft = upSamples[0].data();
    float* outRight = upSamples[1].data();

    // A filter whose window holds only zeros gives silence for silence, and its window
    // stays as it is.
    if (isSilent (left, n) && isSilent (right, n) && upLine.silent())
    {
        std::fill_n (outLeft, 2 * n, 0.0f);
        std::fill_n (outRight, 2 * n, 0.0f);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        Pair* w = upLine.window();
        w[N - 1] = Pair { 2.0f * left[i], 2.0f * right[i] };
        Pair out {};
        for (int k = 0; k < half; k += 2)
            out += (w[k] + w[N - k - 1]) * fir[k];
        const Pair centre = w[half + 1] * fir[half];
        outLeft[2 * i] = out[0];
        outRight[2 * i] = out[1];
        outLeft[2 * i + 1] = centre[0];
        outRight[2 * i + 1] = centre[1];
        upLine.position += 2;
    }
    upLine.rewind();
}

void StereoFirOversampler::processSamplesDown (const float* highLeft, const float* highRight, float* left, float* right, int n) noexcept
{
    n = std::clamp (n, 0, (int) upSamples[0].size() / 2);
    const int N = (int) down.size(), half = N / 2, quarter = half / 2;
    const float* fir = down.data();

    if (isSilent (highLeft, 2 * n) && isSilent (highRight, 2 * n) && downLine.silent()
        && isSilent (reinterpret_cast<const float*> (downRing.data()), 2 * (int) downRing.size()))
    {
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
        // The ring turns as it would have (its places counted down, from 0 to quarter).
        const int places = quarter + 1;
        ringPosition = ((ringPosition - n) % places + places) % places;
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        Pair* w = downLine.window();
        w[N - 1] = Pair { highLeft[2 * i], highRight[2 * i] };
        Pair out {};
        for (int k = 0; k < half; k += 2)
            out += (w[k] + w[N - k - 1]) * fir[k];
        out += downRing[(size_t) ringPosition] * fir[half];
        downRing[(size_t) ringPosition] = Pair { highLeft[2 * i + 1], highRight[2 * i + 1] };
        left[i] = out[0];
        right[i] = out[1];
        downLine.position += 2;
        ringPosition = ringPosition == 0 ? quarter : ringPosition - 1;
    }
    downLine.rewind();
}
}
