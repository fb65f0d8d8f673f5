/*
 * Drives the chain in revaloProcessor from the host's audio, transport and parameters.
 * parameterChanged only records a value and sets its bit; processBlock first follows the host's
 * position and tempo, then applies the recorded changes, and then runs the audio through the chain
 * in pieces no longer than workingBuffer. Each piece is copied for the waveform view before it is
 * processed and handed over afterwards. The chain is touched by processing calls alone once the
 * constructor is done, while atomics carry values between threads. prepareToPlay must come first,
 * as it sizes the buffers.
 */
#include "BrivaneRevaloAudioProcessor.h"
#include "RevaloParameterIds.h"
#include "editor/BrivaneRevaloAudioProcessorEditor.h"

#include <platform/SampleGuard.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace juce;

namespace
{
    // The order must match the Parameter enum: a position here is also the index into
    // pendingValues and pendingArrival, the bit in pendingMask and the case in applyParameter.
    const String* const listenedIds[] { &kParamSmooth, &kParamMix, &kParamLoop, &kParamMode, &kParamSplitLow,
                                        &kParamSplitHigh, &kParamFadeIn, &kParamFadeOut, &kParamBandSolo,
                                        &kParamPower };

    constexpr double defaultTempo = 120.0;
    constexpr juce::uint32 pauseThresholdMs = 1000;
    // Keeps "Inst", whose time is 0 s, from becoming a switch without any ramp: it fades over 10
    // ms.
    constexpr float minimumFadeSeconds = 0.01f;

    // Index of the "Mode" choice to playback rate; 0.749 rather than 1 / 1.5 is the mode's sound.
    double rateForMode (int index, double current) noexcept
    {
        switch (index)
        {
            case 0:  return 0.749;
            case 1:  return 0.5;
            case 2:  return 0.25;
            default: return current;
        }
    }

