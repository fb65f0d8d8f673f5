/*
 * Declares a module holding three filters as separate members, so each band keeps its own state
 * from one block to the next.
 */
#pragma once

#include <products/halcyra/modules/SVFilterEQ.h>

namespace brivane
{
    // Three peak bands in series.
    class Halcyra_EQModule : public ModuleBase
    {
    public:
        Halcyra_EQModule();

        ParameterList getParameterList() override;
        void reset() override;
        void prepare (RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

    private:
        SVFilterEQ lowBand, midBand, highBand;
    };
}
