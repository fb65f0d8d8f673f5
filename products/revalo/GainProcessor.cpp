/*
 * Scales the output buffer in place by a smoothed linear factor and ignores the input pointers.
 * setGainDecibels moves the target, and processBlock either steps the ramp or, once it has
 * settled, multiplies whole channels at once.
 */
#include "GainProcessor.h"

#include <cmath>

namespace QVT
{
    using namespace juce;

    GainProcessor::GainProcessor()
    {
        setGainDecibels (0.0f);
    }

    void GainProcessor::prepare (int newMaximumBlockSize, double newSampleRate)
    {
        QVTProcessorBase::prepare (newMaximumBlockSize, newSampleRate);
        // Sets the ramp length and jumps to the current target, so playback does not start with a
        // fade.
        gain.reset (rampStepsFor (rampSeconds));
    }

    void GainProcessor::prepare (const dsp::ProcessSpec& spec)
    {
        prepare ((int) spec.maximumBlockSize, spec.sampleRate);
        gain.reset (rampStepsFor (rampSeconds));
    }

    void GainProcessor::setGainDecibels (float db)
    {
        // Converted before smoothing, so the ramp is linear in amplitude, not in decibels.
        gain.setTargetValue (Decibels::decibelsToGain (db));
    }

    void GainProcessor::processBlock (const float* const*, float* const* output,
                                      int numSamples, int, int numChannels)
    {
        if (! gain.isSmoothing())
        {
            // Same product per sample as the ramped path, without the loop over steps.
            const auto g = gain.getTargetValue();
            // At unity the buffer is already the result and is left untouched.
            if (g != 1.0f)
                for (int c = 0; c < numChannels; ++c)
                    FloatVectorOperations::multiply (output[c], g, numSamples);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            // Drawn once per frame and shared by the channels; drawing it per channel would
            // shorten the ramp and give channels different gains.
            const auto g = gain.getNextValue();
            for (int c = 0; c < numChannels; ++c)
                output[c][i] *= g;
        }
    }
}
