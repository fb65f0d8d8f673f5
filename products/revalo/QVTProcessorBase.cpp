/*
 * Switches a processor in and out with a linear crossfade, so that turning it on or off does not
 * cut the signal. A block enters through processWithFade or process; both split oversized blocks,
 * and with the ramp at rest they either run the derived class's processing or leave the block
 * untouched. While the ramp moves, both go through fadeBlock, which processes a copy and mixes it
 * with the dry signal. The enabled flag and enableGain together choose the path, and prepare must
 * run first because it sizes the scratch buffers.
 */
#include "QVTProcessorBase.h"

#include <cmath>

namespace juce
{
    void QVTProcessorBase::prepare (int newMaximumBlockSize, double newSampleRate)
    {
        jassert (newSampleRate > 0.0);
        prepared = true;
        sampleRate = newSampleRate;
        inverseSampleRate = 1.0 / newSampleRate;
        maximumBlockSize = newMaximumBlockSize;

        enableGain.reset (rampStepsFor (enabled ? fadeInSeconds : fadeOutSeconds));

        preparedBlockSize = jmax (1, newMaximumBlockSize);
        // The contents after resizing are unspecified, which is fine because fadeBlock copies
        // input into both buffers before reading them.
        fadeDry.setSize (maxChannels, preparedBlockSize, false, false, true);
        fadeWet.setSize (maxChannels, preparedBlockSize, false, false, true);
    }

    void QVTProcessorBase::setMaximumBlockSize (int newMaximumBlockSize)
    {
        // Only the recorded size changes; the scratch buffers and the chunk length stay as prepare
        // left them.
        maximumBlockSize = newMaximumBlockSize;
    }

    void QVTProcessorBase::setBpm (double newBpm)
    {
        // Host tempos are outside input: a zero, negative or non-finite one keeps the last tempo.
        if (std::isfinite (newBpm) && newBpm > 0.0)
            bpm = jlimit (minimumBpm, maximumBpm, newBpm);
    }

    void QVTProcessorBase::setEnabledWithoutFade (bool on)
    {
        // The ramp is left alone, so with the gain at rest the next block switches at once.
        enabled = on;
    }

    void QVTProcessorBase::setEnabled (bool on)
    {
        enabled = on;

        // With equal times the ramp keeps its length, so a reversal continues from the current gain.
        if (fadeInSeconds != fadeOutSeconds)
            enableGain.reset (rampStepsFor (on ? fadeInSeconds : fadeOutSeconds));

        // The target is set after reset, because reset ends a ramp at its target; the other order
        // would skip the fade.
        enableGain.setTargetValue (on ? 1.0f : 0.0f);
    }

    int QVTProcessorBase::rampStepsFor (float seconds) const
    {
        // Rounds down: 0.01f is slightly below 0.01, so at 44100 Hz the result is 440 steps, not
        // 441.
        return (int) std::floor (seconds * sampleRate);
    }

    void QVTProcessorBase::processDryPath (const float* const*, float* const*, int, int, int) {}
    void QVTProcessorBase::processSample (float&, int) {}
    void QVTProcessorBase::processContext (dsp::ProcessContextReplacing<float>) {}
    void QVTProcessorBase::fadeOutFinished() {}

    void QVTProcessorBase::processSamples (float* const* channels, int numSamples, int, int numChannels)
    {
        if (numChannels < 1 || numSamples < 1)
            return;

        // Runs one whole channel before the next, so a processSample override must not expect the
        // channels interleaved.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                processSample (channels[c][i], c);
    }

    void QVTProcessorBase::processWithFade (const float* const* input, float* const* output,
                                            int numSamples, int numInputChannels, int numChannels)
    {
        if (! prepared)
            return;

        numChannels = jlimit (0, maxChannels, numChannels);

        // A block longer than prepared for runs in chunks, so no buffer below is overrun.
        if (numSamples > preparedBlockSize)
        {
            const float* inputs[maxChannels] = {};
            float* outputs[maxChannels] = {};

            // With 64 prepared, a block of 150 runs as 64, 64 and 22. Each chunk checks the ramp
            // anew, so a fade can end in one chunk and the next takes the steady path.
            for (int start = 0; start < numSamples; start += preparedBlockSize)
            {
                for (int c = 0; c < numChannels; ++c)
                {
                    inputs[c] = input[c] + start;
                    outputs[c] = output[c] + start;
                }
                processWithFade (inputs, outputs, jmin (preparedBlockSize, numSamples - start),
                                 numInputChannels, numChannels);
            }
            return;
        }

        if (! enableGain.isSmoothing())
        {
            if (enabled)
                processBlock (input, output, numSamples, numInputChannels, numChannels);
            // When off, nothing is written; as the blocks are in place, the output already holds
            // the dry signal.
            return;
        }

        fadeBlock (input, output, numSamples, numChannels, [&] (float* const* wet)
        {
            processBlock (wet, wet, numSamples, numInputChannels, numChannels);
        });
    }

