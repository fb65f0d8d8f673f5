#include "PluginHost.h"

#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace brivane::test;

// "Brivane Fennrow" as a host sees it, through every binary the build made.
namespace
{
    const char* const names[] { "GlobalUISize", "GlobalBypass",  "Saturation Mode", "Saturation Depth", "Movement Mode",
                                "Movement Depth", "Chorus Mode",  "Chorus Depth",    "Noise Post",       "Noise Source",
                                "Noise Level",    "Resample Freq", "Pre Filter",      "Post Filter",      "HPF" };
    const char* const defaultTexts[] { "Small", "Off", "Tube", "0 %", "Random", "0 %", "Slow", "0 %",
                                       "Off", "Cassette 1", "0 %", "44100 Hz", "On", "On", "Off" };
    constexpr int numParameters = 15;

    class FennrowHost : public HostedPluginTest
    {
    protected:
        bool isLv2() const { return isFormat (Format::lv2); }
        bool isVst2() const { return isFormat (Format::vst2); }
    };
}

TEST_P (FennrowHost, IdentityAndParameters)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    // JUCE's VST2 hosting names a plug-in after its file and gives the effect name as the
    // descriptive name, and shows the version in four parts.
    const auto description = instance->getPluginDescription();
    EXPECT_EQ (isVst2() ? description.descriptiveName : description.name, "Brivane Fennrow");
    EXPECT_EQ (description.manufacturerName, "Brivane");
    if (! isLv2())
        EXPECT_EQ (description.version, isVst2() ? "1.0.0.0" : "1.0.0");
    if (isVst2())
        EXPECT_EQ (description.uniqueId, 0x466e7277); // "Fnrw"
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_TRUE (instance->hasEditor());

    // VST3 adds a bypass parameter of its own after ours; JUCE's LV2 hosting lists ports
    // by their symbols, so there only the set counts.
    const auto hosted = parameterNames (*instance);
    if (! isLv2())
        EXPECT_EQ (juce::StringArray (hosted.begin(), juce::jmin (numParameters, hosted.size())).joinIntoString (", "),
                   juce::StringArray (names, numParameters).joinIntoString (", "));
    EXPECT_LE (hosted.size(), numParameters + 1);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* p = parameterNamed (*instance, names[i]);
        ASSERT_NE (p, nullptr) << names[i];
        // JUCE's LV2 hosting makes its own texts; VST2 shows only the current value's.
        if (! isLv2())
            EXPECT_EQ (p->getCurrentValueAsText(), defaultTexts[i]) << names[i];
    }
}

TEST_P (FennrowHost, Layouts)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->releaseResources();

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    // JUCE's VST2 hosting only compares channel counts with the plug-in's maximum, so
    // there the refusal is the processor's own (its tests show it).
    if (! isVst2())
        EXPECT_FALSE (acceptsLayout (*instance, stereo, mono));
    EXPECT_TRUE (acceptsLayout (*instance, stereo, stereo));
    // An LV2 plug-in's ports are fixed: only its stereo layout is offered there.
    if (! isLv2())
    {
        EXPECT_TRUE (acceptsLayout (*instance, mono, mono));
        EXPECT_TRUE (acceptsLayout (*instance, mono, stereo));
    }
}

