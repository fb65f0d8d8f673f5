/*
 * Offers a mode and a depth parameter and runs an oscillator into a delay line on behalf of
 * derived modules. In each block a derived render first calls renderModulation, which just stores
 * oscillator settings, and then renderDelay, which sets the delay targets, renders the modulation
 * and processes the buffer in place.
 */
#include "ModulatedDelayModule.h"

namespace fennrow
{
ModulatedDelayModule::ModulatedDelayModule (const juce::String& moduleId, juce::StringArray modeNames)
    : brivane::ModuleBase (moduleId, moduleId), modes (std::move (modeNames))
{
}

brivane::ParameterList ModulatedDelayModule::getParameterList()
{
    const auto& id = moduleInfo.id;
    brivane::ParameterList list;
    // mode() and depth() read their values by position, 0 and 1, so this order must hold. The id
    // "Chorus" gives ChorusMode and ChorusDepth.
    list.add (brivane::createChoiceParameter (id + "Mode", id + " Mode", modes, 0));
    list.add (brivane::createContinuousParameter (id + "Depth", id + " Depth", { 0.0f, 1.0f }, 0.0f,
                                                  brivane::ParameterMapping::linear,
                                                  brivane::ParameterUnit::normalisedPercent));
    return list;
}

void ModulatedDelayModule::prepare (brivane::RenderSpec& spec)
{
    oscillator.prepare (spec);
    delay.prepare (spec);
}

void ModulatedDelayModule::reset()
{
    oscillator.reset();
    delay.reset();
}

void ModulatedDelayModule::renderModulation (brivane::ModOsc::Waveform waveform, float rate1, float rate2, float blend,
                                             float shape, brivane::RenderInfo& info) noexcept
{
    oscillator.waveform = waveform;
    oscillator.shape = shape;
    oscillator.rate1.setTarget (rate1);
    oscillator.rate2.setTarget (rate2);
    oscillator.blend.setTarget (blend);
}

void ModulatedDelayModule::renderDelay (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info, float delayTime,
                                        float modulationDepth, bool mirror, float mix) noexcept
{
    delay.delayTime.setTarget (delayTime);
    delay.depth.setTarget (modulationDepth);
    delay.mirrorRightChannel = mirror;
    delay.mix.setTarget (mix);

    // A resting line reads no modulation: the oscillator only moves on (a random glide
    // pauses).
    oscillator.render (delay.getModulationBuffer(), info, ! delay.restsOn (buffer, info));
    // Comes after the oscillator, which has just written the modulation this reads unless the line
    // rests.
    delay.render (buffer, info);
}
}
