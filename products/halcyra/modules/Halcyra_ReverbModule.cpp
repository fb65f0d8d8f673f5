/*
 * Turns a block into a fully wet one, in place: drive first, then filters and one modulation
 * effect, each before or after the convolution. render cuts long blocks into pieces of at most
 * pieceSize, and renderPiece refreshes the targets from the parameters before it runs the stages.
 * A worker also uses the convolution engine, so renderConvolution has to acquire it and otherwise
 * fades its output across the gap. prepare must come before render, which leaves the buffer alone
 * while pieceSize is 0.
 */
#include "Halcyra_ReverbModule.h"

#include "HalcyraParameters.h"

#include <platform/Silence.h>

#include <HalcyraImpulses.h>

#include <cmath>

namespace brivane
{
namespace
{
    // The mode number is the index here, in the durations below and in the files handed to the
    // convolution, so the three must keep the same order.
    const char* const impulseFiles[] { "Halcyra.wav", "Hall Long.aif", "Spring 1.wav" };
    // Frames of each built-in response at 44.1 kHz, for the tail before one is processed.
    constexpr double impulseSeconds[] { 219395.0 / 44100.0, 1157192.0 / 44100.0, 143156.0 / 44100.0 };

    // The responses where the binary keeps them: no instance copies them.
    std::vector<ConvolutionReverb::ImpulseFile> builtInImpulses()
    {
        std::vector<ConvolutionReverb::ImpulseFile> files;
        for (const auto* name : impulseFiles)
        {
            ConvolutionReverb::ImpulseFile file;
            for (int i = 0; i < HalcyraImpulses::namedResourceListSize; ++i)
            {
                const auto* resource = HalcyraImpulses::namedResourceList[i];
                int bytes = 0;
                if (juce::String (name) == HalcyraImpulses::getNamedResourceOriginalFilename (resource))
                    if (const auto* data = HalcyraImpulses::getNamedResource (resource, bytes))
                        file = { data, (size_t) bytes };
            }
            // A name without a match still adds an empty entry, which keeps the later files at the
            // index of their mode.
            files.push_back (file);
        }
        return files;
    }

    // Size 0 gives 0.5, Size 0.5 leaves the length as it is (1.0) and Size 1 gives 1.5.
    float stretchFor (float size) noexcept { return juce::jlimit (0.5f, 1.5f, size + 0.5f); }
}

Halcyra_ReverbModule::Halcyra_ReverbModule()
    : ModuleBase ("Halcyra", "Halcyra"), modeId (moduleInfo.id + "Mode"), decayId (moduleInfo.id + "ImpulseDecay")
{
    convolution.setBuiltInImpulses (builtInImpulses());
    highPassFilter.mode = SVFilter::highPass;
    lowPassFilter.mode = SVFilter::lowPass;
    highPassFilter.resonance.setTarget (0.0f);
    lowPassFilter.resonance.setTarget (0.0f);
}

Halcyra_ReverbModule::~Halcyra_ReverbModule() = default;

float Halcyra_ReverbModule::value (size_t index) const noexcept { return parameterValue (moduleInfo, index); }

ParameterList Halcyra_ReverbModule::getParameterList()
{
    const auto& id = moduleInfo.id;
    const auto continuous = [&id] (const char* suffix, const char* name, float low, float high, float defaultValue,
                                   ParameterMapping mapping, ParameterUnit unit)
    {
        return createContinuousParameter (id + suffix, name, { low, high }, defaultValue, mapping, unit, CoreRevision::reverb);
    };
    using M = ParameterMapping;
    using U = ParameterUnit;

    // The order is that of the Parameter enum, because value() finds a parameter by position. A
    // new entry needs the same place in both.
    ParameterList list;
    list.add (createChoiceParameter (id + "Mode", "Mode", kHalcyraImpulses, 0));
    list.add (continuous ("ImpulseDecay", "Decay", 0.0f, 1.0f, 1.0f, M::linear, U::normalisedPercent));
    list.add (continuous ("Size", "Size", 0.0f, 1.0f, 0.5f, M::linear, U::normalisedPercent));
    list.add (continuous ("Predelay", "Predelay", 0.0f, 250.0f, 0.0f, M::linear, U::milliseconds));
    list.add (continuous ("Damping", "Damping", -1.0f, 1.0f, 0.0f, M::linear, U::normalisedPercent));
    list.add (createBoolParameter (id + "FXPreReverb", "FXPreReverb", false));
    list.add (createChoiceParameter (id + "FXMode", "FX Mode", { "Pitch", "Chorus", "Flanger", "Phaser" }, 0));
    list.add (continuous ("FXRate", "FX Rate", 0.05f, 5.0f, 0.23f, M::quadratic, U::hertz));
    list.add (continuous ("FXDepth", "FX Depth", 0.0f, 1.0f, 0.0f, M::linear, U::normalisedPercent));
    list.add (continuous ("Distortion", "Distortion", 0.0f, 1.0f, 0.0f, M::linear, U::normalisedPercent));
    list.add (continuous ("HPF", "HPF", 10.0f, 22000.0f, 10.0f, M::synthFilter, U::hertz));
    list.add (continuous ("LPF", "LPF", 10.0f, 22000.0f, 22000.0f, M::synthFilter, U::hertz));
    list.add (createBoolParameter (id + "FilterPreReverb", "FilterPreReverb", false));
    return list;
}

void Halcyra_ReverbModule::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Compared with ids made once: automation calls this on the audio thread.
    if (parameterId == modeId)
    {
        loadImpulse ((int) newValue);
    }
    else if (parameterId == decayId)
    {
        // The envelope is shaped when a response is decoded: decode the current one again.
        convolution.wantedSettings.setDecay (newValue);
        // Requested only after the new decay is stored, so that the decoding this starts finds it.
        loadImpulse ((int) value (mode));
    }
}

