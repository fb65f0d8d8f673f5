/*
 * Distorts a copy of the block and blends it with the dry signal. render sets the targets for the
 * chosen mode, returns early when restsOn finds that silence would stay silence, and otherwise
 * fills wetBuffer, runs renderDrive or the tube stage on it and mixes sample by sample. prepare
 * has to come first, since the size of wetBuffer limits the samples and channels handled.
 */
#include "fennrow_SaturationModule.h"
#include "ParameterValue.h"

#include <platform/Silence.h>

#include <cmath>

namespace fennrow
{
fennrow_SaturationModule::fennrow_SaturationModule() : brivane::ModuleBase ("Saturation", "Saturation") {}

brivane::ParameterList fennrow_SaturationModule::getParameterList()
{
    const auto& id = moduleInfo.id;
    brivane::ParameterList list;
    list.add (brivane::createChoiceParameter (id + "Mode", "Saturation Mode", { "Tube", "Drive" }, 0));
    list.add (brivane::createContinuousParameter (id + "Depth", "Saturation Depth", { 0.0f, 1.0f }, 0.0f,
                                                  brivane::ParameterMapping::linear,
                                                  brivane::ParameterUnit::normalisedPercent));
    return list;
}

void fennrow_SaturationModule::prepare (brivane::RenderSpec& spec)
{
    depthRamp.prepare (spec.sampleRate);
    mixRamp.prepare (spec.sampleRate);

    juce::dsp::ProcessSpec processSpec;
    processSpec.sampleRate = spec.sampleRate;
    processSpec.maximumBlockSize = (juce::uint32) juce::jmax (0, spec.maximumBlockSize);
    processSpec.numChannels = (juce::uint32) juce::jmax (0, spec.numChannels);
    tubeStage.prepare (processSpec);

    wetBuffer.setSize (juce::jmax (0, spec.numChannels), juce::jmax (0, spec.maximumBlockSize));
    wetBuffer.clear();
}

void fennrow_SaturationModule::reset()
{
    depthRamp.reset();
    mixRamp.reset();
    tubeStage.reset();
}

void fennrow_SaturationModule::renderDrive (int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = depthRamp.next();
        // At g = 0 the factor k is 1 and the level -6 dB; at g = 1 they are 8.965 and -10 dB, so
        // harder drive is offset by a lower output.
        const double k = (double) g * 2.95 * 2.7 + 1.0;
        const float level = juce::Decibels::decibelsToGain (-4.0f * g - 6.0f);

        for (int c = 0; c < numChannels; ++c)
        {
            float* w = wetBuffer.getWritePointer (c);
            w[i] = (float) (std::tanh ((double) w[i] * k) * (double) level);
        }
    }
}

// On silence the wet copy is the block itself, to the sign of each zero: tanh and the
// tube at rest keep it, and so does the mix while both weights are in 0..1 (a depth
// outside, NaN included, is left to the full path). Ramps at rest give their targets.
bool fennrow_SaturationModule::restsOn (const juce::AudioBuffer<float>& buffer, int numChannels, int n, int mode,
                                        float depth) noexcept
{
    // A gliding ramp needs a step per sample, more than the single step render takes on this path.
    // The tube is asked only when it is processing, as render skips it otherwise. The scan of the
    // samples comes last because it costs the most.
    if (n <= 0 || ! (depth >= 0.0f && depth <= 1.0f) || mixRamp.isGliding()
        || (mode == drive && depthRamp.isGliding())
        || (mode == tube && tubeStage.isProcessing() && ! tubeStage.restsOnSilence()))
        return false;

    return brivane::isSilent (buffer.getArrayOfReadPointers(), numChannels, n);
}

void fennrow_SaturationModule::render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info)
{
    const int n = juce::jmin (info.numSamples, wetBuffer.getNumSamples());
    const int numChannels = juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels());
    const int mode = (int) parameterValue (moduleInfo, 0);
    const float depth = parameterValue (moduleInfo, 1);

    if (mode == drive)
    {
        depthRamp.setTarget (depth);
    }
    else if (mode == tube && ! (depth == driveDepth))
    {
        // (1 - e^(-2d)) / (1 - e^(-2)): 0 at depth 0, 1 at depth 1.
        const float amount = (115.651764f - 115.651764f * std::pow (0.135335281f, depth)) / 100.0f;
        // The curve rises fastest at the bottom: depth 0.25 already gives about 0.455. driveDepth
        // starts as NaN, which equals nothing, so the first block in tube mode sets the drive.
        tubeStage.setDrive (amount);
        driveDepth = depth;
    }

    // Depth 0.1 gives a wet share of 0.4, and depth 0 leaves the signal dry.
    mixRamp.setTarget (depth < 0.25f ? 4.0f * depth : 1.0f);

    if (restsOn (buffer, numChannels, n, mode, depth))
    {
        // The block comes out as it went in; the ramps take the step the loops would.
        mixRamp.next();
        if (mode == drive)
            depthRamp.next();
        return;
    }

    // The block itself stays untouched as the dry side of the mix. When no stage runs below, the
    // copy equals it and the mix blends the signal with itself.
    for (int c = 0; c < numChannels; ++c)
        wetBuffer.copyFrom (c, 0, buffer, c, 0, n);

    if (mode == drive)
    {
        renderDrive (numChannels, n);
    }
    else if (mode == tube && tubeStage.isProcessing())
    {
        auto** wet = const_cast<float**> (wetBuffer.getArrayOfWritePointers());
        // Input and output are the same pointers, so the tube works in place on the wet copy.
        tubeStage.processImpl (const_cast<const float**> (wet), wet, n, numChannels, numChannels);
    }

    for (int i = 0; i < n; ++i)
    {
        const float m = mixRamp.next();
        for (int c = 0; c < numChannels; ++c)
        {
            float* x = buffer.getWritePointer (c);
            const float w = wetBuffer.getSample (c, i);
            // The weights add up to 1: m = 0.4 takes 0.6 of the dry sample and 0.4 of the wet one.
            x[i] = (float) ((double) x[i] * (1.0 - (double) m) + (double) (w * m));
        }
    }
}
}
