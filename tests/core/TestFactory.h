/*
 * Building a TestProcessor hands the processor and its factory to PluginCore, which gets its
 * product data and modules through the factory interface. The factory turns each description into
 * a DummyModule, passes ownership on with the chain and keeps a plain pointer, through which tests
 * read counters and set gain or hooks. Parameter values are read and set through the core's
 * parameter tree, and state passes through the host state functions. The processor's own
 * processBlock is empty, so calling it renders nothing.
 */
#pragma once

// A small product for testing the core: dummy modules with a few parameters, a
// factory for either library revision, and a processor that owns factory and core
// the way the products do.

#include <core/HostState.h>
#include <core/PluginCore.h>

#include <functional>
#include <vector>

namespace brivane::test
{
    // The suffix is appended to the module's id, so "Level" in "Alpha" becomes "AlphaLevel". The
    // default is a plain value: an index for a choice, and for a switch anything but zero means
    // on.
    struct DummyParameter
    {
        enum Kind { continuous, choice, boolean };

        juce::String suffix;
        Kind kind = continuous;
        float defaultValue = 0.0f;
    };

    // Counts what the core asks of it; its wet signal is the input times wetGain.
    class DummyModule : public ModuleBase
    {
    public:
        DummyModule (const juce::String& id, std::vector<DummyParameter> params, int latency = 0)
            : ModuleBase (id, id + " module"), parameters (std::move (params))
        {
            moduleInfo.latencyInSamples = latency;
        }

        // Builds a new list on each call from the stored descriptions, so repeated calls give
        // equal parameters and only the counter differs.
        ParameterList getParameterList() override
        {
            ++parameterListCalls;
            ParameterList list;
            for (const auto& p : parameters)
            {
                const auto id = moduleInfo.id + p.suffix;
                // The default is cut to an index into the three names, so 1.0 selects "B".
                if (p.kind == DummyParameter::choice)
                    list.add (createChoiceParameter (id, p.suffix, { "A", "B", "C" }, (int) p.defaultValue));
                else if (p.kind == DummyParameter::boolean)
                    list.add (createBoolParameter (id, p.suffix, p.defaultValue != 0.0f));
                else
                    list.add (createContinuousParameter (id, p.suffix, { 0.0f, 10.0f }, p.defaultValue,
                                                         ParameterMapping::linear, ParameterUnit::plain));
            }
            return list;
        }

        // Keeps each call in order of arrival, repeats included, so tests can check the sequence
        // and not just the last value.
        void parameterChanged (const juce::String& id, float value) override { changes.push_back ({ id, value }); }
        void reset() override { ++resets; }
        void prepare (RenderSpec& spec) override { ++prepares; lastSpec = spec; }

        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override
        {
            ++renders;
            lastNumSamples = info.numSamples;
            // Runs before the gain, so the hook sees the untouched input, and a wetGain it sets
            // already applies to this block.
            if (onRender)
                onRender();
            // Scales only the samples the block announces; the rest of a longer buffer stays as it
            // was.
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.applyGain (c, 0, info.numSamples, wetGain);
        }

        std::vector<DummyParameter> parameters;
        std::vector<std::pair<juce::String, float>> changes;
        // lastNumSamples starts at -1, so a rendered block of zero samples can be told from no
        // render at all.
        int parameterListCalls = 0, resets = 0, prepares = 0, renders = 0, lastNumSamples = -1;
        RenderSpec lastSpec;
        float wetGain = 1.0f;
        std::function<void()> onRender;
    };

    // A free function, so that tests can build the preference and preset managers directly,
    // without a factory or a processor.
    inline ProductInfo testProductInfo (CoreRevision revision)
    {
        ProductInfo info;
        info.company = "Brivane";
        // The vintage revision's product field holds the full name, the reverb's does not.
        info.product = revision == CoreRevision::reverb ? "Test Verb" : "Brivane Testrow";
        info.setVersion ("1.0.0");
        info.shortCode = "brv";
        info.defaultPresetName = "Testrow";
        info.revision = revision;
        return info;
    }

