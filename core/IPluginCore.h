#pragma once

#include <core/ImageManager.h>
#include <core/ModuleInterfaces.h>
#include <core/PreferenceManager.h>
#include <core/PresetManager.h>

namespace brivane
{
    // What processors and editors see of the plug-in core.
    class IPluginCore
    {
    public:
        virtual ~IPluginCore() = default;

        virtual void reset() = 0;
        virtual void prepare (RenderSpec& spec) = 0;
        virtual void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) = 0;

        // The sum of the modules' latencies (the vintage revision's dry path follows it).
        virtual std::int32_t getLatencyInSamples() = 0;

        virtual ProductInfo& getProductInfo() = 0;
        virtual juce::AudioProcessorValueTreeState& getParameterTree() = 0;
        virtual IPresetManager& getPresetManager() = 0;
        virtual SignalChain& getSignalChain() = 0;
        virtual IImageManager& getImageManager() = 0;
        virtual IPreferenceManager& getPreferenceManager() = 0;

        virtual void handlePresetLoad (juce::XmlElement* element, bool isHostState) = 0;
        virtual void handlePresetSave (juce::XmlElement* element, bool isHostState) = 0;
    };
}
