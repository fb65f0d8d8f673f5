/*
 * Builds the plugin's identity record and its ordered list of modules. Both are made afresh on
 * each call, and the version text given at construction is the factory's only state.
 */
#include "HalcyraVelkPluginFactory.h"

#include "Halcyra_EQModule.h"
#include "Halcyra_GainModule.h"
#include "Halcyra_ReverbModule.h"
#include "Halcyra_WidthModule.h"

namespace brivane
{
HalcyraVelkPluginFactory::HalcyraVelkPluginFactory (juce::String versionText) : version (std::move (versionText)) {}

ProductInfo HalcyraVelkPluginFactory::createProductInfo()
{
    ProductInfo info;
    info.company = "Brivane";
    info.product = "Halcyra Velk";
    info.setVersion (version);
    info.shortCode = "brv";
    info.defaultPresetName = "Concert Hall";
    info.revision = CoreRevision::reverb;
    return info;
}

SignalChain HalcyraVelkPluginFactory::createSignalChain()
{
    // The chain owns its modules through unique pointers. The two gain stages share one class and
    // differ just in id and name.
    SignalChain chain;
    chain.push_back (std::make_unique<Halcyra_GainModule> ("Input", "Input"));
    chain.push_back (std::make_unique<Halcyra_ReverbModule>());
    chain.push_back (std::make_unique<Halcyra_EQModule>());
    chain.push_back (std::make_unique<Halcyra_WidthModule>());
    chain.push_back (std::make_unique<Halcyra_GainModule> ("Output", "Output"));
    return chain;
}
}