    struct ModuleDescription
    {
        juce::String id;
        std::vector<DummyParameter> parameters;
        int latency = 0;
    };

    // The default chain: "Alpha" with two continuous parameters and a choice, "Empty"
    // with none, "Beta" with a switch.
    inline std::vector<ModuleDescription> defaultChain()
    {
        // The ids that result are AlphaLevel, AlphaDepth, AlphaMode and BetaSwitch. Tests address
        // parameters by these strings, so renaming a module or suffix here breaks them.
        return { { "Alpha", { { "Level", DummyParameter::continuous, 5.0f },
                              { "Depth", DummyParameter::continuous, 2.5f },
                              { "Mode", DummyParameter::choice, 1.0f } } },
                 { "Empty", {} },
                 { "Beta", { { "Switch", DummyParameter::boolean, 1.0f } } } };
    }

    class TestFactory : public IPluginFactory
    {
    public:
        explicit TestFactory (CoreRevision r, std::vector<ModuleDescription> chain = defaultChain())
            : revision (r), description (std::move (chain)) {}

        ProductInfo createProductInfo() override
        {
            ++productInfoCalls;
            return testProductInfo (revision);
        }

        SignalChain createSignalChain() override
        {
            ++signalChainCalls;
            SignalChain chain;
            for (const auto& d : description)
            {
                auto module = std::make_unique<DummyModule> (d.id, d.parameters, d.latency);
                // The pointer has to be taken before the move below, which leaves the local owner
                // null.
                modules.push_back (module.get());
                chain.push_back (std::move (module));
            }
            return chain;
        }

        CoreRevision revision;
        std::vector<ModuleDescription> description;
        // Valid only while the core keeps its chain. Another createSignalChain call appends its
        // modules after the earlier ones, so indices from 0 go on naming the first chain.
        std::vector<DummyModule*> modules; // owned by the core
        int productInfoCalls = 0, signalChainCalls = 0;
    };

    // Owns factory and core, factory first, as the product processors do.
    class TestProcessor : public juce::AudioProcessor
    {
    public:
        explicit TestProcessor (CoreRevision revision, std::vector<ModuleDescription> chain = defaultChain())
            : juce::AudioProcessor (BusesProperties()
                                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
              factory (revision, std::move (chain)),
              core (*this, factory)
        {
        }

        // An index outside the chain throws, a negative one included, since it turns into a huge
        // unsigned value.
        DummyModule& module (int index) { return *factory.modules.at ((size_t) index); }

        // The id must exist: the tree returns a null pointer for an unknown one, and it is read
        // here without a check.
        float plain (const juce::String& id) { return core.getParameterTree().getRawParameterValue (id)->load(); }

        void setPlain (const juce::String& id, float value)
        {
            auto* p = core.getParameterTree().getParameter (id);
            // The host call takes a normalised value, so the plain one is converted first: 9 on
            // the range 0 to 10 is sent as 0.9.
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        const juce::String getName() const override { return "Test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        bool hasEditor() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}

        void getStateInformation (juce::MemoryBlock& destination) override { writeHostState (core, destination); }
        void setStateInformation (const void* data, int size) override { readHostState (core, data, size); }

        // Members are built in this order and destroyed in reverse, so the factory exists before
        // the core's constructor uses it and outlives the core.
        TestFactory factory;
        PluginCore core;
    };

    // Every parameter's plain value by id, to compare states.
    inline std::map<juce::String, float> parameterSnapshot (TestProcessor& p)
    {
        // Keyed and sorted by id, so two snapshots compare equal whatever order the processor
        // lists its parameters in. Parameters that are not ranged are left out.
        std::map<juce::String, float> values;
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = p.plain (ranged->getParameterID());
        return values;
    }
}