    // The positions in these lists are the values the chain receives, so reordering the fade
    // entries means changing fadeChoiceSeconds with them.
    const StringArray loopChoices { "1/16", "1/8 T", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "8 Bars" };
    const StringArray fadeChoices { "Inst", "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "8 Bars", "16 Bars" };

    // Defaults of the chain's settings, as the parameters' defaults give them.
    constexpr int defaultLoopChoice = 5;
    constexpr int defaultModeChoice = 1;
    constexpr int defaultFadeChoice = 4;
    constexpr float defaultSplitLow = 20.0f;
    constexpr float defaultSplitHigh = 20000.0f;
}

BrivaneRevaloAudioProcessor::BrivaneRevaloAudioProcessor (MillisecondClock clock)
    : QVTAudioProcessorBase (BusesProperties()
                                 .withInput ("Input", AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", AudioChannelSet::stereo(), true)),
      millisecondClock (clock ? std::move (clock) : MillisecondClock ([] { return Time::getMillisecondCounter(); }))
{
    // The chain gets its defaults directly, because createParameters marks nothing as pending and
    // a parameter left untouched would otherwise never reach it.
    applyDefaultsToChain();
    createParameters();

    presetModel->extension = "brivane";
    const auto defaultPath = presetModel->getDefaultPresetFile().getFullPathName();
    if (defaultPath.isNotEmpty())
        presetModel->setCurrentPresetPath (defaultPath);
}

// The parameter tree belongs to the base class and outlives this object's own members, so the
// listeners must go before a late change can call into them.
BrivaneRevaloAudioProcessor::~BrivaneRevaloAudioProcessor()
{
    for (const auto* id : listenedIds)
        parameters.removeParameterListener (*id, this);
}

// Has to agree with the defaults in createParameters. Smoothing 0, band solo off and full mix are
// written out in both places; a mix of 1.0 here is the parameter's 100 %.
void BrivaneRevaloAudioProcessor::applyDefaultsToChain()
{
    revaloProcessor.loopChoice = defaultLoopChoice;
    revaloProcessor.updateIntervalLength();

    revaloProcessor.modeRate = rateForMode (defaultModeChoice, revaloProcessor.modeRate);
    revaloProcessor.playbackRateStage.setPlaybackRate (revaloProcessor.modeRate);

    // The default choice is timed at the chain's initial tempo. Both times must be stored before
    // resetEnableRamp reads one of them.
    const auto fade = jmax (minimumFadeSeconds, fadeChoiceSeconds (defaultFadeChoice, revaloProcessor.bpm));
    revaloProcessor.fadeInSeconds = fade;
    revaloProcessor.fadeOutSeconds = fade;
    resetEnableRamp();

    revaloProcessor.playbackRateStage.setSmoothing (0.0f);
    revaloProcessor.playbackRateStage.setSplitLowFrequency (defaultSplitLow);
    revaloProcessor.playbackRateStage.setSplitHighFrequency (defaultSplitHigh);
    revaloProcessor.playbackRateStage.setBandSolo (false);
    revaloProcessor.mixStage.setMix (1.0f);
}

//==============================================================================
NormalisableRange<float> BrivaneRevaloAudioProcessor::getFrequencyRange (float min, float max, float interval)
{
    // Equal steps of the normalised value are equal ratios of frequency. For 20 to 20000 Hz, 0.5
    // gives exp(ln 20 + 0.5 * ln 1000), about 632.46 Hz, which snaps at an interval of 0.1 to
    // 632.5. min must be above 0, max above min and interval not 0, or the logarithms and the two
    // inverses fail.
    const auto logStart = std::log (min);
    const auto logSpan = std::log (max) - std::log (min);
    const auto inverseSpan = 1.0f / logSpan;
    const auto inverseInterval = 1.0f / interval;

    // No conversion lets a NaN through: it reads as the range's start.
    NormalisableRange<float> range (
        min, max,
        [logStart, logSpan] (float, float, float normalised)
        {
            return std::exp (logStart + (std::isnan (normalised) ? 0.0f : normalised) * logSpan);
        },
        [logStart, inverseSpan] (float, float, float value)
        {
            // A value of 0 has the logarithm minus infinity and is limited to 0; a negative one
            // gives NaN and reads as 0 too.
            const auto normalised = (std::log (value) - logStart) * inverseSpan;
            return std::isnan (normalised) ? 0.0f : jlimit (0.0f, 1.0f, normalised);
        },
        [interval, inverseInterval] (float start, float end, float value)
        {
            return std::isnan (value) ? start : jlimit (start, end, start + interval * std::round ((value - start) * inverseInterval));
        });
    range.interval = interval;
    range.skew = 0.25f;
    return range;
}

void BrivaneRevaloAudioProcessor::createParameters()
{
    using Float = AudioParameterFloat;
    using Choice = AudioParameterChoice;
    using Bool = AudioParameterBool;
    const auto id = [] (const String& name) { return ParameterID { name, kParameterVersionHint }; };
    const auto label = [] (const String& text) { return AudioParameterFloatAttributes().withLabel (text); };
    const auto frequencies = getFrequencyRange (20.0f, 20000.0f, 0.1f);

    parameters.createAndAddParameter (std::make_unique<Float> (id (kParamSmooth), "Smooth",
                                                               NormalisableRange<float> (-100.0f, 100.0f, 1.0f), 0.0f, label ("%")));
    parameters.createAndAddParameter (std::make_unique<Float> (id (kParamMix), "Mix",
                                                               NormalisableRange<float> (0.0f, 100.0f, 1.0f), 100.0f, label ("%")));
    parameters.createAndAddParameter (std::make_unique<Choice> (id (kParamLoop), "Loop", loopChoices, defaultLoopChoice));
    parameters.createAndAddParameter (std::make_unique<Choice> (id (kParamMode), "Mode", StringArray { "1.5x", "2x", "4x" },
                                                                defaultModeChoice));
    parameters.createAndAddParameter (std::make_unique<Choice> (id (kParamFadeIn), "Fade In", fadeChoices, defaultFadeChoice));
    parameters.createAndAddParameter (std::make_unique<Choice> (id (kParamFadeOut), "Fade Out", fadeChoices, defaultFadeChoice));
    parameters.createAndAddParameter (std::make_unique<Float> (id (kParamSplitLow), "Split Low", frequencies,
                                                               defaultSplitLow, label ("Hz")));
    parameters.createAndAddParameter (std::make_unique<Float> (id (kParamSplitHigh), "Split High", frequencies,
                                                               defaultSplitHigh, label ("Hz")));
    parameters.createAndAddParameter (std::make_unique<Bool> (id (kParamBandSolo), "Band - Solo", false));
    parameters.createAndAddParameter (std::make_unique<Bool> (id (kParamPower), "Power", true));

    // The tree gets its state once the last parameter has been added.
    parameters.state = ValueTree (Identifier (kProductIdentifier));

    // Filled before the listeners are registered, so this loop cannot overwrite a value that a
    // callback has just stored. No bit is set, so nothing is applied yet.
    for (int i = 0; i < numParameters; ++i)
        pendingValues[(size_t) i].store (parameters.getRawParameterValue (*listenedIds[i])->load());

    for (const auto* parameterId : listenedIds)
        parameters.addParameterListener (*parameterId, this);
}

String BrivaneRevaloAudioProcessor::getProductIdentifier() const
{
    return kProductIdentifier;
}

AudioProcessorEditor* BrivaneRevaloAudioProcessor::createEditor()
{
    return new BrivaneRevaloAudioProcessorEditor (*this, parameters);
}

//==============================================================================
int BrivaneRevaloAudioProcessor::parameterIndex (const String& parameterID) noexcept
{
    // Returns -1 for an identifier that is not in the list, which parameterChanged then leaves to
    // the base class.
    for (int i = 0; i < numParameters; ++i)
        if (parameterID == *listenedIds[i])
            return i;
    return -1;
}

void BrivaneRevaloAudioProcessor::parameterChanged (const String& parameterID, float newValue)
{
    QVTAudioProcessorBase::parameterChanged (parameterID, newValue);

    const auto index = parameterIndex (parameterID);
    if (index < 0)
        return;

    // The value and its place in the order of arrival first, then its bit: whoever takes
    // the bit sees this value or a newer one.
    pendingValues[(size_t) index].store (newValue, std::memory_order_relaxed);
    pendingArrival[(size_t) index].store (arrivals.fetch_add (1, std::memory_order_relaxed), std::memory_order_relaxed);
    // The release here pairs with the acquire in applyPendingParameters and makes the two relaxed
    // stores above visible with the bit. One bit per parameter limits the mask to 32 of them.
    pendingMask.fetch_or (1u << index, std::memory_order_release);
}

void BrivaneRevaloAudioProcessor::applyPendingParameters() noexcept
{
    // Taking and clearing the mask in one step loses no change: one that arrives later sets its
    // bit again and waits for the next call. Several changes of one parameter between two calls
    // are applied once, with the latest value.
    const auto mask = pendingMask.exchange (0, std::memory_order_acquire);
    if (mask == 0)
        return;

    // In the order the changes arrived (by each parameter's latest change): "Power" off and
    // then a new "Fade Out" must end the fade the switch started, not the other way round.
    std::array<int, numParameters> order {};
    int count = 0;
    for (int i = 0; i < numParameters; ++i)
        if ((mask & (1u << i)) != 0)
            order[(size_t) count++] = i;

    // If a arrived as number 4294967295 and b as 0 after the wrap, the difference reads as -1 and
    // a still comes first. A plain comparison would put b first.
    const auto arrival = [this] (int i) { return pendingArrival[(size_t) i].load (std::memory_order_relaxed); };
    // The counter may wrap: compare by difference.
    std::sort (order.begin(), order.begin() + count,
               [&] (int a, int b) { return (std::int32_t) (arrival (a) - arrival (b)) < 0; });

    for (int k = 0; k < count; ++k)
    {
        const auto i = order[(size_t) k];
        applyParameter (i, pendingValues[(size_t) i].load (std::memory_order_relaxed));
    }
}

float BrivaneRevaloAudioProcessor::fadeChoiceSeconds (int choice, double bpm)
{
    // A bar is four beats: 2 s at 120 bpm, so "2 Bars" gives 4 s and "16 Bars" 32 s. An unknown
    // choice counts as one bar. bpm must not be 0.
    const auto bar = (float) (4.0 * 60.0 / bpm);
    switch (choice)
    {
        case 0:  return 0.0f;
        case 1:  return RevaloProcessor::noteDivisionToSeconds (8, bpm);
        case 2:  return RevaloProcessor::noteDivisionToSeconds (11, bpm);
        case 3:  return RevaloProcessor::noteDivisionToSeconds (14, bpm);
        case 4:  return RevaloProcessor::noteDivisionToSeconds (17, bpm);
        case 5:  return RevaloProcessor::noteDivisionToSeconds (19, bpm);
        case 6:  return bar * 2.0f;
        case 7:  return bar * 4.0f;
        case 8:  return bar * 8.0f;
        case 9:  return bar * 16.0f;
        default: return bar;
    }
}

void BrivaneRevaloAudioProcessor::resetEnableRamp() noexcept
{
    // The ramp for the current direction; a running fade ends at once.
    auto& chain = revaloProcessor;
    // A time of 4 s at 48000 Hz makes a ramp of 192000 steps. Call this after either fade time
    // changes, as the ramp keeps its old length until then.
    const auto seconds = chain.enabled ? chain.fadeInSeconds : chain.fadeOutSeconds;
    chain.enableGain.reset ((int) std::floor (seconds * chain.sampleRate));
}

// Runs where no block is being processed, by way of applyPendingParameters. Choices arrive as
// their index in a float, switches as zero or non-zero.
void BrivaneRevaloAudioProcessor::applyParameter (int index, float value) noexcept
{
    // A host may send a NaN: the sound keeps the setting it had.
    if (! std::isfinite (value))
        return;

    auto& chain = revaloProcessor;
    auto& stage = chain.playbackRateStage;

    switch (index)
    {
        case smooth:    stage.setSmoothing (value); break;
        case mix:       chain.mixStage.setMix (value / 100.0f); break;
        case splitLow:  stage.setSplitLowFrequency (value); break;
        case splitHigh: stage.setSplitHighFrequency (value); break;
        case bandSolo:  stage.setBandSolo (value != 0.0f); break;

        case loop:
            // The choice has to be stored before the interval is worked out from it.
            chain.loopChoice = (int) value;
            chain.updateIntervalLength();
            break;

        case mode:
        {
            // Changes that came and went between two blocks leave the loop alone.
            const auto rate = rateForMode ((int) value, chain.modeRate);
            if (rate != chain.modeRate)
            {
                chain.modeRate = rate;
                stage.setPlaybackRate (rate);
            }
            break;
        }

        case fadeIn:
        case fadeOut:
        {
            // At the tempo of this moment; a later tempo change leaves the times as they are.
            const auto seconds = jmax (minimumFadeSeconds, fadeChoiceSeconds ((int) value, chain.bpm));
            (index == fadeIn ? chain.fadeInSeconds : chain.fadeOutSeconds) = seconds;
            // This happens for both fade times, so even a new "Fade Out" while the power is on
            // ends a running fade in.
            resetEnableRamp();
            break;
        }

        case power:
            // Repeating the current state does nothing, so a fade under way is not started again.
            if ((value != 0.0f) != chain.enabled)
                chain.setEnabled (value != 0.0f);
            break;

        default:
            break;
    }
}

//==============================================================================
void BrivaneRevaloAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    QVTAudioProcessorBase::prepareToPlay (newSampleRate, samplesPerBlock);
    // Changes made while no audio ran go in before prepare, so the chain is prepared with its
    // current settings.
    applyPendingParameters();

    // At least one sample, since this length becomes the step of the loop in processBlock and a
    // step of 0 would never advance.
    const auto maxBlock = jmax (1, samplesPerBlock);
    revaloProcessor.prepare (dsp::ProcessSpec { newSampleRate, (uint32) maxBlock, 2 });
    visualiserBlockSize = samplesPerBlock;

    const auto channels = jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    workingBuffer.setSize (2, maxBlock);
    // Sized here for the largest piece, so that processChunk can shrink and regrow it without
    // allocating during playback.
    visualiserBuffer.setSize (channels, maxBlock);
}

void BrivaneRevaloAudioProcessor::releaseResources() {}

void BrivaneRevaloAudioProcessor::reset()
{
    // Called by the host and by processBlock after a pause. followHost resets the chain directly
    // instead, since processBlock applies the pending changes right after it.
    applyPendingParameters();
    revaloProcessor.reset();
}

//==============================================================================
void BrivaneRevaloAudioProcessor::processBlock (AudioBuffer<float>& buffer, MidiBuffer&)
{
    const auto blockStartMs = millisecondClock();
    const ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto inputs = jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto outputs = jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // Outputs without a matching input may hold leftovers from the host; cleared, they also appear
    // silent in the view's copy.
    for (int c = inputs; c < outputs; ++c)
        buffer.clear (c, 0, numSamples);

    // A runaway sample would latch in the chain's recursive filters, which a reset keeps.
    for (int c = 0; c < inputs; ++c)
        brivane::zeroBeyond (buffer.getWritePointer (c), numSamples, brivane::runawayLevel);

    // The host's position first: a change of loop, mode or power realigns the loop to it.
    followHost();
    applyPendingParameters();

    // Time is counted from the end of the last block, so slow processing is no pause. Unsigned
    // subtraction survives the clock's wrap: from 4294967040 to 256 is 512 ms, below the
    // threshold. A gap of exactly 1000 ms does not reset either.
    if (blockStartMs - lastBlockEndMs > pauseThresholdMs)
        reset();

    // Blocks longer than prepared for run in pieces of the prepared size, each on the
    // transport position where it starts. A block of no samples still runs the chain once:
    // a running fade takes its step and the view gets its call.
    const auto chunk = workingBuffer.getNumSamples();
    auto& stage = revaloProcessor.playbackRateStage;
    const auto blockPosition = stage.transportPosition;

    // With 512 samples prepared, a block of 1200 runs as 512, 512 and 176, at positions 0, 512 and
    // 1024 from the block's start. Before prepareToPlay chunk is 0 and the loop is skipped.
    for (int start = 0; chunk > 0 && (start == 0 || start < numSamples); start += chunk)
    {
        stage.transportPosition = blockPosition + start;
        processChunk (buffer, start, jmin (chunk, numSamples - start), inputs, outputs);
    }
    stage.transportPosition = blockPosition;

    powerLevel.store (revaloProcessor.enableGain.getCurrentValue(), std::memory_order_relaxed);
    lastBlockEndMs = millisecondClock();
}

void BrivaneRevaloAudioProcessor::followHost() noexcept
{
    auto* playHead = getPlayHead();
    const auto position = playHead != nullptr ? playHead->getPosition() : Optional<AudioPlayHead::PositionInfo>();

    // Without a play head, or without a finite tempo from it, the chain runs at 120 bpm; without a
    // play head the transport position also stays as it was.
    auto tempo = defaultTempo;
    if (position.hasValue())
        if (const auto hostTempo = position->getBpm(); hostTempo.hasValue() && std::isfinite (*hostTempo))
            tempo = *hostTempo;

    if (playHead != nullptr)
    {
        auto& stage = revaloProcessor.playbackRateStage;
        Optional<int64> time;
        if (position.hasValue())
            if (const auto hostTime = position->getTimeInSamples(); hostTime.hasValue())
                time = (int64) *hostTime;

        // Backwards or lost: restart aligned to where the host is now. Forward jumps are not restarts.
        if (lastTimeInSamples.hasValue() && (! time.hasValue() || *time < *lastTimeInSamples))
        {
            // The position is set before the reset, which aligns the loop to it. After 48000, a
            // time of 24000 restarts and 96000 does not. A lost time restarts once, because
            // lastTimeInSamples is empty from then on.
            stage.transportPosition = time.orFallback (0);
            revaloProcessor.reset();
        }

        lastTimeInSamples = time;
        if (time.hasValue())
            lastKnownTime = *time;
        stage.transportPosition = lastKnownTime;

        const auto playing = position.hasValue() && position->getIsPlaying();
        // Starting and stopping both reset the chain, after the position has been updated above.
        if (playing != wasPlaying)
            revaloProcessor.reset();
        wasPlaying = playing;
    }

    // After the position: a new tempo realigns the loop to where this block starts.
    if (tempo != lastHostTempo)
    {
        // lastHostTempo begins at 0, so the first block passes on even the default 120.
        lastHostTempo = tempo;
        revaloProcessor.setBpm (tempo);
    }
}

void BrivaneRevaloAudioProcessor::processChunk (AudioBuffer<float>& buffer, int start, int numSamples,
                                                int inputs, int outputs) noexcept
{
    // The view's copy: the host's channels as they came in, further outputs already silent.
    const auto viewChannels = jmin (buffer.getNumChannels(), visualiserBuffer.getNumChannels());
    // The last argument keeps the memory already allocated when the size shrinks.
    visualiserBuffer.setSize (viewChannels, numSamples, false, false, true);
    for (int c = 0; c < viewChannels; ++c)
        visualiserBuffer.copyFrom (c, 0, buffer, c, start, numSamples);

    // Always two working channels: mono input feeds both.
    for (int c = 0; c < 2; ++c)
    {
        // Stereo input maps channel to channel. With no input, or more than two channels, the
        // chain runs on silence.
        if (inputs == 1 || inputs == 2)
            workingBuffer.copyFrom (c, 0, buffer, jmin (c, inputs - 1), start, numSamples);
        else
            workingBuffer.clear (c, 0, numSamples);
    }

    const auto processed = jmin (2, outputs);
    auto* const* working = workingBuffer.getArrayOfWritePointers();
    // Input and output are the same pointers: the chain works in place, and the dry input survives
    // only in visualiserBuffer.
    revaloProcessor.processWithFade (working, working, numSamples, processed, processed);

    for (int c = 0; c < processed; ++c)
        buffer.copyFrom (c, start, workingBuffer, c, 0, numSamples);

    handToView();
}

// Runs on the audio thread and never waits. The default sequentially consistent order matters:
// with weaker ordering this side could still read the old view while detachVisualiser reads the
// flag as not raised.
void BrivaneRevaloAudioProcessor::handToView() noexcept
{
    // Raised before the view is looked at, so detachVisualiser either sees the hand-off
    // running and waits, or has cleared the view before it is read here.
    handingToView.store (true);
    if (editorVisible.load())
        if (auto* view = visualiser.load())
            view->pushAudioBuffer (visualiserBuffer, visualiserBlockSize);
    // Lowered only after pushAudioBuffer has returned, since detachVisualiser takes this as leave
    // to let the view be destroyed.
    handingToView.store (false);
}

// The view is cleared before the wait, so a hand-off that begins later finds none. Calling this
// from inside pushAudioBuffer would spin forever, as the flag could not fall.
void BrivaneRevaloAudioProcessor::detachVisualiser() noexcept
{
    editorVisible.store (false);
    visualiser.store (nullptr);
    while (handingToView.load())
        std::this_thread::yield();
}
