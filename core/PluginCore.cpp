#include "PluginCore.h"

#include <platform/SafeXml.h>
#include <platform/Silence.h>

#include <cstring>

namespace brivane
{
namespace
{
    // Sets an entry of a parameter state as the tree writes it, adding it where missing.
    void keepValue (juce::ValueTree& state, const juce::String& parameterId, float plain)
    {
        auto entry = state.getChildWithProperty ("id", parameterId);
        if (! entry.isValid())
        {
            entry = juce::ValueTree ("PARAM");
            entry.setProperty ("id", parameterId, nullptr);
            state.appendChild (entry, nullptr);
        }
        entry.setProperty ("value", plain, nullptr);
    }

    // How many of the last n samples are +0.0 in every channel. Bits, not values: a -0.0
    // in the ring could come out where the block held +0.0, and the mix keeps its sign.
    int trailingPositiveZeros (const float* const* channels, int numChannels, int n) noexcept
    {
        int zeros = 0;
        for (; zeros < n; ++zeros)
        {
            std::uint32_t bits = 0;
            for (int c = 0; c < numChannels; ++c)
            {
                std::uint32_t b;
                std::memcpy (&b, channels[c] + n - 1 - zeros, sizeof (b));
                bits |= b;
            }
            if (bits != 0)
                break;
        }
        return zeros;
    }
}

PluginCore::OwnedChain::~OwnedChain()
{
    while (! modules.empty())
        modules.pop_back();
}

PluginCore::PluginCore (juce::AudioProcessor& processorToUse, IPluginFactory& factory)
    : processor (processorToUse),
      productInfo (factory.createProductInfo()),
      preferences (productInfo),
      presetManager (productInfo, preferences),
      signalChain (createPresetFoldersThenChain (factory)),
      parameterTree (processor, nullptr, kParameterTreeId, createParameterLayout())
{
    parameterTree.state = juce::ValueTree (kParameterTreeId);

    bypassValue = parameterTree.getRawParameterValue (kParameter_GlobalBypass);
    mixValue = parameterTree.getRawParameterValue (kParameter_GlobalMix);

    connectModules();
    presetManager.addListener (this);
    applyStartUpPreset();
}

PluginCore::~PluginCore()
{
    presetManager.removeListener (this);
}

SignalChain PluginCore::createPresetFoldersThenChain (IPluginFactory& factory)
{
    for (auto folder : { presetManager.getFactoryPresetDirectory(), presetManager.getUserPresetDirectory() })
        if (! folder.exists())
            folder.createDirectory();

    // No listener is registered yet: this only makes the default preset current.
    presetManager.loadDefaultPreset();

    return factory.createSignalChain();
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginCore::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // A stored size that is none of the names exactly gives the first choice.
    const auto storedSize = preferences.getPreference (kParameter_GlobalUISize, "Small");
    const int sizeIndex = juce::jmax (0, kInterfaceSizes.indexOf (storedSize, false));
    layout.add (createChoiceParameter (kParameter_GlobalUISize, kParameter_GlobalUISize, kInterfaceSizes, sizeIndex));

    if (isReverbRevision())
    {
        const auto revision = CoreRevision::reverb;
        layout.add (createBoolParameter (kParameter_GlobalMixLock, kParameter_GlobalMixLock, false));
        layout.add (createContinuousParameter (kParameter_GlobalMix, kParameter_GlobalMix, { 0.0f, 1.0f }, 1.0f,
                                               ParameterMapping::linear, ParameterUnit::normalisedPercent, revision));
        layout.add (createContinuousParameter (kParameter_GlobalBypass, kParameter_GlobalBypass, { 0.0f, 1.0f }, 0.0f,
                                               ParameterMapping::linear, ParameterUnit::normalisedPercent, revision));
    }
    else
    {
        layout.add (createBoolParameter (kParameter_GlobalBypass, kParameter_GlobalBypass, false));
    }

    for (auto& module : signalChain.modules)
    {
        const auto& info = module->getModuleInfo();
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (info.id, info.name, ":");
        for (auto& parameter : module->getParameterList())
            group->addChild (std::move (parameter));
        layout.add (std::move (group));
    }

    return layout;
}

void PluginCore::connectModules()
{
    for (auto& module : signalChain.modules)
    {
        auto& values = module->getModuleInfo().parameterValues;
        values.clear();
        for (auto& parameter : module->getParameterList())
            values.push_back (parameterTree.getRawParameterValue (parameter->getParameterID()));

        for (auto& parameter : module->getParameterList())
            parameterTree.addParameterListener (parameter->getParameterID(), module.get());

        for (auto& parameter : module->getParameterList())
        {
            const auto id = parameter->getParameterID();
            if (auto* value = parameterTree.getRawParameterValue (id))
                module->parameterChanged (id, value->load());
        }
    }
}

void PluginCore::applyStartUpPreset()
{
    // Only the values: the current preset path stays as loadDefaultPreset left it.
    presetManager.applyPresetFile (juce::File (presetManager.getPresetPath()));
}

void PluginCore::prepare (RenderSpec& spec)
{
    for (auto& module : signalChain.modules)
        module->prepare (spec);

    bypassRamp.prepare (spec.sampleRate);

    const int channels = juce::jmax (0, spec.numChannels);
    const int samples = juce::jmax (0, spec.maximumBlockSize);
    wetBuffer.setSize (channels, samples);
    wetBuffer.clear();

    if (! isReverbRevision())
    {
        dryBuffer.setSize (channels, samples);
        dryBuffer.clear();

        ringSize = (std::int32_t) juce::nextPowerOfTwo (maxDryDelay);
        ringWrite = 0;
        ringZeros = ringSize;
        dryRing.setSize (channels, ringSize);
        dryRing.clear();
    }
}

void PluginCore::reset()
{
    for (auto& module : signalChain.modules)
        module->reset();

    bypassRamp.reset();

    if (! isReverbRevision())
    {
        dryRing.clear();
        ringWrite = 0;
        ringZeros = ringSize;
    }
}

std::int32_t PluginCore::getLatencyInSamples()
{
    std::int64_t total = 0;
    for (auto& module : signalChain.modules)
        total += module->getModuleInfo().latencyInSamples;
    return (std::int32_t) juce::jlimit<std::int64_t> (std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max(), total);
}

void PluginCore::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    const float bypass = hostBypassed ? 1.0f : plainValue (bypassValue);
    const bool reverb = isReverbRevision();

