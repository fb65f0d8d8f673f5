#include "PluginHost.h"

#include <support/RealtimeCheck.h>

#include <cmath>
#include <random>

namespace juce
{
    // JUCE's own step of its message loop; the loop itself needs modal loops, which are off.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace brivane::test
{
namespace
{
    const PluginBinary allBuilt[] {
#include "BuiltPlugins.inc"
    };

    juce::AudioPluginFormatManager& formats()
    {
        static auto manager = []
        {
            auto m = std::make_unique<juce::AudioPluginFormatManager>();
            m->addFormat (new juce::VST3PluginFormat());
            m->addFormat (new juce::VSTPluginFormat());
            m->addFormat (new juce::LV2PluginFormat());
            return m;
        }();
        return *manager;
    }

    juce::AudioPluginFormat* formatFor (Format f)
    {
        const juce::String name = f == Format::vst3 ? "VST3" : f == Format::vst2 ? "VST" : "LV2";
        for (int i = 0; i < formats().getNumFormats(); ++i)
            if (formats().getFormat (i)->getName() == name)
                return formats().getFormat (i);
        return nullptr;
    }
}

const char* formatName (Format f)
{
    return f == Format::vst3 ? "VST3" : f == Format::vst2 ? "VST2" : "LV2";
}

std::vector<PluginBinary> builtBinaries (const juce::String& target)
{
    std::vector<PluginBinary> result;
    for (const auto& b : allBuilt)
        if (target == b.target)
            result.push_back (b);
    return result;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const PluginBinary& binary, double sampleRate, int blockSize,
                                                           juce::String* error)
{
    auto* format = formatFor (binary.format);
    if (format == nullptr)
    {
        if (error != nullptr) *error = "format missing";
        return {};
    }

    auto fileOrIdentifier = binary.fileOrIdentifier;
    if (binary.format == Format::vst3)
        fileOrIdentifier = juce::File (fileOrIdentifier).getParentDirectory().getParentDirectory().getFullPathName();
    if (binary.format == Format::lv2)
        format->searchPathsForPlugins (juce::FileSearchPath (juce::File (binary.lv2Bundle).getParentDirectory().getFullPathName()),
                                       false, false);

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, fileOrIdentifier);
    if (descriptions.isEmpty())
    {
        if (error != nullptr) *error = "no plug-in found in " + binary.fileOrIdentifier;
        return {};
    }

    juce::String message;
    auto instance = formats().createPluginInstance (*descriptions[0], sampleRate, blockSize, message);
    if (error != nullptr)
        *error = message;
    return instance;
}

juce::StringArray parameterNames (juce::AudioProcessor& processor)
{
    juce::StringArray names;
    for (auto* p : processor.getParameters())
        names.add (p->getName (1024));
    return names;
}

bool acceptsLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return processor.checkBusesLayoutSupported (layout) && processor.setBusesLayout (layout);
}

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void dispatchMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

RunResult run (juce::AudioPluginInstance& instance, const RunOptions& options,
               const std::function<void (juce::AudioPluginInstance&)>& afterPrepare)
{
    instance.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    instance.prepareToPlay (options.sampleRate, options.blockSize);
    if (afterPrepare)
        afterPrepare (instance);

    const int channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;
    std::mt19937 random (options.seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    RunResult result;
    result.output.setSize (instance.getTotalNumOutputChannels(), options.blockSize * options.numBlocks);
    result.output.clear();

    const auto& parameters = instance.getParameters();
    std::vector<float> values ((size_t) parameters.size());

    for (int block = 0; block < options.numBlocks; ++block)
    {
        buffer.clear();
        if (options.input)
        {
            options.input (buffer, block);
        }
        else
        {
            for (int ch = 0; ch < instance.getTotalNumInputChannels(); ++ch)
                for (int i = 0; i < options.blockSize; ++i)
                    buffer.setSample (ch, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0
                                                                       * (double) (block * options.blockSize + i) / options.sampleRate));
        }

        // Values are drawn outside the counted scope; the setter runs inside it, as a host's automation would.
        if (options.automateEveryParameter)
            for (auto& v : values)
                v = unit (random);

        std::size_t allocations = 0, locks = 0, lockWaits = 0;
        const auto automate = [&]
        {
            if (options.automateEveryParameter)
                for (int p = 0; p < parameters.size(); ++p)
                    parameters[p]->setValue (values[(size_t) p]);
        };
        if (! options.countAutomationCalls)
            automate();
        {
            RealtimeScope scope;
            if (options.countAutomationCalls)
                automate();
            instance.processBlock (buffer, midi);
            allocations = scope.allocations();
            locks = scope.locks();
            lockWaits = scope.lockWaits();
        }

        if (block > 0)
        {
            result.allocations += allocations;
            result.locks += locks;
            result.lockWaits += lockWaits;
        }

        for (int ch = 0; ch < result.output.getNumChannels(); ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            for (int i = 0; i < options.blockSize; ++i)
                if (! std::isfinite (data[i]))
                    result.allFinite = false;
            result.output.copyFrom (ch, block * options.blockSize, buffer, ch, 0, options.blockSize);
        }
    }

    instance.releaseResources();
    return result;
}
}
