#pragma once

#include <core/ModuleInterfaces.h>

namespace fennrow
{
    // Who "Brivane Fennrow" is and its chain: Saturation, Movement, Chorus, Noise
    // (with the thirteen built-in recordings), Resampler, SideChain.
    class FennrowPluginFactory : public brivane::IPluginFactory
    {
    public:
        explicit FennrowPluginFactory (juce::String versionText);

        brivane::ProductInfo createProductInfo() override;
        brivane::SignalChain createSignalChain() override;

    private:
        juce::String version;
    };
}