    bypassRamp.setTarget (reverb ? plainValue (mixValue) * (1.0f - bypass) : 1.0f - bypass);

    // Fully bypassed and settled: the block passes untouched and the modules rest.
    if (reverb && bypass == 1.0f && ! bypassRamp.isGliding())
        return;

    // Blocks beyond what prepare sized for are outside the contract; never touch memory past it.
    const int n = juce::jlimit (0, juce::jmin (buffer.getNumSamples(), wetBuffer.getNumSamples()), info.numSamples);
    const int channels = juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels());

    if (! reverb)
        followChainLatency();

    // The dry path at rest: the delayed block is the block itself, so it is not copied.
    const bool dryRests = ! reverb && dryPathRests (buffer, channels, n);

    for (int c = 0; c < channels && n > 0; ++c)
    {
        wetBuffer.copyFrom (c, 0, buffer, c, 0, n);
        if (! reverb && ! dryRests)
            dryBuffer.copyFrom (c, 0, buffer, c, 0, n);
    }

    if (dryRests)
        ringWrite = (ringWrite + n) & (ringSize - 1);
    else if (! reverb)
        delayDryPath (n);

    for (auto& module : signalChain.modules)
        module->render (wetBuffer, info);

    // The reverb revision's dry signal is the block itself, undelayed.
    crossfade (buffer, reverb || dryRests ? buffer : dryBuffer, channels, n);
}

void PluginCore::followChainLatency() noexcept
{
    const auto latency = getLatencyInSamples();
    const auto d = juce::jlimit (0, maxDryDelay, latency);

    if (d != dryDelay)
    {
        // The ring restarts: the dry path is silent for the first d samples.
        dryDelay = d;
        dryRing.clear();
        ringWrite = 0;
        ringZeros = ringSize;
    }
}

