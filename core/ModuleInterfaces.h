#pragma once

#include <core/CoreRevision.h>
#include <core/ParameterFactory.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace brivane
{
    // What a product tells the core about itself.
    struct ProductInfo
    {
        juce::String company;
        juce::String product;
        juce::String version;
        juce::String shortCode;
        juce::String defaultPresetName;
        std::int32_t versionMajor = 0;
        std::int32_t versionMinor = 0;
        std::int32_t versionPatch = 0;

        // The library revision the product carries; chosen by its factory.
        CoreRevision revision = CoreRevision::vintage;

        // Company, one blank, product (the reverb revision's full name).
        juce::String fullProductName() const { return company + " " + product; }

        // The product's full name as the core uses it for preferences, preset folders
        // and messages: the product field in the vintage revision (it already holds
        // the company), fullProductName() in the reverb revision.
        juce::String qualifiedProductName() const
        {
            return revision == CoreRevision::reverb ? fullProductName() : product;
        }

        // Sets version and derives the three numbers from it (see parseVersionNumbers).
        void setVersion (const juce::String& versionText);
    };

    struct VersionNumbers
    {
        std::int32_t versionMajor = 0, versionMinor = 0, versionPatch = 0;
    };

    // Splits at every "." (a double quote opens and closes a stretch in which dots do
    // not split) and reads the first three tokens as atoi would; missing tokens give 0.
    VersionNumbers parseVersionNumbers (const juce::String& versionText);

    // A module's identity and its handles into the parameter tree.
    struct ModuleInfo
    {
        juce::String id;
        juce::String name;

        // One entry per parameter of getParameterList(), in that order; filled by the
        // core; null for an id the tree does not know. Plain values, read without a lock.
        std::vector<std::atomic<float>*> parameterValues;

        // Vintage revision: the module's processing delay in samples at the rate of
        // the last prepare. The reverb revision ignores it.
        std::int32_t latencyInSamples = 0;
    };

    struct RenderSpec
    {
        double sampleRate = 44100.0;
        std::int32_t numChannels = 2;
        std::int32_t maximumBlockSize = 0;
    };

    // The per-block record. Both revisions' fields: the vintage processor fills
    // positionInfo and auxBuffer, the reverb processor isNonRealtime.
    struct RenderInfo
    {
        std::int32_t numSamples = 0;

        // Vintage: host transport of this block, valid only during the block.
        juce::AudioPlayHead::CurrentPositionInfo* positionInfo = nullptr;

        // Vintage: two-channel side buffer of at least maximumBlockSize samples,
        // cleared over the block by the processor before each render.
        juce::AudioBuffer<float> auxBuffer;

        // Reverb: true while the host renders offline.
        bool isNonRealtime = false;
    };

    // A processing module of a product's signal chain.
    class IModule : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        ~IModule() override = default;

        // Called for every own parameter at construction and on every later change,
        // on the thread that made the change. Override only where a change needs work at once.
        void parameterChanged (const juce::String& parameterId, float newValue) override
        {
            juce::ignoreUnused (parameterId, newValue);
        }

        virtual ModuleInfo& getModuleInfo() = 0;

        // Must return newly made parameters with the same ids in the same order each time.
        virtual ParameterList getParameterList() = 0;

        virtual void reset() = 0;
        virtual void prepare (RenderSpec& spec) = 0;
        virtual void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) = 0;
    };

    // The base of every product module: holds its ModuleInfo.
    class ModuleBase : public IModule
    {
    public:
        ModuleBase() = default;
        ModuleBase (const juce::String& moduleId, const juce::String& moduleName)
        {
            moduleInfo.id = moduleId;
            moduleInfo.name = moduleName;
        }

        ModuleInfo& getModuleInfo() override { return moduleInfo; }

    protected:
        ModuleInfo moduleInfo;
    };

    // The ordered module chain, first module first.
    using SignalChain = std::vector<std::unique_ptr<IModule>>;

    // What a product supplies to the core; each operation is called once per core.
    class IPluginFactory
    {
    public:
        virtual ~IPluginFactory() = default;
        virtual ProductInfo createProductInfo() = 0;
        virtual SignalChain createSignalChain() = 0;
    };

    // The preset hooks the core implements.
    class PresetManagerListener
    {
    public:
        virtual ~PresetManagerListener() = default;
        virtual void handlePresetLoad (juce::XmlElement* element, bool isHostState) = 0;
        virtual void handlePresetSave (juce::XmlElement* element, bool isHostState) = 0;
    };
}
