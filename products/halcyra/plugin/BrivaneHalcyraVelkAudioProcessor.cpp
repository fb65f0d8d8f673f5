/*
 * Runs the core's signal chain inside a JUCE plug-in for mono or stereo hosts. prepareToPlay fixes
 * the largest block the chain may get; processBlock then cleans the input and cuts it into pieces
 * of at most that size, and renderPiece passes each one to the core, in place for stereo or
 * through monoWork for mono. Until prepareToPlay has given a size above zero, audio passes through
 * unchanged. State calls go straight to the core.
 */
#include "BrivaneHalcyraVelkAudioProcessor.h"

#include <products/halcyra/editor/PluginEditor.h>
#include <products/halcyra/modules/Halcyra_ReverbModule.h>

#include <core/HostState.h>
#include <platform/SampleGuard.h>

#include <cmath>
#include <limits>

BrivaneHalcyraVelkAudioProcessor::BrivaneHalcyraVelkAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      core (*this, factory)
{
    bypassParameter = core.getParameterTree().getParameter (brivane::kParameter_GlobalBypass);
    // The chain owns its modules; reverb only points into it. It stays null when no module has
    // that type, which getTailLengthSeconds allows for.
    for (auto& module : core.getSignalChain())
        if (auto* r = dynamic_cast<brivane::Halcyra_ReverbModule*> (module.get()))
            reverb = r;
}

BrivaneHalcyraVelkAudioProcessor::~BrivaneHalcyraVelkAudioProcessor() = default;

void BrivaneHalcyraVelkAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A negative size counts as 0, and processBlock then returns before its loop, whose step of 0
    // would never end.
    preparedBlockSize = juce::jmax (0, samplesPerBlock);
    monoWork.setSize (2, preparedBlockSize);
    monoWork.clear();

    brivane::RenderSpec spec;
    spec.sampleRate = sampleRate;
    spec.numChannels = 2;
    spec.maximumBlockSize = preparedBlockSize;
    core.prepare (spec);
}

double BrivaneHalcyraVelkAudioProcessor::getTailLengthSeconds() const
{
    return reverb != nullptr ? reverb->getTailSeconds() : 0.0;
}

// Expects n to be no more than preparedBlockSize, the length of monoWork; processBlock sees to
// that.
void BrivaneHalcyraVelkAudioProcessor::renderPiece (juce::AudioBuffer<float>& buffer, int start, int n)
{
    renderInfo.numSamples = n;
    renderInfo.isNonRealtime = isNonRealtime();

    if (buffer.getNumChannels() >= 2)
    {
        if (start == 0 && n == buffer.getNumSamples())
        {
            core.render (buffer, renderInfo);
            return;
        }
        // This buffer refers to the host's samples from start on, so the core's result lands in
        // place without a copy back.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        core.render (piece, renderInfo);
        return;
    }

    if (buffer.getNumChannels() == 1)
    {
        // Both chain channels carry the input: the convolution and the width stage are stereo.
        for (int c = 0; c < 2; ++c)
            monoWork.copyFrom (c, 0, buffer, 0, start, n);
        // monoWork keeps its prepared length even for a shorter piece, so renderInfo.numSamples
        // tells how many samples count. Only the left result returns to the host.
        core.render (monoWork, renderInfo);
        buffer.copyFrom (0, start, monoWork, 0, 0, n);
    }
}

void BrivaneHalcyraVelkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    if (preparedBlockSize == 0)
        return;

    // A non-finite sample from upstream would stay in the filters' and the delays' state
    // for good, and reach the output even at Mix 0: it becomes silence here.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        brivane::zeroBeyond (buffer.getWritePointer (c), n, std::numeric_limits<float>::max());

    // The loop below would not run for an empty block, so the chain is called here once with zero
    // samples.
    if (n == 0)
    {
        renderPiece (buffer, 0, 0);
        return;
    }

    // Blocks longer than prepared go through in prepared-size pieces.
    for (int start = 0; start < n; start += preparedBlockSize)
        renderPiece (buffer, start, juce::jmin (preparedBlockSize, n - start));
}

juce::AudioProcessorEditor* BrivaneHalcyraVelkAudioProcessor::createEditor()
{
    return new BrivaneHalcyraVelkAudioProcessorEditor (*this);
}

void BrivaneHalcyraVelkAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    brivane::writeHostState (core, destination);
}

void BrivaneHalcyraVelkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    brivane::readHostState (core, data, sizeInBytes);
}

// Only mono to mono and stereo to stereo pass, so renderPiece needs no case for differing input
// and output.
bool BrivaneHalcyraVelkAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}
