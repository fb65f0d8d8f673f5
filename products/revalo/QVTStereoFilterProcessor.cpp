/*
 * Filters audio in place, each channel through its own IIR filter so that their histories stay
 * separate, while the base class supplies the block entry and the enable fade.
 */
#include "QVTStereoFilterProcessor.h"

namespace juce
{
    void QVTStereoFilterProcessor::prepare (int newMaximumBlockSize, double newSampleRate)
    {
        QVTProcessorBase::prepare (newMaximumBlockSize, newSampleRate);
    }

    void QVTStereoFilterProcessor::prepare (const dsp::ProcessSpec& spec)
    {
        prepare ((int) spec.maximumBlockSize, spec.sampleRate);
    }

    void QVTStereoFilterProcessor::reset()
    {
        // Clears the filters' histories; the assigned coefficients stay.
        for (auto& filter : filters)
            filter.reset();
    }

    void QVTStereoFilterProcessor::processSample (float& sample, int channel)
    {
        // The channel is not checked and must be below maxChannels.
        sample = filters[channel].processSample (sample);
    }

    void QVTStereoFilterProcessor::processBlock (const float* const*, float* const* output,
                                                 int numSamples, int, int numChannels)
    {
        // Reads from output, not input, so the caller must have the signal there already; channels
        // past maxChannels are left as they are.
        for (int c = 0; c < jmin (numChannels, maxChannels); ++c)
            for (int i = 0; i < numSamples; ++i)
                output[c][i] = filters[c].processSample (output[c][i]);
    }
}
