#pragma once

#include <core/ModuleInterfaces.h>

namespace fennrow
{
    // "SideChain": adds the block record's side buffer (the post-resampler noise) to the block.
    class fennrow_SideChainModule : public brivane::ModuleBase
    {
    public:
        fennrow_SideChainModule();

        brivane::ParameterList getParameterList() override { return {}; }
        void reset() override {}
        void prepare (brivane::RenderSpec&) override {}
        void render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info) override;
    };
}
