#include "PluginHost.h"

#include <support/FileOpens.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace brivane::test;

// "Brivane Revalo" as a host sees it, through every binary the build made.
namespace
{
    const char* const names[] { "Smooth", "Mix", "Loop", "Mode", "Fade In", "Fade Out",
                                "Split Low", "Split High", "Band - Solo", "Power" };
    const float normalisedDefaults[] { 0.5f, 1.0f, 5.0f / 8.0f, 0.5f, 4.0f / 9.0f, 4.0f / 9.0f, 0.0f, 1.0f, 0.0f, 1.0f };
    const char* const defaultTexts[] { "0", "100", "1 Bar", "2x", "1/2", "1/2", "20.0", "20000.0", "Off", "On" };

    class RevaloHost : public HostedPluginTest
    {
    protected:
        bool isVst3() const { return isFormat (Format::vst3); }
    };
}

TEST_P (RevaloHost, IdentityAndParameters)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto description = instance->getPluginDescription();
    EXPECT_EQ (description.name, "Brivane Revalo");
    EXPECT_EQ (description.manufacturerName, "Brivane");
    if (isVst3())
        EXPECT_EQ (description.version, "1.0.0");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_TRUE (instance->hasEditor());

    // The format wrappers add a bypass parameter of their own. A VST3 host lists ours in
    // creation order; JUCE's LV2 hosting lists ports by their symbols, so there only the set counts.
    const auto hosted = parameterNames (*instance);
    if (isVst3())
    {
        EXPECT_EQ (hosted.size(), 11);
        EXPECT_EQ (juce::StringArray (hosted.begin(), juce::jmin (10, hosted.size())).joinIntoString (", "),
                   juce::StringArray (names, 10).joinIntoString (", "));
    }

    for (int i = 0; i < 10; ++i)
    {
        const auto index = hosted.indexOf (names[i]);
        ASSERT_GE (index, 0) << names[i];
        auto* p = instance->getParameters()[index];
        EXPECT_NEAR (p->getValue(), normalisedDefaults[i], 1.0e-5f) << names[i];
        // JUCE's LV2 hosting makes its own texts (and reads choices' scale points wrongly).
        if (isVst3())
            EXPECT_EQ (p->getText (p->getValue(), 100), defaultTexts[i]) << names[i];
    }
}

TEST_P (RevaloHost, Layouts)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->releaseResources();

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    EXPECT_FALSE (acceptsLayout (*instance, stereo, mono));
    EXPECT_TRUE (acceptsLayout (*instance, stereo, stereo));
    // An LV2 plug-in's ports are fixed: only its stereo layout is offered there.
    if (isVst3())
    {
        EXPECT_TRUE (acceptsLayout (*instance, mono, mono));
        EXPECT_TRUE (acceptsLayout (*instance, mono, stereo));
    }
}

TEST_P (RevaloHost, StateRoundTrip)
{
    const auto source = load();
    const auto target = load();
    ASSERT_TRUE (source != nullptr && target != nullptr);

    // Values on each parameter's own grid, so the plug-in keeps them as they are set.
    const auto logHz = [] (double hz) { return (float) (std::log (hz / 20.0) / std::log (1000.0)); };
    const std::vector<std::pair<juce::String, float>> values {
        { "Smooth", 63.0f / 200.0f }, { "Mix", 0.63f }, { "Loop", 2.0f / 8.0f }, { "Mode", 1.0f },
        { "Fade In", 7.0f / 9.0f }, { "Fade Out", 0.0f }, { "Split Low", logHz (112.5) },
        { "Split High", logHz (5000.0) }, { "Band - Solo", 1.0f }, { "Power", 0.0f },
    };
    const auto restored = stateRoundTrip (*source, *target, values);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (restored[i], values[i].second, 1.0e-5f) << values[i].first;
}

// Live sets and the MIDI mappings are off: a restore reads neither the live-set file nor the
// mapping file the state names, the product's default ones (a large one held the host for as
// long as it took to parse).
TEST_P (RevaloHost, RestoringStateOpensNoLiveSetOrMappingFile)
{
    ScopedXdgFolders folders;
    const auto product = folders.config().getChildFile ("Brivane/Brivane Revalo");
    const auto liveSet = product.getChildFile ("Live/Default.qvtliveset");
    const auto mappings = product.getChildFile ("MIDI/Default.qvtmidi");
    for (const auto& [file, text] : { std::pair (liveSet, "<live/>"), std::pair (mappings, "<QVTMidi/>") })
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto state = saveState (*instance);

    FileOpens liveSetOpens (liveSet), mappingOpens (mappings);
    ASSERT_TRUE (liveSetOpens.watching() && mappingOpens.watching());
    instance->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (liveSetOpens.count(), 0);
    EXPECT_EQ (mappingOpens.count(), 0);
}

TEST_P (RevaloHost, AudioAtEveryRateAndBlockSizeWithoutAllocationOrLockWaits)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto [blockSize, numBlocks] : { std::pair { 1, 1500 }, std::pair { 64, 200 }, std::pair { 512, 40 },
                                                   std::pair { 4096, 6 } })
        {
            RunOptions options;
            options.sampleRate = rate;
            options.blockSize = blockSize;
            options.numBlocks = numBlocks;
            // Automated runs toggle "Power" and the wrappers' bypass at random; the others
            // start from the defaults and must sound processed.
            const bool automated = blockSize == 64 || blockSize == 4096;
            options.automateEveryParameter = automated;
            options.seed = (unsigned) blockSize;

            const auto result = run (*instance, options, [] (juce::AudioPluginInstance& p)
            {
                for (auto* parameter : p.getParameters())
                    parameter->setValue (parameter->getDefaultValue());
            });
            const auto where = juce::String (rate) + " Hz, block " + juce::String (blockSize);
            EXPECT_TRUE (result.allFinite) << where;
            EXPECT_EQ (result.allocations, 0u) << where;
            EXPECT_LE (result.lockWaits, automated ? automationLockWaitAllowance : 0u) << where;
            EXPECT_GT (rms (result.output.getReadPointer (0), (size_t) result.output.getNumSamples()), 1.0e-3) << where;

            if (automated)
                continue;

            // Processed, not passed through: the harness's input is a 440 Hz sine at -12 dB.
            const auto input = sine (440.0, rate, (size_t) result.output.getNumSamples(), 0.25f);
            double difference = 0.0;
            for (int i = 0; i < result.output.getNumSamples(); ++i)
                difference = std::max (difference, (double) std::abs (result.output.getSample (0, i) - input[(size_t) i]));
            EXPECT_GT (difference, 0.01) << where;
        }
    }
}

TEST_P (RevaloHost, BlockLongerThanPreparedIsProcessed)
{
    // VST3 forbids such blocks, and JUCE's VST3 wrapper overruns its own channel buffers
    // before the processor is reached; the processor-level tests cover the processor.
    if (isVst3())
        GTEST_SKIP() << "the VST3 format does not allow blocks longer than prepared";

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->setRateAndBufferSizeDetails (44100.0, 256);
    instance->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto tone = sine (440.0, 44100.0, 2048, 0.25f, block * 2048 * 2.0 * juce::MathConstants<double>::pi * 440.0 / 44100.0);
            buffer.copyFrom (c, 0, tone.data(), 2048);
        }
        instance->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE (allFinite (buffer.getReadPointer (c), 2048)) << block;
    }
    EXPECT_GT (rms (buffer.getReadPointer (0), 2048), 1.0e-3);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, RevaloHost, ::testing::ValuesIn (builtBinaries ("BrivaneRevalo")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (RevaloHost);
