#pragma once

#include "HalcyraParameters.h"

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>

namespace brivane
{
    // Input or output gain, -10 to +10 dB, ramped linearly in the gain factor.
    class Halcyra_GainModule : public ModuleBase
    {
    public:
        Halcyra_GainModule (juce::String id, juce::String name);

        ParameterList getParameterList() override;
        void reset() override;
        void prepare (RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

    private:
        LinearRamp gainRamp { 0.015f, 44100.0 };
        LastAnswer<float> gainOf;
    };
}