// Whether delayDryPath would give the block back as it is and write zeros over zeros:
// every ring channel is fed (one that is not carries its last output back in) and the
// ring and the block hold +0.0 only.
bool PluginCore::dryPathRests (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept
{
    if (ringSize == 0 || numSamples <= 0 || ringZeros < ringSize
        || numChannels != juce::jmin (dryBuffer.getNumChannels(), dryRing.getNumChannels()))
        return false;

    return bitsClear (buffer.getArrayOfReadPointers(), numChannels, numSamples);
}

void PluginCore::delayDryPath (int numSamples) noexcept
{
    if (ringSize == 0 || numSamples <= 0)
        return;

    const int mask = ringSize - 1;
    const int channels = juce::jmin (dryBuffer.getNumChannels(), dryRing.getNumChannels());

    // What the block writes into the ring, counted before it is delayed in place.
    const int zeros = trailingPositiveZeros (dryBuffer.getArrayOfReadPointers(), channels, numSamples);
    ringZeros = zeros == numSamples ? juce::jmin (ringSize, ringZeros + zeros) : zeros;

    for (int c = 0; c < channels; ++c)
    {
        auto* dry = dryBuffer.getWritePointer (c);
        auto* ring = dryRing.getWritePointer (c);
        int w = ringWrite;
        for (int i = 0; i < numSamples; ++i)
        {
            ring[w] = dry[i];
            dry[i] = ring[(w - dryDelay) & mask];
            w = (w + 1) & mask;
        }
    }

    ringWrite = (ringWrite + numSamples) & mask;
}

void PluginCore::crossfade (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& dry,
                            int numChannels, int numSamples) noexcept
{
    bypassRamp.blend (dry.getArrayOfReadPointers(), wetBuffer.getArrayOfReadPointers(), output.getArrayOfWritePointers(),
                      numChannels, numSamples);
}

void PluginCore::handlePresetSave (juce::XmlElement* element, bool isHostState)
{
    if (element == nullptr)
        return;

    // copyState flushes values the tree has not yet copied into its state.
    if (auto parameters = parameterTree.copyState().createXml())
        element->addChildElement (parameters.release());

    if (isHostState)
        element->setAttribute (kPresetLocation, presetManager.getPresetPath());
}

void PluginCore::handlePresetLoad (juce::XmlElement* element, bool isHostState)
{
    if (element == nullptr)
        return;

    juce::XmlElement* parameters = nullptr;
    for (auto* child : element->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (kParameterTreeId))
        {
            parameters = child;
            break;
        }
    }

    const float bypass = plainValue (bypassValue);
    const float uiSize = plainValue (parameterTree.getRawParameterValue (kParameter_GlobalUISize));
    const float mix = plainValue (mixValue);
    const float mixLock = plainValue (parameterTree.getRawParameterValue (kParameter_GlobalMixLock));

    if (parameters != nullptr)
    {
        // "nan" and "inf" parse as numbers; such an entry counts as missing (its default).
        auto state = xml::withoutNonFiniteValues (juce::ValueTree::fromXml (*parameters));

        // A preset carries sound settings only: bypass, interface size and (reverb) the
        // mix lock stay, and the mix stays while the lock is on. They go into the new state
        // before it is applied: set back afterwards, they would move for any block that
        // started in between, and the host would hear of two changes.
        if (! isHostState)
        {
            keepValue (state, kParameter_GlobalBypass, bypass);
            if (isReverbRevision())
            {
                if (mixLock != 0.0f)
                    keepValue (state, kParameter_GlobalMix, mix);
                keepValue (state, kParameter_GlobalMixLock, mixLock);
            }
            keepValue (state, kParameter_GlobalUISize, uiSize);
        }
        parameterTree.replaceState (state);
    }

    if (! isHostState)
        return;

    const auto location = element->getStringAttribute (kPresetLocation);
    if (location.isNotEmpty())
        presetManager.setPresetPath (location);
}
}
