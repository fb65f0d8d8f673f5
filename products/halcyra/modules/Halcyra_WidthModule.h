#pragma once

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>

namespace brivane
{
    // Stereo width from sum and difference, not halved: L' = (1 + a)·L + (1 − a)·R.
    class Halcyra_WidthModule : public ModuleBase
    {
    public:
        Halcyra_WidthModule();

        ParameterList getParameterList() override;
        void reset() override;
        void prepare (RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

    private:
        LinearRamp widthRamp { 0.015f, 44100.0 };
    };
}