void Halcyra_ReverbModule::loadImpulse (int index)
{
    // Lock- and allocation-free, so automation may change the mode on the audio thread.
    convolution.requestImpulse (index);
}

void Halcyra_ReverbModule::prepare (RenderSpec& spec)
{
    const int channels = juce::jmax (0, (int) spec.numChannels);
    // The work buffers below get this length, so no stage may be handed more samples at once.
    pieceSize = juce::jlimit (0, maxSubBlock, (int) spec.maximumBlockSize);
    const auto sr = (float) spec.sampleRate;

    convolution.prepareEngine ((int) spec.sampleRate, channels, pieceSize);
    processedTailSeconds.store (-1.0f);

    for (auto* effect : effects())
        effect->prepare (sr, channels, pieceSize);
    effectFader.ramp.prepare (spec.sampleRate);
    effectBuffer.setSize (channels, pieceSize);
    effectBuffer.clear();

    highPassFilter.prepare (spec);
    lowPassFilter.prepare (spec);

    driveRamp.prepare (spec.sampleRate);
    driveMix.ramp.prepare (spec.sampleRate);
    driveBuffer.setSize (channels, pieceSize);
    driveBuffer.clear();

    // At 44.1 kHz this is 220 samples (220.5 truncated); the minimum of 1 keeps the divisions by
    // it valid. A gapFadeIn equal to the length means that no fade-in is pending.
    gapFadeLength = juce::jmax (1, (int) (gapFadeSeconds * spec.sampleRate));
    gapFadeOut = 0;
    gapFadeIn = gapFadeLength;
    skipping = false;
    lastWet[0] = lastWet[1] = 0.0f;

    // Follows the filters' prepare, since the cutoff limits use their sample rate, and precedes
    // the request, so that the response is processed with current settings.
    updateParameters();
    loadImpulse ((int) value (mode));
}

void Halcyra_ReverbModule::reset()
{
    // Delay lines clear; oscillator phases and the phasers' stages carry on.
    for (auto* effect : effects())
        effect->reset();
    highPassFilter.reset();
    lowPassFilter.reset();
    driveRamp.reset();
    driveMix.ramp.reset();
}

