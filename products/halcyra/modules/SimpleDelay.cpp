#include "SimpleDelay.h"

#include <platform/Silence.h>

#include <algorithm>
#include <cmath>

namespace brivane
{
float highPassCoefficientFor (float sampleRate) noexcept
{
    return 1.0f - std::exp ((float) ((1.0 / (double) sampleRate) * -251.32741228718345));
}

void SimpleDelay::prepare (float sr)
{
    sampleRate = sr;
    maxDelaySamples = std::max (0, (int) (maxDelaySeconds * sr));
    length = maxDelaySamples + 2;
    buffer.assign ((size_t) length, 0.0f);
    highPassCoefficient = highPassCoefficientFor (sr);
    writeIndex = 0;
    lastOutput = 0.0f;
    zerosWritten = length;
}

void SimpleDelay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    lastOutput = 0.0f;
    zerosWritten = length;
}

// Silence into a ring of zeros reads zeros. The high-pass then takes a step towards zero
// that, once its state is tiny, rounds to nothing with denormals flushed (a sound leaves it
// there for good): its output holds at minus that state. While the output is steady and
// nothing is fed back, the ring keeps its zeros and every sample is that output: only the
// write position moves.
bool SimpleDelay::restsOn (const float* in, const float* feedback, int n) const noexcept
{
    if (buffer.empty() || zerosWritten < length || ! isSilent (in, n))
        return false;

    const float s = highPassOn ? highPassState : 0.0f;
    const float y = s == 0.0f ? 0.0f : 0.0f - s;
    const bool stateHolds = ! highPassOn || s + (0.0f - s) * highPassCoefficient == s;
    return stateHolds && lastOutput == y && (y == 0.0f || isSilent (feedback, n));
}

void SimpleDelay::rest (float* out, int n) noexcept
{
    if (buffer.empty() || n <= 0)
        return;
    std::fill (out, out + n, lastOutput);
    writeIndex = (int) (((long long) writeIndex + n) % length);
}

void SimpleDelay::processBlock (const float* in, const float* delaySeconds, const float* feedback, int,
                                float* out, int n) noexcept
{
    if (buffer.empty() || n <= 0)
        return;

    float* ring = buffer.data();
    const int L = length;
    const float maxD = (float) maxDelaySamples;
    int w = writeIndex;

    if (restsOn (in, feedback, n))
    {
        rest (out, n);
        return;
    }

    int zeros = zerosWritten;

    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float written = feedback[i] != 0.0f ? feedback[i] * lastOutput + x : x;
        ring[w] = written;
        zeros = written == 0.0f ? std::min (zeros + 1, L) : 0;

        float d = sampleRate * delaySeconds[i];
        if (! (d >= 0.0f)) // also a delay that is not a number
            d = 0.0f;
        else if (d > maxD)
            d = maxD;

        float pos = (float) w - d;
        if (pos < 0.0f)
            pos += (float) L;
        int k = (int) pos;
        if (k >= L) // rounding at the ring's end
            k = L - 1;
        const float f = pos - (float) k;

        const float xm1 = ring[k < 1 ? k - 1 + L : k - 1];
        const float x0 = ring[k];
        const float x1 = ring[k + 1 >= L ? k + 1 - L : k + 1];
        const float x2 = ring[k + 2 >= L ? k + 2 - L : k + 2];

        const float c1 = (x1 - xm1) * 0.5f;
        const float c2 = 2.0f * x1 + (xm1 - 2.5f * x0) - 0.5f * x2;
        const float c3 = (x0 - x1) * 1.5f + (x2 - xm1) * 0.5f;
        float y = x0 + f * (c1 + f * (c2 + f * c3));

        if (highPassOn)
        {
            highPassState += (y - highPassState) * highPassCoefficient;
            y -= highPassState;
        }

        lastOutput = y;
        out[i] = y;
        w = w + 1 >= L ? w + 1 - L : w + 1;
    }

    writeIndex = w;
    zerosWritten = zeros;
}
}
