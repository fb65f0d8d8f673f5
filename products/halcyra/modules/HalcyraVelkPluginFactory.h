#pragma once

#include <core/ModuleInterfaces.h>

namespace brivane
{
    // Who "Brivane Halcyra Velk" is and its chain: Input gain, the reverb, EQ, Width,
    // Output gain. Filters and effects that sit before or after the reverb live inside it.
    class HalcyraVelkPluginFactory : public IPluginFactory
    {
    public:
        explicit HalcyraVelkPluginFactory (juce::String versionText);

        ProductInfo createProductInfo() override;
        SignalChain createSignalChain() override;

    private:
        juce::String version;
    };
}
