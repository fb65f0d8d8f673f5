#include "PluginHost.h"

#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace brivane::test;

// "Brivane Halcyra Velk" as a host sees it, through every binary the build made.
namespace
{
    // Input and Output both name their parameter "Gain": where order matters, indices do.
    const char* const names[] { "GlobalUISize", "GlobalMixLock", "GlobalMix", "GlobalBypass", "Gain", "Mode", "Decay",
                                "Size", "Predelay", "Damping", "FXPreReverb", "FX Mode", "FX Rate", "FX Depth",
                                "Distortion", "HPF", "LPF", "FilterPreReverb", "Freq1", "Gain1", "Freq2", "Gain2",
                                "Freq3", "Gain3", "Amount", "Gain" };
    const char* const defaultTexts[] { "Small", "Off", "100 %", "0 %", "0.0 dB", "Halcyra", "100 %", "50 %", "0 ms",
                                       "0 %", "Off", "Pitch", "0.230 Hz", "0 %", "0 %", "10 Hz", "22000 Hz", "Off",
                                       "150 Hz", "0.0 dB", "1000 Hz", "0.0 dB", "3000 Hz", "0.0 dB", "100 %", "0.0 dB" };
    constexpr int numParameters = 26;

    class HalcyraHost : public HostedPluginTest
    {
    protected:
        bool isLv2() const { return isFormat (Format::lv2); }
    };
}

TEST_P (HalcyraHost, IdentityAndParameters)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto description = instance->getPluginDescription();
    EXPECT_EQ (description.name, "Brivane Halcyra Velk");
    EXPECT_EQ (description.manufacturerName, "Brivane");
    if (! isLv2())
        EXPECT_EQ (description.version, "1.0.0");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_TRUE (instance->hasEditor());

    // The VST3 wrapper takes "GlobalBypass" as its bypass, so it adds none of its own;
    // JUCE's LV2 hosting adds one and lists ports by their symbols, so there only the set counts.
    const auto hosted = parameterNames (*instance);
    if (! isLv2())
    {
        EXPECT_EQ (hosted.joinIntoString (", "), juce::StringArray (names, numParameters).joinIntoString (", "));
        for (int i = 0; i < numParameters; ++i)
        {
            auto* p = instance->getParameters()[i];
            EXPECT_EQ (p->getText (p->getValue(), 100), defaultTexts[i]) << names[i];
        }
        // The reverberation outlasts the input; hosts keep that much after it in a bounce.
        EXPECT_GT (instance->getTailLengthSeconds(), 3.0);
    }
    else
    {
        EXPECT_EQ (hosted.size(), numParameters + 1);
        for (const auto* name : names)
            EXPECT_GE (hosted.indexOf (name), 0) << name;
    }
}

TEST_P (HalcyraHost, Layouts)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->releaseResources();

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    EXPECT_FALSE (acceptsLayout (*instance, stereo, mono));
    EXPECT_TRUE (acceptsLayout (*instance, stereo, stereo));
    // An LV2 plug-in's ports are fixed: only its stereo layout is offered there.
    if (! isLv2())
    {
        EXPECT_TRUE (acceptsLayout (*instance, mono, mono));
        EXPECT_FALSE (acceptsLayout (*instance, mono, stereo));
    }
}

TEST_P (HalcyraHost, StateRoundTrip)
{
    const auto source = load();
    const auto target = load();
    ASSERT_TRUE (source != nullptr && target != nullptr);

    const std::vector<std::pair<juce::String, float>> values {
        { "Mode", 1.0f },       { "Decay", 0.25f },   { "Predelay", 0.5f },  { "Damping", 0.75f }, { "FX Mode", 1.0f },
        { "FXPreReverb", 1.0f }, { "Distortion", 0.5f }, { "Gain2", 0.75f }, { "Amount", 0.25f },  { "GlobalMix", 0.5f },
        { "GlobalMixLock", 1.0f }, { "GlobalBypass", 1.0f },
    };
    const auto restored = stateRoundTrip (*source, *target, values);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (restored[i], values[i].second, 1.0e-5f) << values[i].first;

    // The plug-in's own bypass stays as the state and the host set it while blocks run: the
    // host's bypass (LV2's enabled port) did not change, so it does not take it over.
    RunOptions options;
    options.numBlocks = 4;
    for (auto* instance : { source.get(), target.get() })
    {
        run (*instance, options);
        EXPECT_EQ (parameterNamed (*instance, "GlobalBypass")->getValue(), 1.0f) << (instance == source.get() ? "source" : "target");
    }
}

