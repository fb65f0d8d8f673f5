#pragma once

#include "ParameterValue.h"

#include <core/ModuleInterfaces.h>
#include <core/dsp/Delay.h>
#include <core/dsp/ModOsc.h>

namespace fennrow
{
    // Common ground of "Movement" and "Chorus": a mode and a depth parameter, and one
    // oscillator writing the modulation of one delay line. Neither reports latency.
    class ModulatedDelayModule : public brivane::ModuleBase
    {
    public:
        brivane::ParameterList getParameterList() override;
        void reset() override;
        void prepare (brivane::RenderSpec& spec) override;

        const brivane::ModOsc& getOscillator() const noexcept { return oscillator; }
        const brivane::Delay& getDelay() const noexcept { return delay; }

    protected:
        ModulatedDelayModule (const juce::String& moduleId, juce::StringArray modeNames);

        int mode() const noexcept { return (int) parameterValue (moduleInfo, 0); }
        float depth() const noexcept { return parameterValue (moduleInfo, 1); }

        // Oscillator settings for this block; renderDelay renders the modulation.
        void renderModulation (brivane::ModOsc::Waveform waveform, float rate1, float rate2, float blend, float shape,
                               brivane::RenderInfo& info) noexcept;

        // Delay targets for this block, the modulation, then the delay line over the block.
        void renderDelay (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info, float delayTime, float modulationDepth,
                          bool mirror, float mix) noexcept;

    private:

        juce::StringArray modes;
        brivane::ModOsc oscillator;
        brivane::Delay delay;
    };
}