void Halcyra_ReverbModule::updateParameters()
{
    auto& wanted = convolution.wantedSettings;
    const float d = value (impulseDecay), s = value (size), p = value (predelay), D = value (damping);
    wanted.setDecay (d);
    wanted.setStretch (stretchFor (s));
    // A NaN would pass through jlimit, and converting it to an integer is undefined, so a
    // non-finite pre-delay becomes 0 first.
    wanted.setPredelayMs ((int32_t) juce::jlimit (0.0f, 250.0f, std::isfinite (p) ? p : 0.0f));
    // Negative damping lowers the low-pass and positive damping raises the high-pass, so at most
    // one leaves its widest setting. The low-pass is at 20000 Hz for 0, 3125 Hz for -0.5 (0.0625 *
    // 18000 + 2000) and 2000 Hz for -1.
    const float a = D > 0.0f ? 1.0f : D + 1.0f;
    wanted.setLowPassHz (a * a * a * a * 18000.0f + 2000.0f);
    const float h = juce::jmax (D, 0.0f);
    // The square gives 197.5 Hz for damping 0.5 and 760 Hz for 1.
    wanted.setHighPassHz (h * h * 750.0f + 10.0f);
    wanted.setReverse (false);

    const float rate = value (fxRate), depth = value (fxDepth);
    pitchEffect.setTargets (0.015f, 0.0f, rate, depth, 1.0f);
    chorusEffect.setTargets (0.015f, 0.0f, rate, depth, 1.0f);
    flangerEffect.setTargets (0.001f, 0.4f, rate, depth, 1.0f);
    phaserEffect.setTargets (909.0f, 0.65f, rate, depth, 1.0f);
    phaserEffect.stages = 8;

    highPassFilter.cutoff.setTarget (limitedCutoff (value (hpf), highPassFilter.getSampleRate()));
    lowPassFilter.cutoff.setTarget (limitedCutoff (value (lpf), lowPassFilter.getSampleRate()));

    const float x = value (distortion);
    // Distortion 0.1 gives a gain of 1.95 and a blend of 0.4. From 0.25 up the blend target stays
    // at 1 and only the gain still rises, to 10.5.
    driveRamp.setTarget (1.0f + 9.5f * x);
    driveMix.setTarget (x < 0.25f ? 4.0f * x : 1.0f);
}

void Halcyra_ReverbModule::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    const int n = juce::jlimit (0, buffer.getNumSamples(), info.numSamples);
    if (pieceSize <= 0)
        return;

    if (n <= pieceSize)
    {
        renderPiece (buffer, info);
        return;
    }

    // Longer blocks than the engine and the work arrays take go through in pieces; the
    // buffer below only refers to the block's channels.
    pieceInfo.isNonRealtime = info.isNonRealtime;
    for (int start = 0; start < n; start += pieceSize)
    {
        pieceInfo.numSamples = juce::jmin (pieceSize, n - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, pieceInfo.numSamples);
        renderPiece (piece, pieceInfo);
    }
}

void Halcyra_ReverbModule::renderPiece (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    const int n = juce::jlimit (0, juce::jmin (buffer.getNumSamples(), pieceSize), info.numSamples);
    // The later stages take their length from info, so the clamped count has to be stored before
    // they run.
    info.numSamples = n;

    updateParameters();
    const bool fxPre = value (fxPreReverb) != 0.0f;
    const bool filterPre = value (filterPreReverb) != 0.0f;
    const int effect = (int) value (fxMode);
    const float depth = value (fxDepth);

    // With both switches on, the filters run before the effect; with both off, the effect runs
    // before the filters.
    renderDrive (buffer, n);
    if (filterPre)
        renderFilters (buffer, info);
    if (fxPre)
        renderFX (effect, depth, buffer, info);
    renderConvolution (buffer, info);
    if (! fxPre)
        renderFX (effect, depth, buffer, info);
    if (! filterPre)
        renderFilters (buffer, info);
}

