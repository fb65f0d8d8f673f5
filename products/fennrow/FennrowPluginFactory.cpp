/*
 * Supplies the core with the product's identity and a newly built chain of six modules, in the
 * order they are added. The noise module is filled from recordings embedded in the binary before
 * it joins the chain; each recording is looked up by its original file name and served as a memory
 * stream.
 */
#include "FennrowPluginFactory.h"

#include <products/fennrow/modules/fennrow_ChorusModule.h>
#include <products/fennrow/modules/fennrow_MovementModule.h>
#include <products/fennrow/modules/fennrow_NoiseModule.h>
#include <products/fennrow/modules/fennrow_ResamplerModule.h>
#include <products/fennrow/modules/fennrow_SaturationModule.h>
#include <products/fennrow/modules/fennrow_SideChainModule.h>

#include <FennrowRecordings.h>

namespace fennrow
{
namespace
{
    // A stream over the embedded bytes of "<name>.wav" (empty when the build lacks it,
    // which the noise module turns into a silent entry).
    std::unique_ptr<juce::MemoryInputStream> recordingStream (const juce::String& name)
    {
        const auto fileName = name + ".wav";
        for (int i = 0; i < FennrowRecordings::namedResourceListSize; ++i)
        {
            const auto* resource = FennrowRecordings::namedResourceList[i];
            if (fileName == FennrowRecordings::getNamedResourceOriginalFilename (resource))
            {
                int size = 0;
                // The stream reads the embedded bytes in place (false: no copy); they stay valid
                // as long as the binary is loaded.
                if (const auto* data = FennrowRecordings::getNamedResource (resource, size))
                    return std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false);
            }
        }
        // A missing recording still yields a stream, so the sources after it keep their positions.
        return std::make_unique<juce::MemoryInputStream> (nullptr, 0, false);
    }
}

FennrowPluginFactory::FennrowPluginFactory (juce::String versionText) : version (std::move (versionText)) {}

brivane::ProductInfo FennrowPluginFactory::createProductInfo()
{
    brivane::ProductInfo info;
    info.company = "Brivane";
    info.product = "Brivane Fennrow";
    info.setVersion (version);
    info.shortCode = "brv";
    info.defaultPresetName = "Fennrow";
    info.revision = brivane::CoreRevision::vintage;
    return info;
}

brivane::SignalChain FennrowPluginFactory::createSignalChain()
{
    brivane::SignalChain chain;
    chain.push_back (std::make_unique<fennrow_SaturationModule>());
    chain.push_back (std::make_unique<fennrow_MovementModule>());
    chain.push_back (std::make_unique<fennrow_ChorusModule>());

    auto noise = std::make_unique<fennrow_NoiseModule>();
    // Streams are added in the order of the name list, and all of them before the move below
    // leaves this pointer null.
    for (const auto& name : kNoiseSourceNames)
        noise->addNoiseSource (recordingStream (name));
    chain.push_back (std::move (noise));

    chain.push_back (std::make_unique<fennrow_ResamplerModule>());
    chain.push_back (std::make_unique<fennrow_SideChainModule>());
    return chain;
}
}
