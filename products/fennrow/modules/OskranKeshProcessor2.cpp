/*
 * Mixes a signal with a copy driven through two gain stages, then sends the sum through an output
 * stage, a gain and a low-pass. processImpl cuts each block into parts that fit the scratch
 * buffers, and processChunk does the work on each part. setDrive sets targets for both gains,
 * which advance as the audio is processed. Filter states and gain glides carry over from part to
 * part, so the parts must run in order.
 */
#include "OskranKeshProcessor2.h"

#include <core/dsp/Silence.h>

namespace AudioPlugins
{
OskranKeshProcessor2::OskranKeshProcessor2()
{
    // A linear SmoothedValue starts at 0, which would mute the output; drive 0 sets the output
    // gain to 1.
    setDrive (0.0f);
}

void OskranKeshProcessor2::setDrive (float amount)
{
    drive = amount;
    // The amount must not be negative, or pow returns NaN. Drive 0 gives -80 dB, 0.0625 gives 100
    // * 0.5 - 80 = -30 dB, and 1 gives +20 dB.
    tubeGain.setTargetValue (juce::Decibels::decibelsToGain (100.0f * std::pow (amount, 0.25f) - 80.0f));
    outputGain.setTargetValue (juce::Decibels::decibelsToGain (-12.0f * amount));
}

void OskranKeshProcessor2::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    firstStage.prepare (spec);
    secondStage.prepare (spec);
    outputStage.prepare (spec);
    // reset also jumps to the current target, ending any glide in progress.
    tubeGain.reset (sampleRate, 0.05);
    outputGain.reset (sampleRate, 0.05);
    outputFilter.prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    outputFilter.setCoefficients (juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (
        sampleRate, limitedLowPassCutoff (19000.0f, sampleRate)));

    const int size = juce::jmax (1, (int) spec.maximumBlockSize);
    dryBranch.setSize (maximumChannels, size);
    tubeBranch.setSize (maximumChannels, size);
}

void OskranKeshProcessor2::reset()
{
    firstStage.reset();
    secondStage.reset();
    outputStage.reset();
    outputFilter.reset();
}

void OskranKeshProcessor2::processDryImpl (const float**, float**, int, int, int) {}

void OskranKeshProcessor2::processImpl (const float** input, float** output, int numSamples,
                                        int numInputChannels, int numOutputChannels)
{
    const int numChannels = juce::jmin (numOutputChannels, maximumChannels);
    // Zero until prepare has run; going on would leave the loop below stuck at start = 0.
    const int capacity = dryBranch.getNumSamples();
    if (numChannels <= 0 || capacity == 0)
        return;

    // Blocks longer than the prepared size run in parts, so the scratch never grows here.
    for (int start = 0; start < numSamples; start += capacity)
    {
        float* part[maximumChannels] = {};
        const float* partIn[maximumChannels] = {};
        for (int c = 0; c < numChannels; ++c)
        {
            part[c] = output[c] + start;
            partIn[c] = input != nullptr && c < numInputChannels ? input[c] + start : part[c];
        }
        // With a capacity of 512, 1200 samples run as 512, 512 and 176.
        processChunk (part, juce::jmin (capacity, numSamples - start), numChannels,
                      partIn, numInputChannels, numOutputChannels);
    }
}

// Silence through stages at rest, with both gains steady, comes out as silence and
// leaves every stage at rest.
bool OskranKeshProcessor2::restsOnSilence() noexcept
{
    // A skipped part does not advance the gains, so a glide in progress has to rule out the skip.
    return ! tubeGain.isSmoothing() && ! outputGain.isSmoothing()
        && (! firstStage.isProcessing() || firstStage.atRest()) && (! secondStage.isProcessing() || secondStage.atRest())
        && (! outputStage.isProcessing() || outputStage.atRest())
        && (! outputFilter.isProcessing() || brivane::isSilent (outputFilter.getLanes().state));
}

void OskranKeshProcessor2::processChunk (float** output, int numSamples, int numChannels,
                                         const float** input, int numInputChannels, int numOutputChannels)
{
    if (restsOnSilence())
    {
        bool silent = true;
        for (int c = 0; c < numChannels; ++c)
            silent = silent && brivane::isSilent (output[c], numSamples);
        if (silent)
            return;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        dryBranch.copyFrom (c, 0, output[c], numSamples);
        tubeBranch.copyFrom (c, 0, output[c], numSamples);
    }

    // These blocks are views on the scratch buffers, so tube sees what the stages write through
    // tubeChannels.
    juce::dsp::AudioBlock<float> dry (dryBranch.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    juce::dsp::AudioBlock<float> tube (tubeBranch.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    auto** tubeChannels = const_cast<float**> (tubeBranch.getArrayOfWritePointers());
    auto** dryChannels = const_cast<float**> (dryBranch.getArrayOfWritePointers());

    if (firstStage.isProcessing())
        firstStage.processImpl (const_cast<const float**> (tubeChannels), tubeChannels, numSamples, numChannels, numChannels);
    if (secondStage.isProcessing())
        secondStage.processImpl (const_cast<const float**> (tubeChannels), tubeChannels, numSamples, numChannels, numChannels);

    // While gliding, the gain moves one step per sample, the same for both channels.
    tube.multiplyBy (tubeGain);
    dry.add (tube);

    if (outputStage.isProcessing())
        outputStage.processImpl (const_cast<const float**> (dryChannels), dryChannels, numSamples, numChannels, numChannels);

    juce::dsp::AudioBlock<float> out (output, (size_t) numChannels, (size_t) numSamples);
    out.copyFrom (dry);
    out.multiplyBy (outputGain);

    // numOutputChannels may exceed the two pointers in output; the filter caps it itself and does
    // not read input.
    if (outputFilter.isProcessing())
        outputFilter.processImpl (input, output, numSamples, numInputChannels, numOutputChannels);
}
}