// The level falls as the gain rises, which offsets part of the added loudness: exp(-0.15 g) is
// about 0.86 at gain 1 and 0.21 at 10.5.
float Halcyra_ReverbModule::driveLevel (float g) noexcept { return (float) std::exp ((double) (g * -3.0f) * 0.05); }

float Halcyra_ReverbModule::drive (float x, float g, float k) noexcept
{
    // The two halves mirror each other and level off at k and -k. For g = 1, x = 1 and k = 0.86
    // the result is about 0.54.
    const float y = g * x;
    return y > 0.0f ? k * (1.0f - std::exp (-y)) : k * (std::exp (y) - 1.0f);
}

void Halcyra_ReverbModule::renderDrive (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int channels = juce::jmin (buffer.getNumChannels(), driveBuffer.getNumChannels());
    // Zeros that a still drive turns into zeros, blended in unchanged: only the ramps move.
    const auto zerosGiveZeros = [] (float g) { return bitsClear (drive (0.0f, g, driveLevel (g))); };
    // The shortcut holds only for a settled gain, an all-zero block and a blend at rest.
    // zerosStayZeros remembers its answer, so the curve is tried again only when the gain changes.
    if (driveRamp.stepsLeft == 0 && zerosStayZeros (driveRamp.target, zerosGiveZeros)
        && bitsClear (buffer.getArrayOfReadPointers(), channels, n) && driveMix.restsOnZeros (n))
    {
        driveRamp.advance (n);
        return;
    }

    // The curve works on a copy because the blend at the end still needs the undriven signal in
    // buffer.
    for (int c = 0; c < channels; ++c)
        driveBuffer.copyFrom (c, 0, buffer, c, 0, n);

    auto* const* samples = driveBuffer.getArrayOfWritePointers();
    for (int i = 0; i < n; ++i)
    {
        // Drawn once per frame, outside the channel loop: inside it, the ramp would run faster
        // with more channels and give each a different gain.
        const float g = driveRamp.next();
        const float k = driveLevel (g);
        for (int c = 0; c < channels; ++c)
            samples[c][i] = drive (samples[c][i], g, k);
    }

    driveMix.render (buffer, buffer, driveBuffer, n);
}

void Halcyra_ReverbModule::renderFilters (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    highPassFilter.render (buffer, info);
    lowPassFilter.render (buffer, info);
}

void Halcyra_ReverbModule::renderFX (int fxModeIndex, float depth, juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    const int n = juce::jlimit (0, juce::jmin (buffer.getNumSamples(), effectBuffer.getNumSamples()), info.numSamples);
    const int channels = juce::jmin (buffer.getNumChannels(), effectBuffer.getNumChannels());
    for (int c = 0; c < channels && n > 0; ++c)
        effectBuffer.copyFrom (c, 0, buffer, c, 0, n);

    // For a mode outside 0 to 3, effectBuffer stays a plain copy and the last blend mixes the
    // signal with itself.
    if (fxModeIndex >= 0 && fxModeIndex < 4 && channels > 0)
    {
        auto& unit = *effects()[(size_t) fxModeIndex];
        for (int c = 0; c < channels && n > 0; ++c)
            unit.wetBuffer.copyFrom (c, 0, effectBuffer, c, 0, n);
        unit.fillRamps (n);
        float* left = unit.wetBuffer.getWritePointer (0);
        float* right = channels == 2 ? unit.wetBuffer.getWritePointer (1) : nullptr;
        unit.process (left, right, n);
        // Two blends in a row: the unit's own mix goes into effectBuffer, then depth sets how much
        // of that reaches buffer. Depth 0.1 gives a target of 0.4.
        unit.wetFader.setTarget (unit.mix);
        unit.wetFader.render (effectBuffer, effectBuffer, unit.wetBuffer, n);
    }

    effectFader.setTarget (depth < 0.25f ? 4.0f * depth : 1.0f);
    effectFader.render (buffer, buffer, effectBuffer, n);
}