TEST_P (HalcyraHost, AudioAtEveryRateAndBlockSizeUnderAutomationWithoutAllocationOrLockWaits)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    enum class Automation { none, allButSize, all };
    std::vector<std::tuple<double, int, int, Automation>> runs;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto [blockSize, numBlocks] : { std::pair { 1, 300 }, std::pair { 64, 60 }, std::pair { 512, 16 },
                                                   std::pair { 4096, 4 } })
            runs.emplace_back (rate, blockSize, numBlocks, rate == 44100.0 ? Automation::allButSize : Automation::none);
    runs.emplace_back (44100.0, 32768, 3, Automation::none);
    // A new Size stretches the response on the worker for up to seconds, and the next
    // prepare waits for that: every parameter moves in the last run only.
    runs.emplace_back (48000.0, 512, 16, Automation::all);

    const auto sizeIndex = parameterNames (*instance).indexOf ("Size");
    for (const auto& [rate, blockSize, numBlocks, automation] : runs)
    {
        RunOptions options;
        options.sampleRate = rate;
        options.blockSize = blockSize;
        options.numBlocks = numBlocks;
        options.seed = (unsigned) (blockSize + (int) rate);
        options.automateEveryParameter = automation == Automation::all;
        if (automation == Automation::allButSize)
        {
            // Mode and Decay included: the worker keeps taking new requests while the blocks run.
            options.input = [&instance, sizeIndex, random = juce::Random (options.seed)] (juce::AudioBuffer<float>& buffer, int block) mutable
            {
                const auto& parameters = instance->getParameters();
                for (int p = 0; p < parameters.size(); ++p)
                    if (p != sizeIndex)
                        parameters[p]->setValue (random.nextFloat());
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, 0.25f * (float) std::sin (0.0627 * (block * buffer.getNumSamples() + i)));
            };
        }

        const auto result = run (*instance, options);
        const auto where = juce::String (rate) + " Hz, block " + juce::String (blockSize) + ", automation " + juce::String ((int) automation);
        EXPECT_TRUE (result.allFinite) << where;
        EXPECT_LE (result.lockWaits, automation != Automation::none ? automationLockWaitAllowance : 0u) << where;
        // JUCE's LV2 hosting (the test's side, not the plug-in) grows a message buffer in
        // its processBlock once or twice in a few runs; the VST3 path is held to none.
        if (isLv2())
            EXPECT_LE (result.allocations, 2u) << where;
        else
            EXPECT_EQ (result.allocations, 0u) << where;
        const auto* out = result.output.getReadPointer (0);
        EXPECT_LE (peak (out, (size_t) result.output.getNumSamples()), 20.0) << where;
        if (blockSize > 1)
            EXPECT_GT (rms (out, (size_t) result.output.getNumSamples()), 1.0e-4) << where;
    }
}

// While the host changes nothing, the plug-in reports no change to it: hosts take what a
// plug-in reports as the user's doing, and each report costs a lock on the audio thread.
TEST_P (HalcyraHost, ReportsNoParameterChangeWhileNothingChanges)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    struct Reports : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override
        {
            if (count++ == 0)
                first = index;
        }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int> count { 0 }, first { -1 };
    } reports;

    RunOptions options;
    options.numBlocks = 64;
    const auto result = run (*instance, options, [&reports] (juce::AudioPluginInstance& hosted)
    {
        for (auto* parameter : hosted.getParameters())
            parameter->addListener (&reports);
    });
    for (auto* parameter : instance->getParameters())
        parameter->removeListener (&reports);

    EXPECT_TRUE (result.allFinite);
    const auto first = reports.first.load();
    EXPECT_EQ (reports.count.load(), 0) << "in " << options.numBlocks << " blocks, the first for "
                                        << (first >= 0 ? instance->getParameters()[first]->getName (100) : juce::String ("none"));

    // A change still comes through: the host's bypass (LV2's enabled port) reaches the
    // plug-in's own, which the host then reads back.
    auto* hostBypass = instance->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    options.numBlocks = 4;
    run (*instance, options, [] (juce::AudioPluginInstance& hosted) { hosted.getBypassParameter()->setValue (1.0f); });
    auto* bypass = parameterNamed (*instance, "GlobalBypass");
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getValue(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Built, HalcyraHost, ::testing::ValuesIn (builtBinaries ("BrivaneHalcyraVelk")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (HalcyraHost);