TEST_P (FennrowHost, BypassIsTheInputDelayedByTheReportedLatency)
{
    // Both switches: the plug-in's "GlobalBypass" and the host's own (the format's bypass
    // parameter, LV2's enabled port), which the plug-in does not name as its bypass.
    for (const bool hostSwitch : { false, true })
    {
        const auto instance = load (96000.0, 512);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (! hostSwitch || instance->getBypassParameter() != nullptr);

        RunOptions options;
        options.sampleRate = 96000.0;
        options.numBlocks = 8;
        options.input = [] (juce::AudioBuffer<float>& buffer, int block)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, (float) std::sin (0.01 * (block * buffer.getNumSamples() + i) * (c + 1)));
        };
        const auto result = run (*instance, options, [hostSwitch] (juce::AudioPluginInstance& p)
                                 {
                                     if (auto* bypass = hostSwitch ? p.getBypassParameter() : parameterNamed (p, "GlobalBypass"))
                                         bypass->setValue (1.0f);
                                 });

        // A VST3 plug-in tells its host of a new latency through a posted restart request.
        dispatchUntil ([&] { return instance->getLatencySamples() > 0; }, 2000);
        const int latency = instance->getLatencySamples();
        ASSERT_GT (latency, 0);
        const auto* out = result.output.getReadPointer (1);
        for (int i = 512; i < result.output.getNumSamples(); ++i)
            ASSERT_NEAR (out[i], (float) std::sin (0.01 * (i - latency) * 2), 1.0e-6f) << i << (hostSwitch ? " host's switch" : "");
    }
}

TEST_P (FennrowHost, StateRoundTrip)
{
    const auto source = load();
    const auto target = load();
    ASSERT_TRUE (source != nullptr && target != nullptr);
    // Hosts process only prepared plug-ins (JUCE's VST2 hosting has no buffers before).
    for (auto* instance : { source.get(), target.get() })
    {
        instance->setRateAndBufferSizeDetails (44100.0, 512);
        instance->prepareToPlay (44100.0, 512);
    }

    // Values on each parameter's own grid, so the plug-in keeps them as they are set.
    const std::vector<std::pair<juce::String, float>> values {
        { "Saturation Mode", 1.0f }, { "Saturation Depth", 0.25f }, { "Movement Mode", 1.0f },
        { "Chorus Depth", 0.75f },   { "Noise Source", 10.0f / 12.0f }, { "Noise Level", 0.5f },
        { "HPF", 1.0f },             { "Pre Filter", 0.0f },
    };

    const auto restored = stateRoundTrip (*source, *target, values);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (restored[i], values[i].second, 1.0e-5f) << values[i].first;
}

TEST_P (FennrowHost, AudioAtEveryRateAndBlockSizeWithoutAllocationOrLockWaits)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    for (const double rate : { 16000.0, 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        for (const auto [blockSize, numBlocks] : { std::pair { 1, 400 }, std::pair { 64, 100 }, std::pair { 512, 20 },
                                                   std::pair { 4096, 4 } })
        {
            RunOptions options;
            options.sampleRate = rate;
            options.blockSize = blockSize;
            options.numBlocks = numBlocks;
            options.automateEveryParameter = true;
            options.countAutomationCalls = false;
            options.seed = (unsigned) (blockSize + (int) rate);

            const auto result = run (*instance, options);
            const auto where = juce::String (rate) + " Hz, block " + juce::String (blockSize);
            EXPECT_TRUE (result.allFinite) << where;
            EXPECT_EQ (result.allocations, 0u) << where;
            EXPECT_LE (result.lockWaits, automationLockWaitAllowance) << where;
            const auto* out = result.output.getReadPointer (0);
            EXPECT_LE (peak (out, (size_t) result.output.getNumSamples()), 7.943282) << where;
            if (blockSize > 1)
                EXPECT_GT (rms (out, (size_t) result.output.getNumSamples()), 1.0e-3) << where;
        }
    }
}

// A VST2 host may send a longer block than it announced (offline bounces do); VST3 and
// LV2 bound the block length, and their wrappers' own buffers hold only the announced size.
TEST_P (FennrowHost, BlockLongerThanPreparedIsProcessed)
{
    if (! isVst2())
        GTEST_SKIP() << "the format bounds the block length";
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto last = processLongerBlocks (*instance, 44100.0, 256, 2048, 4);
    ASSERT_EQ (last.getNumSamples(), 2048) << "non-finite output";
    EXPECT_GT (rms (last.getReadPointer (0), 2048), 0.1);
}

INSTANTIATE_TEST_SUITE_P (Built, FennrowHost, ::testing::ValuesIn (builtBinaries ("BrivaneFennrow")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (FennrowHost);
