#include "RevaloProcessor.h"

#include <products/revalo/NoteDivision.h>

#include <limits>

using namespace juce;

RevaloProcessor::RevaloProcessor()
{
    updateIntervalLength();
}

float RevaloProcessor::noteDivisionToSeconds (int code, double bpm)
{
    return (float) revalo::noteDivisionSeconds (code, bpm);
}

void RevaloProcessor::prepare (const dsp::ProcessSpec& spec)
{
    QVTProcessorBase::prepare ((int) spec.maximumBlockSize, spec.sampleRate);
    inputGain.prepare (spec);
    outputGain.prepare (spec);
    mixStage.prepare (spec);

    // The interval in samples depends on the rate: recompute it before the stage sizes its lines.
    updateIntervalLength();
    playbackRateStage.prepare (spec);

    dryCopy.setSize (maxChannels, jmax (1, maximumBlockSize), false, false, true);
}

void RevaloProcessor::reset()
{
    playbackRateStage.reset();
}

void RevaloProcessor::setBpm (double newBpm)
{
    QVTProcessorBase::setBpm (newBpm);
    updateIntervalLength();
}

void RevaloProcessor::setEnabled (bool on)
{
    // A freshly enabled effect starts on the host's interval grid, from fresh audio: the
    // stage rested while off, and its lines still hold what came before the switch-off.
    if (on && ! enableGain.isSmoothing())
        playbackRateStage.reset();

    QVTProcessorBase::setEnabled (on);
}

void RevaloProcessor::updateIntervalLength()
{
    const auto division = revalo::loopDivisionForChoice (loopChoice);
    constexpr auto largest = (float) (std::numeric_limits<int>::max() / 16);

    const auto seconds = noteDivisionToSeconds (division.code, bpm);
    auto samples = (int) jlimit (0.0f, largest, (float) (seconds * sampleRate));

    if (division.multiplier != 1)
        samples = (int) jlimit (0.0f, largest, (float) samples * (float) division.multiplier);

    playbackRateStage.setIntervalLength (jmax (1, samples));
}

void RevaloProcessor::processBlock (const float* const* input, float* const* output,
                                    int numSamples, int numInputChannels, int numChannels)
{
    numChannels = jmin (numChannels, maxChannels);
    numSamples = jmin (numSamples, dryCopy.getNumSamples());

    // The dry copy is taken before the input gain.
    if (numSamples > 0)
        for (int c = 0; c < numChannels; ++c)
            dryCopy.copyFrom (c, 0, input[c], numSamples);

    inputGain.processWithFade (input, output, numSamples, numInputChannels, numChannels);
    playbackRateStage.processWithFade (input, output, numSamples, numInputChannels, numChannels);
    mixStage.processWithFade (dryCopy.getArrayOfReadPointers(), output, numSamples, numInputChannels, numChannels);
    outputGain.processWithFade (input, output, numSamples, numInputChannels, numChannels);
}