    void QVTProcessorBase::process (dsp::ProcessContextReplacing<float> context)
    {
        if (! prepared)
            return;

        auto block = context.getOutputBlock();
        const auto numSamples = (int) block.getNumSamples();

        if (numSamples > preparedBlockSize)
        {
            for (int start = 0; start < numSamples; start += preparedBlockSize)
            {
                auto part = block.getSubBlock ((size_t) start, (size_t) jmin (preparedBlockSize, numSamples - start));
                dsp::ProcessContextReplacing<float> partContext (part);
                // A new context starts with the bypass flag cleared, so it is carried over to each
                // chunk.
                partContext.isBypassed = context.isBypassed;
                process (partContext);
            }
            return;
        }

        if (! enableGain.isSmoothing())
        {
            if (enabled)
                processContext (context);
            return;
        }

        // The scratch buffers hold maxChannels channels, so the fade covers no more than that.
        const auto numChannels = jmin (maxChannels, (int) block.getNumChannels());
        float* channels[maxChannels] = {};

        for (int c = 0; c < numChannels; ++c)
            channels[c] = block.getChannelPointer ((size_t) c);

        fadeBlock (channels, channels, numSamples, numChannels, [&] (float* const* wet)
        {
            dsp::AudioBlock<float> wetBlock (wet, (size_t) numChannels, (size_t) numSamples);
            processContext (dsp::ProcessContextReplacing<float> (wetBlock));
        });
    }

    // Needs numSamples within preparedBlockSize and numChannels within maxChannels. The dry copy
    // is taken first because output may be the same memory as input.
    template <typename ProcessWet>
    void QVTProcessorBase::fadeBlock (const float* const* input, float* const* output, int numSamples,
                                      int numChannels, ProcessWet&& processWet)
    {
        // A block in a fade takes numSamples + 1 steps of the ramp: its first gain, then numSamples more.
        const auto g0 = enableGain.getNextValue();
        const auto g1 = enableGain.skip (numSamples);

        float* dry[maxChannels] = {};
        float* wet[maxChannels] = {};

        for (int c = 0; c < numChannels; ++c)
        {
            dry[c] = fadeDry.getWritePointer (c);
            wet[c] = fadeWet.getWritePointer (c);

            if (numSamples > 0)
            {
                FloatVectorOperations::copy (dry[c], input[c], numSamples);
                FloatVectorOperations::copy (wet[c], input[c], numSamples);
            }
        }

        processWet (wet);

        if (numSamples > 0)
        {
            // From 0 with 440 steps, a 64-sample block gets g0 = 1/440 and g1 = 65/440, so step is
            // 1/440 and the last sample uses 64/440. If the ramp ends inside the block, g1 is the
            // target and the change is spread over the whole block.
            const auto step = (g1 - g0) / (float) numSamples;

            for (int c = 0; c < numChannels; ++c)
            {
                auto* out = output[c];

                // The gains are equal when the first step was the last one of the ramp.
                if (g0 == g1)
                {
                    const auto dryGain = 1.0f - g0;
                    for (int i = 0; i < numSamples; ++i)
                        out[i] = dry[c][i] * dryGain + wet[c][i] * g0;
                }
                else
                {
                    auto g = g0;
                    for (int i = 0; i < numSamples; ++i, g += step)
                        out[i] = dry[c][i] * (1.0f - g) + wet[c][i] * g;
                }
            }
        }

        finishFadeIfDone();
    }

    void QVTProcessorBase::finishFadeIfDone()
    {
        // Checked after the mix, so an override of fadeOutFinished can clear state that the final
        // faded block still needed.
        if (! enableGain.isSmoothing() && ! enabled)
            fadeOutFinished();
    }
}