void Halcyra_ReverbModule::renderConvolution (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = info.numSamples;
    auto* engine = convolution.getEngine();
    if (n <= 0)
        return;

    // In real time this is the only attempt, so the audio thread does not wait. Once it succeeds,
    // every way out must release the engine, or the worker could not get it back.
    bool holding = convolution.tryAcquire();
    // An offline render has time to wait for the worker, and a gap would end up in the file.
    while (! holding && info.isNonRealtime && convolution.isThreadRunning())
    {
        juce::Thread::yield();
        holding = convolution.tryAcquire();
    }

    if (! holding || engine == nullptr)
    {
        if (holding)
            convolution.release();
        fadeSkippedBlock (buffer, n);
        return;
    }

    if (info.isNonRealtime)
        convolution.applyPendingChanges();

    const float gain = inputGainOf (convolution.inputGainDb, decibelsToGain);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGain (c, 0, n, gain);

    engine->Process (const_cast<const float**> (buffer.getArrayOfReadPointers()), const_cast<float**> (buffer.getArrayOfWritePointers()), n);

    // Read while the engine is still held, as the worker may change it after the release. A
    // duration of 2.5 s with 40 ms of pre-delay stores 2.54 s; a duration of 0 keeps the earlier
    // value.
    const float duration = engine->GetParameter (ehalcyraIf::kProcessedDuration);
    if (duration > 0.0f)
        processedTailSeconds.store (duration + engine->GetParameter (ehalcyraIf::kPreDelay) * 0.001f,
                                    std::memory_order_relaxed);
    convolution.release();

    fadeInAfterGap (buffer, n);
}

void Halcyra_ReverbModule::fadeSkippedBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // The worker is applying: no reverberation for this block. The last convolved sample
    // glides to zero so the gap begins without a click.
    if (! skipping)
    {
        // Skipped blocks in a row form one gap: the first restarts the fade and the others
        // continue from gapFadeOut.
        skipping = true;
        gapFadeOut = 0;
    }

    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    for (int c = 0; c < channels; ++c)
    {
        float* out = buffer.getWritePointer (c);
        // This overwrites the block, which still holds unconvolved input. With a length of 220,
        // position 0 gives lastWet, 110 half of it and 220 onwards silence.
        for (int i = 0, position = gapFadeOut; i < n; ++i, ++position)
            out[i] = position < gapFadeLength ? lastWet[c] * (1.0f - (float) position / (float) gapFadeLength) : 0.0f;
    }
    // lastWet covers two channels, so further ones have nothing to fade from.
    for (int c = channels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);
    gapFadeOut = juce::jmin (gapFadeOut + n, gapFadeLength);
}

void Halcyra_ReverbModule::fadeInAfterGap (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (skipping)
    {
        skipping = false;
        gapFadeIn = 0;
    }

    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    if (gapFadeIn < gapFadeLength)
    {
        int position = gapFadeIn;
        for (int c = 0; c < channels; ++c)
        {
            float* out = buffer.getWritePointer (c);
            // Each channel starts from the same position, so they fade alike; gapFadeIn moves on
            // only after the last one.
            position = gapFadeIn;
            for (int i = 0; i < n && position < gapFadeLength; ++i, ++position)
                out[i] *= (float) position / (float) gapFadeLength;
        }
        gapFadeIn = position;
    }

    // Taken after the fade, so that a gap beginning during a fade-in glides from the level this
    // stage really put out.
    for (int c = 0; c < channels && n > 0; ++c)
        lastWet[c] = buffer.getSample (c, n - 1);
}

double Halcyra_ReverbModule::getTailSeconds() const
{
    const float processed = processedTailSeconds.load (std::memory_order_relaxed);
    if (processed > 0.0f)
        return processed;
    // The clamp keeps the index inside the table. Mode 0 with Size 0.5 and 100 ms of pre-delay
    // gives 4.975 * 1.0 + 0.1, about 5.07 s.
    const int index = juce::jlimit (0, 2, (int) value (mode));
    return impulseSeconds[index] * stretchFor (value (size)) + juce::jlimit (0.0f, 250.0f, value (predelay)) * 0.001;
}
}
