/*
 * Writes the blend over the wet buffer, weighting wet by the smoothed amount and dry by the
 * remainder: an amount of 0.25 with wet 0.8 and dry 0.4 gives 0.5. A settled amount takes a faster
 * path than a moving one.
 */
#include "MixProcessor.h"

namespace QVT
{
    using namespace juce;

    void MixProcessor::prepare (const dsp::ProcessSpec& spec)
    {
        QVTProcessorBase::prepare ((int) spec.maximumBlockSize, spec.sampleRate);
        mixAmount.reset (rampStepsFor (0.05f));
    }

    void MixProcessor::processBlock (const float* const* dry, float* const* wet,
                                     int numSamples, int, int numChannels)
    {
        if (numSamples < 1)
            return;

        if (numChannels < 1)
        {
            // With no channels to blend, the ramp still advances by the block's length, keeping
            // its timing.
            mixAmount.skip (numSamples);
            return;
        }

        if (! mixAmount.isSmoothing())
        {
            // The same sum per sample with the one amount, a channel at a time so that it vectorises.
            const auto e = mixAmount.getTargetValue();
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    wet[c][i] = wet[c][i] * e + dry[c][i] * (1.0f - e);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            // One step per frame, so all channels share the same amount.
            const auto e = mixAmount.getNextValue();
            for (int c = 0; c < numChannels; ++c)
                wet[c][i] = wet[c][i] * e + dry[c][i] * (1.0f - e);
        }
    }
}
