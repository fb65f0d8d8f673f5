#pragma once

#include <core/IPluginCore.h>
#include <core/LinearRamp.h>

namespace brivane
{
    inline const juce::String kParameterTreeId { "Parameters" };
    inline const juce::String kPresetLocation { "PresetLocation" };
    inline const juce::String kParameter_GlobalBypass { "GlobalBypass" };
    inline const juce::String kParameter_GlobalUISize { "GlobalUISize" };
    inline const juce::String kParameter_GlobalMix { "GlobalMix" };         // reverb revision
    inline const juce::String kParameter_GlobalMixLock { "GlobalMixLock" }; // reverb revision

    // The interface sizes of "GlobalUISize", in parameter order.
    inline const juce::StringArray kInterfaceSizes { "Small", "Medium", "Large" };

    // The one object a core-library processor owns besides its factory: product
    // information, preferences, presets, images, the module chain and the parameter
    // tree, and the block processing around the chain (bypass crossfade and, in the
    // vintage revision, a dry path delayed by the chain's latency).
    class PluginCore : public IPluginCore,
                       public PresetManagerListener
    {
    public:
        // The factory is used only while constructing.
        PluginCore (juce::AudioProcessor& processor, IPluginFactory& factory);
        ~PluginCore() override;

        void reset() override;
        void prepare (RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;
        std::int32_t getLatencyInSamples() override;

        ProductInfo& getProductInfo() override                         { return productInfo; }
        juce::AudioProcessorValueTreeState& getParameterTree() override { return parameterTree; }
        IPresetManager& getPresetManager() override                    { return presetManager; }
        SignalChain& getSignalChain() override                         { return signalChain.modules; }
        IImageManager& getImageManager() override                      { return imageManager; }
        IPreferenceManager& getPreferenceManager() override            { return preferences; }

        void handlePresetLoad (juce::XmlElement* element, bool isHostState) override;
        void handlePresetSave (juce::XmlElement* element, bool isHostState) override;

        // Audio thread: a host's own bypass switch, for a product that names no bypass
        // parameter. While it is on, the block glides to the dry path as bypass would.
        void setHostBypassed (bool bypassed) noexcept { hostBypassed = bypassed; }

        // The dry path's delay in samples (the chain latency limited to 0..maxDryDelay).
        std::int32_t getDryDelayInSamples() const noexcept { return dryDelay; }

        static constexpr std::int32_t maxDryDelay = 44100;

    private:
        // Destroys its modules last first.
        struct OwnedChain
        {
            explicit OwnedChain (SignalChain chain) : modules (std::move (chain)) {}
            ~OwnedChain();
            SignalChain modules;
        };

        SignalChain createPresetFoldersThenChain (IPluginFactory& factory);
        juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
        void connectModules();
        void applyStartUpPreset();

        void followChainLatency() noexcept;
        bool dryPathRests (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
        void delayDryPath (int numSamples) noexcept;
        void crossfade (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& dry,
                        int numChannels, int numSamples) noexcept;

        float plainValue (const std::atomic<float>* value) const noexcept
        {
            return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
        }

        bool isReverbRevision() const noexcept { return productInfo.revision == CoreRevision::reverb; }

        juce::AudioProcessor& processor;
        ProductInfo productInfo;
        PreferenceManager preferences;
        PresetManager presetManager;
        OwnedChain signalChain;
        ImageManager imageManager;
        LinearRamp bypassRamp { 0.015f, 44100.0 };
        juce::AudioBuffer<float> wetBuffer, dryBuffer;
        juce::AudioProcessorValueTreeState parameterTree;

        // Dry delay line: a power-of-two ring, indexed by masking.
        juce::AudioBuffer<float> dryRing;
        std::int32_t dryDelay = 0;
        std::int32_t ringSize = 0;
        std::int32_t ringWrite = 0;
        // How many of the newest samples the ring holds are +0.0 in every channel (at
        // most ringSize): once all are, a block of +0.0 in comes out as itself and
        // leaves the ring as it was, so only the write position moves.
        std::int32_t ringZeros = 0;

        std::atomic<float>* bypassValue = nullptr;
        std::atomic<float>* mixValue = nullptr;
        bool hostBypassed = false;

        JUCE_DECLARE_NON_COPYABLE (PluginCore)
    };
}
