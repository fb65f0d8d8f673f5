#pragma once

// A small product for testing the core and its controls: dummy modules with a few
// parameters, a factory for either library revision, a processor that owns factory and
// core the way the products do, and the test core that control and editor tests build on.

#include <core/HostState.h>
#include <core/PluginCore.h>

#include <functional>
#include <vector>

namespace brivane::test
{
    struct DummyParameter
    {
        // continuous: 0 to 10, linear, plain text; hertz: 44.1 to 44100 Hz on the resampler
        // curve (linear in the reverb revision, which lacks that curve); choice: `choices`
        // ("A", "B", "C" when empty), the default an index; boolean: on/off.
        enum Kind { continuous, choice, boolean, hertz };

        juce::String suffix;
        Kind kind = continuous;
        float defaultValue = 0.0f;
        juce::StringArray choices {};
    };

    // Counts what the core asks of it; its wet signal is the input times wetGain.
    class DummyModule : public ModuleBase
    {
    public:
        DummyModule (const juce::String& id, std::vector<DummyParameter> params, int latency = 0,
                     CoreRevision r = CoreRevision::vintage)
            : ModuleBase (id, id + " module"), parameters (std::move (params)), revision (r)
        {
            moduleInfo.latencyInSamples = latency;
        }

        ParameterList getParameterList() override
        {
            ++parameterListCalls;
            ParameterList list;
            for (const auto& p : parameters)
            {
                const auto id = moduleInfo.id + p.suffix;
                if (p.kind == DummyParameter::choice)
                    list.add (createChoiceParameter (id, p.suffix, p.choices.isEmpty() ? juce::StringArray { "A", "B", "C" } : p.choices,
                                                     (int) p.defaultValue));
                else if (p.kind == DummyParameter::boolean)
                    list.add (createBoolParameter (id, p.suffix, p.defaultValue != 0.0f));
                else if (p.kind == DummyParameter::hertz)
                    list.add (createContinuousParameter (id, p.suffix, { 44.1f, 44100.0f }, p.defaultValue,
                                                         ParameterMapping::resamplerFilter, ParameterUnit::hertz, revision));
                else
                    list.add (createContinuousParameter (id, p.suffix, { 0.0f, 10.0f }, p.defaultValue,
                                                         ParameterMapping::linear, ParameterUnit::plain, revision));
            }
            return list;
        }

        void parameterChanged (const juce::String& id, float value) override { changes.push_back ({ id, value }); }
        void reset() override { ++resets; }
        void prepare (RenderSpec& spec) override { ++prepares; lastSpec = spec; }

        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override
        {
            ++renders;
            lastNumSamples = info.numSamples;
            if (onRender)
                onRender();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.applyGain (c, 0, info.numSamples, wetGain);
        }

        std::vector<DummyParameter> parameters;
        CoreRevision revision;
        std::vector<std::pair<juce::String, float>> changes;
        int parameterListCalls = 0, resets = 0, prepares = 0, renders = 0, lastNumSamples = -1;
        RenderSpec lastSpec;
        float wetGain = 1.0f;
        std::function<void()> onRender;
    };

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
        return { { "Alpha", { { "Level", DummyParameter::continuous, 5.0f },
                              { "Depth", DummyParameter::continuous, 2.5f },
                              { "Mode", DummyParameter::choice, 1.0f } } },
                 { "Empty", {} },
                 { "Beta", { { "Switch", DummyParameter::boolean, 1.0f } } } };
    }

    // The chain the controls are tested on: one module "Controls" with a continuous
    // parameter "ControlsLevel" (0 to 10, default 5), a frequency "ControlsFreq" (44.1 to
    // 44100 Hz, default 44100), a 13-choice "ControlsSource", a two-choice "ControlsMode"
    // ("Slow", "Fast") and an on/off "ControlsSwitch" (off).
    inline std::vector<ModuleDescription> controlsChain()
    {
        juce::StringArray sources;
        for (int i = 1; i <= 13; ++i)
            sources.add ("Source " + juce::String (i));
        return { { "Controls", { { "Level", DummyParameter::continuous, 5.0f },
                                 { "Freq", DummyParameter::hertz, 44100.0f },
                                 { "Source", DummyParameter::choice, 0.0f, sources },
                                 { "Mode", DummyParameter::choice, 0.0f, { "Slow", "Fast" } },
                                 { "Switch", DummyParameter::boolean, 0.0f } } } };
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
                auto module = std::make_unique<DummyModule> (d.id, d.parameters, d.latency, revision);
                modules.push_back (module.get());
                chain.push_back (std::move (module));
            }
            return chain;
        }

        CoreRevision revision;
        std::vector<ModuleDescription> description;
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

        DummyModule& module (int index) { return *factory.modules.at ((size_t) index); }

        float plain (const juce::String& id) { return core.getParameterTree().getRawParameterValue (id)->load(); }

        void setPlain (const juce::String& id, float value)
        {
            auto* p = core.getParameterTree().getParameter (id);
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

        TestFactory factory;
        PluginCore core;
    };

    // The real plug-in core, as an editor sees it: either revision, the controls chain by
    // default, presets below the run's temporary XDG folders (set up by the test main).
    class TestCore : public TestProcessor
    {
    public:
        explicit TestCore (CoreRevision revision = CoreRevision::vintage, std::vector<ModuleDescription> chain = controlsChain())
            : TestProcessor (revision, std::move (chain))
        {
        }

        IPluginCore& pluginCore() { return core; }
        juce::AudioProcessorValueTreeState& tree() { return core.getParameterTree(); }
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree().getParameter (id); }
        IPresetManager& presets() { return core.getPresetManager(); }

        // Saves the current state as a preset at `relativePath` below the product's preset
        // folder ("User/a.brv"), leaving the current preset as it was.
        juce::File writePreset (const juce::String& relativePath)
        {
            const auto file = presets().getRootPresetDirectory().getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            const auto current = presets().getPresetPath();
            presets().savePreset (file);
            presets().setPresetPath (current);
            return file;
        }
    };

    // Every parameter's plain value by id, to compare states.
    inline std::map<juce::String, float> parameterSnapshot (TestProcessor& p)
    {
        std::map<juce::String, float> values;
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = p.plain (ranged->getParameterID());
        return values;
    }
}
