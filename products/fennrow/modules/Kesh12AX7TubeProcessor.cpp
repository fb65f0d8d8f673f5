#include "Kesh12AX7TubeProcessor.h"
#include "TubeShaping.h"

namespace AudioPlugins
{
void Kesh12AX7TubeProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    lowPass.prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    dcBlocker.prepare (spec);
    lowPass.setCoefficients (juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (
        sampleRate, limitedLowPassCutoff (14000.0f, sampleRate)));
}

void Kesh12AX7TubeProcessor::reset()
{
    lowPass.reset();
    dcBlocker.reset();
}

void Kesh12AX7TubeProcessor::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    const int numChannels = juce::jmin (numOutputChannels, maximumChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double s = compressPositiveHalf (output[c][i]);
            auto y = (float) (s > 0.0 ? s / (1.0 + 0.25 * s) : s / (1.0 + s / -1.5));

            if (dcBlocker.isProcessing())
                dcBlocker.processImpl (&y, c);
            if (lowPass.isProcessing())
                lowPass.processImpl (&y, c);

            output[c][i] = -y; // each stage inverts; two in series restore the polarity
        }
    }
}
}
