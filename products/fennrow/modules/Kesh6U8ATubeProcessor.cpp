#include "Kesh6U8ATubeProcessor.h"
#include "TubeShaping.h"

namespace AudioPlugins
{
void Kesh6U8ATubeProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);

    // Second-order Butterworth low-pass at 5 Hz by the bilinear transform.
    const double w = 1.0 / std::tan (5.0 * juce::MathConstants<double>::pi / sampleRate);
    const double c = std::sqrt (2.0) * w;
    const double d = 1.0 / (c + 1.0 + w * w);

    for (auto& envelope : envelopes)
    {
        const juce::SpinLock::ScopedLockType scope (envelope.lock);
        envelope.b0 = (float) d;
        envelope.b1 = (float) (2.0 * d);
        envelope.b2 = (float) d;
        envelope.a1 = (float) (2.0 * (1.0 - w * w) * d);
        envelope.a2 = (float) ((1.0 - c + w * w) * d);
    }

    dcBlocker.prepare (spec);
}

void Kesh6U8ATubeProcessor::reset()
{
    for (auto& envelope : envelopes)
    {
        const juce::SpinLock::ScopedLockType scope (envelope.lock);
        envelope.z1 = envelope.z2 = 0.0f;
    }
    dcBlocker.reset();
}

void Kesh6U8ATubeProcessor::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    const int numChannels = juce::jmin (numOutputChannels, maximumChannels);
    const float offset = std::atan (bias);

    for (int c = 0; c < numChannels; ++c)
    {
        auto& env = envelopes[c];

        for (int i = 0; i < numSamples; ++i)
        {
            const float s = compressPositiveHalf (output[c][i]);
            const float e = std::abs (s);

            float y = env.b0 * e + env.z1;
            if (y >= -1e-8f && y <= 1e-8f)
                y = 0.0f;
            env.z1 = env.b1 * e - env.a1 * y + env.z2;
            env.z2 = env.b2 * e - env.a2 * y;

            const float v = std::min (0.0f, y) + s + bias;
            float out = std::atan (v) - offset;

            if (dcBlocker.isProcessing())
                dcBlocker.processImpl (&out, c);

            output[c][i] = out;
        }
    }
}
}
