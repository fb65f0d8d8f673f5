/*
 * Declares the parameters of a gain, a stereo width and a three-band equaliser and applies them to
 * a buffer in place. Each render reads its parameters by index, in the order getParameterList adds
 * them, and hands them to ramps as targets before touching samples. Gain and width skip the
 * arithmetic when a still ramp would leave zeros bit for bit the same; the equaliser leaves its
 * shortcut for silence to the bands. prepare must come before render, since it gives the ramps
 * their sample rate.
 */
#include "Halcyra_EQModule.h"
#include "Halcyra_GainModule.h"
#include "Halcyra_WidthModule.h"
#include "HalcyraParameters.h"

#include <platform/Silence.h>

namespace brivane
{
namespace
{
    auto continuous (const juce::String& id, const juce::String& name, float low, float high, float defaultValue,
                     ParameterMapping mapping, ParameterUnit unit)
    {
        return createContinuousParameter (id, name, { low, high }, defaultValue, mapping, unit, CoreRevision::reverb);
    }
}

Halcyra_GainModule::Halcyra_GainModule (juce::String id, juce::String name) : ModuleBase (id, name) {}

ParameterList Halcyra_GainModule::getParameterList()
{
    ParameterList list;
    // The id starts with the module's own id, so two gain modules with different ids get different
    // parameters.
    list.add (continuous (moduleInfo.id + "Gain", "Gain", -10.0f, 10.0f, 0.0f, ParameterMapping::linear, ParameterUnit::decibel));
    return list;
}

void Halcyra_GainModule::reset() { gainRamp.reset(); }
void Halcyra_GainModule::prepare (RenderSpec& spec) { gainRamp.prepare (spec.sampleRate); }

void Halcyra_GainModule::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    // The ramp glides over the multiplier itself, not over decibels, as the loop below applies its
    // value directly.
    gainRamp.setTarget (gainOf (parameterValue (moduleInfo, 0), decibelsToGain));
    const int n = juce::jlimit (0, buffer.getNumSamples(), info.numSamples);
    const int channels = buffer.getNumChannels();
    auto* const* samples = buffer.getArrayOfWritePointers();
    // Zeros a still gain leaves as they are: only the ramp moves.
    if (gainRamp.stepsLeft == 0 && bitsClear (0.0f * gainRamp.target) && bitsClear (samples, channels, n))
    {
        // A negative target would turn zeros into −0 and an infinite one into NaN, so neither gets
        // here.
        gainRamp.advance (n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // Taken once per sample and shared by the channels; with the loops swapped, each channel
        // would get a different part of the glide.
        const float m = gainRamp.next();
        for (int c = 0; c < channels; ++c)
            samples[c][i] *= m;
    }
}

Halcyra_WidthModule::Halcyra_WidthModule() : ModuleBase ("Width", "Width") {}

ParameterList Halcyra_WidthModule::getParameterList()
{
    ParameterList list;
    list.add (continuous ("WidthAmount", "Amount", 0.0f, 1.0f, 1.0f, ParameterMapping::linear, ParameterUnit::normalisedPercent));
    return list;
}

void Halcyra_WidthModule::reset() { widthRamp.reset(); }
void Halcyra_WidthModule::prepare (RenderSpec& spec) { widthRamp.prepare (spec.sampleRate); }

void Halcyra_WidthModule::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    widthRamp.setTarget (parameterValue (moduleInfo, 0));
    // Other channel counts pass unchanged and the ramp does not move, though it already has its
    // new target.
    if (buffer.getNumChannels() != 2)
        return;

    const int n = juce::jlimit (0, buffer.getNumSamples(), info.numSamples);
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    // Zeros a still width leaves as they are: only the ramp moves.
    const float a = widthRamp.target;
    // The two tests are the two output formulas with zeros put in: a finite width passes both, an
    // infinite or NaN one fails.
    if (widthRamp.stepsLeft == 0 && bitsClear (0.0f + 0.0f * a) && bitsClear (0.0f - 0.0f * a)
        && bitsClear (buffer.getArrayOfReadPointers(), 2, n))
    {
        widthRamp.advance (n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // Sum and difference are taken before either channel is overwritten. Left 0.5 and right
        // 0.1 give 1.0 and 0.2 at a width of 1, twice the input, and 0.6 on both sides at 0.
        const float sum = left[i] + right[i];
        const float difference = left[i] - right[i];
        const float a = widthRamp.next();
        left[i] = sum + difference * a;
        right[i] = sum - difference * a;
    }
}

Halcyra_EQModule::Halcyra_EQModule() : ModuleBase ("EQ", "EQ") {}

ParameterList Halcyra_EQModule::getParameterList()
{
    ParameterList list;
    const float defaults[] { 150.0f, 1000.0f, 3000.0f };
    // Each band adds its frequency and then its gain, so band 2 has the indices 2 and 3; render
    // steps through them in the same pairs.
    for (int band = 1; band <= 3; ++band)
    {
        const auto number = juce::String (band);
        list.add (continuous ("EQFrequency" + number, "Freq" + number, 20.0f, 20000.0f, defaults[band - 1],
                              ParameterMapping::synthFilter, ParameterUnit::hertz));
        list.add (continuous ("EQGain" + number, "Gain" + number, -10.0f, 10.0f, 0.0f, ParameterMapping::linear,
                              ParameterUnit::decibel));
    }
    return list;
}

void Halcyra_EQModule::reset()
{
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->reset();
}

void Halcyra_EQModule::prepare (RenderSpec& spec)
{
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->prepare (spec);
}

void Halcyra_EQModule::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    size_t index = 0;
    for (auto* band : { &lowBand, &midBand, &highBand })
    {
        // The limit uses the rate the band stored in prepare, so it follows a rate change.
        band->frequencyRamp.setTarget (limitedCutoff (parameterValue (moduleInfo, index), band->sampleRate));
        band->gainRamp.setTarget (parameterValue (moduleInfo, index + 1));
        index += 2;
    }
    // The bands run in series, each on the output of the one before, so their decibels add: +5 dB
    // from two bands at one frequency makes +10 dB.
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->render (buffer, info);
}
}
