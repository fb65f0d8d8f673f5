/*
 * Runs the core's chain between host buffers, upsampled by two when the host rate allows.
 * Preparing fixes the factor and sizes the buffers; each host block then goes through render,
 * which reads the transport, feeds the chain in pieces no longer than the prepared size, guards
 * the output and updates the latency. The pieces share one work buffer, which holds the input, the
 * chain's result and, when oversampling, the samples before and after resampling.
 */
#include "BrivaneFennrowAudioProcessor.h"

#include <products/fennrow/FennrowOutputProtection.h>
#include <products/fennrow/editor/PluginEditor.h>

#include <core/HostState.h>

#include <algorithm>
#include <cmath>

BrivaneFennrowAudioProcessor::BrivaneFennrowAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      core (*this, factory)
{
    // The chain reaches the transport through this pointer, so refilling the member before each
    // block is enough.
    renderInfo.positionInfo = &position;
}

BrivaneFennrowAudioProcessor::~BrivaneFennrowAudioProcessor() = default;

void BrivaneFennrowAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A rate that is not a number compares false, so it runs at the host rate.
    currentFactor = sampleRate <= oversamplingLimit ? configuredFactor : 1;
    // A negative size becomes 0, which render answers with silence.
    preparedBlockSize = juce::jmax (0, samplesPerBlock);

    // The chain sees samples at its own rate: 512 prepared at 48 kHz give 1024 here, at 96 kHz
    // they stay 512.
    const int coreBlockSize = preparedBlockSize * currentFactor;
    workBuffer.setSize (2, coreBlockSize);
    workBuffer.clear();
    renderInfo.auxBuffer.setSize (2, coreBlockSize);
    renderInfo.auxBuffer.clear();

    brivane::RenderSpec spec;
    spec.sampleRate = sampleRate * currentFactor;
    spec.numChannels = 2;
    spec.maximumBlockSize = coreBlockSize;
    core.prepare (spec);

    oversampler.initProcessing (preparedBlockSize);

    // The chain's latency is known once it is prepared: hosts that read it only on
    // activation see the right figure.
    setLatencySamples (computeLatency());
}

void BrivaneFennrowAudioProcessor::reset()
{
    core.reset();
    oversampler.reset();
}

int BrivaneFennrowAudioProcessor::computeLatency() noexcept
{
    const int chainLatency = core.getLatencyInSamples() / currentFactor;
    if (currentFactor == 1)
        return chainLatency;
    return (int) ((float) chainLatency + oversampler.getLatencyInSamples());
}

void BrivaneFennrowAudioProcessor::readPosition() noexcept
{
    // Starting from the defaults keeps an earlier block's values from surviving when the host
    // offers no play head, no position or only some of the fields.
    position.resetToDefault();
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;

    const auto info = playHead->getPosition();
    if (! info.hasValue())
        return;

    position.isPlaying = info->getIsPlaying();
    position.isRecording = info->getIsRecording();
    position.isLooping = info->getIsLooping();
    position.bpm = info->getBpm().orFallback (position.bpm);
    position.timeInSamples = info->getTimeInSamples().orFallback (0);
    position.timeInSeconds = info->getTimeInSeconds().orFallback (0.0);
    position.ppqPosition = info->getPpqPosition().orFallback (0.0);
    position.ppqPositionOfLastBarStart = info->getPpqPositionOfLastBarStart().orFallback (0.0);
    if (const auto signature = info->getTimeSignature())
    {
        position.timeSigNumerator = signature->numerator;
        position.timeSigDenominator = signature->denominator;
    }
}

void BrivaneFennrowAudioProcessor::readInput (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    if (outputs == 0 || n <= 0)
        return;

    // A mono input feeds both work channels (in mono to mono as well, so that the
    // second channel never carries the chain's own output back into it).
    for (int c = 0; c < 2; ++c)
    {
        const int source = inputs >= 2 ? c : 0;
        // An input channel the buffer lacks becomes silence, since the work buffer still holds the
        // previous piece's output.
        if (source < buffer.getNumChannels())
            workBuffer.copyFrom (c, 0, buffer, source, start, n);
        else
            workBuffer.clear (c, 0, n);

        fennrow::FennrowOutputProtection::replaceNonFinite (workBuffer.getWritePointer (c), n);
    }
}

void BrivaneFennrowAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    readInput (buffer, start, n);

    if (currentFactor == 1)
    {
        renderInfo.numSamples = n;
        renderInfo.auxBuffer.clear (0, n);
        core.render (workBuffer, renderInfo);
    }
    else
    {
        // Both work channels go through the oversampler, so its state stays continuous
        // whatever the layout.
        float* left = workBuffer.getWritePointer (0);
        float* right = workBuffer.getWritePointer (1);
        oversampler.processSamplesUp (left, right, n);
        // Twice n fits, as n is at most the prepared size and the buffers were made for twice
        // that.
        const int upSamples = 2 * n;

        renderInfo.numSamples = upSamples;
        std::copy_n (oversampler.upLeft(), upSamples, left);
        std::copy_n (oversampler.upRight(), upSamples, right);
        renderInfo.auxBuffer.clear (0, upSamples);
        core.render (workBuffer, renderInfo);

        oversampler.processSamplesDown (left, right, left, right, n);
        renderInfo.numSamples = n;
    }

    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, start, workBuffer, c, 0, n);
}

void BrivaneFennrowAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Only this flag differs from the normal path, so the chain and the oversampler keep running
    // while the host bypasses.
    core.setHostBypassed (true);
    render (buffer, midi);
}

void BrivaneFennrowAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    core.setHostBypassed (false);
    render (buffer, midi);
}

void BrivaneFennrowAudioProcessor::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    // Nothing is prepared: the output is silence, and a step of 0 would keep the loop below from
    // ending.
    if (preparedBlockSize == 0)
    {
        buffer.clear();
        return;
    }

    // Read once for the whole block: 1200 samples with 512 prepared go through as 512, 512 and
    // 176, all with this position.
    readPosition();

    // Longer blocks than prepared (offline bounces) go through in prepared-size pieces; a
    // block of no samples still goes through the chain once.
    for (int start = 0; start == 0 || start < n; start += preparedBlockSize)
        processChunk (buffer, start, juce::jmin (preparedBlockSize, n - start));

    fennrow::FennrowOutputProtection::process (buffer, n);

    // Picks up a latency the chain changed while running; JUCE tells the host only when the figure
    // differs.
    setLatencySamples (computeLatency());
}

juce::AudioProcessorEditor* BrivaneFennrowAudioProcessor::createEditor()
{
    return new BrivaneFennrowAudioProcessorEditor (*this);
}

void BrivaneFennrowAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    brivane::writeHostState (core, destination);
}

void BrivaneFennrowAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    brivane::readHostState (core, data, sizeInBytes);
}

bool BrivaneFennrowAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    // Mono to mono, stereo to stereo and mono to stereo pass; stereo to mono and a disabled bus do
    // not.
    return monoOrStereo (input) && monoOrStereo (output)
           && (input == output || (input == juce::AudioChannelSet::mono() && output == juce::AudioChannelSet::stereo()));
}
