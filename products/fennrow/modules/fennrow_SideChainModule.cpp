/*
 * Sums the side buffer carried in the block's record onto the main buffer, over the samples and
 * channels both have, and skips a side buffer marked as cleared.
 */
#include "fennrow_SideChainModule.h"

namespace fennrow
{
fennrow_SideChainModule::fennrow_SideChainModule() : brivane::ModuleBase ("SideChain", "SideChain") {}

void fennrow_SideChainModule::render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info)
{
    const auto& side = info.auxBuffer;
    const int n = juce::jmin (info.numSamples, buffer.getNumSamples(), side.getNumSamples());
    if (n <= 0 || side.hasBeenCleared())
        return;

    for (int c = 0; c < juce::jmin (buffer.getNumChannels(), side.getNumChannels()); ++c)
        buffer.addFrom (c, 0, side, c, 0, n);
}
}
