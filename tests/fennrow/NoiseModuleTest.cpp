/*
 * Tests the noise module with the recordings the factory loads into it: their data, when their
 * read positions advance, and how level and post shape the output. The fixture keeps one module
 * for the whole suite, so the read positions are shared state. Each test gets a new ModuleRig,
 * whose constructor calls prepare and thereby rewinds the recordings, which keeps the tests
 * independent of their order. The last test builds a bare module instead, to see how unusable
 * streams are handled.
 */
#include "ModuleRig.h"

#include <products/fennrow/FennrowPluginFactory.h>
#include <products/fennrow/modules/fennrow_NoiseModule.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

using fennrow::fennrow_NoiseModule;
using fennrow::test::ModuleRig;

namespace
{
    // At this rate a 16000 Hz recording moves on by about 0.181 frames per output sample, and an
    // 11025 Hz one by exactly 0.125.
    constexpr double coreRate = 88200.0;
    // Positions in the module's parameter list, used as indices for rig->set. The order must match
    // the one checked in DeclaresPostSourceAndLevel.
    enum : size_t { post, source, level };
    enum : int { cassette1 = 0, vinyl4 = 10 };

    // The noise module as the product builds it, with the thirteen built-in recordings.
    std::unique_ptr<fennrow_NoiseModule> builtNoiseModule()
    {
        auto chain = fennrow::FennrowPluginFactory ("1.0.0").createSignalChain();
        auto* noise = dynamic_cast<fennrow_NoiseModule*> (chain[3].get());
        if (noise == nullptr)
            return {};
        // The chain gives up its entry only once the cast has succeeded, and the returned pointer
        // takes over, so the module has one owner throughout. The other modules are destroyed with
        // the chain.
        chain[3].release();
        return std::unique_ptr<fennrow_NoiseModule> (noise);
    }

    // The position counts frames at the recording's own rate, not output samples.
    juce::int64 readPosition (const fennrow_NoiseModule& module, int index)
    {
        return module.getSource (index).memorySource->getNextReadPosition();
    }

    class NoiseModule : public ::testing::Test
    {
    protected:
        // If the build fails, shared stays null: SetUp then reports it, and the delete at the end
        // does nothing.
        static void SetUpTestSuite() { shared = builtNoiseModule().release(); }
        static void TearDownTestSuite() { delete shared; }

        void SetUp() override
        {
            // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
            // module without checking it.
            ASSERT_NE (shared, nullptr);
            // The rig replaces the module's parameter handles with pointers to values the rig
            // owns, so the module must not render once its rig is gone.
            rig = std::make_unique<ModuleRig> (*shared, coreRate, 512);
            // The default level is 0, which is silent, so the tests start with the noise turned
            // fully up.
            rig->set (level, 1.0f);
        }

        fennrow_NoiseModule& module() { return *shared; }

        static fennrow_NoiseModule* shared;
        std::unique_ptr<ModuleRig> rig;
    };

    fennrow_NoiseModule* NoiseModule::shared = nullptr;
}

TEST_F (NoiseModule, HoldsTheThirteenRecordingsAtTheirRatesAndLengths)
{
    const std::pair<double, juce::int64> expected[] {
        { 16000, 191828 }, { 16000, 104197 }, { 16000, 83056 },  { 16000, 190904 }, { 16000, 210515 },
        { 16000, 176000 }, { 16000, 155061 }, { 11025, 121251 }, { 16000, 371572 }, { 16000, 237177 },
        { 11025, 280165 }, { 11025, 311294 }, { 16000, 285144 },
    };

    ASSERT_EQ (module().getNumSources(), 13);
    ASSERT_EQ (fennrow::kNoiseSourceNames.size(), 13);
    EXPECT_EQ (fennrow::kNoiseSourceNames[0], "Cassette 1");
    EXPECT_EQ (fennrow::kNoiseSourceNames[12], "Vinyl 6");
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (module().getSource (i).sourceSampleRate, expected[i].first) << i;
        EXPECT_EQ (module().getSource (i).memorySource->getTotalLength(), expected[i].second) << i;
        EXPECT_NEAR (module().getSource (i).resamplingSource->getResamplingRatio(), expected[i].first / coreRate, 1e-12) << i;
    }
}

TEST_F (NoiseModule, DeclaresPostSourceAndLevel)
{
    auto list = module().getParameterList();
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list.parameters[0]->paramID, "NoiseNoisePost");
    EXPECT_EQ (list.parameters[0]->name, "Noise Post");
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (list.parameters[1].get());
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->paramID, "NoiseNoiseSource");
    EXPECT_EQ (choice->name, "Noise Source");
    EXPECT_EQ (choice->choices, fennrow::kNoiseSourceNames);
    EXPECT_EQ (list.parameters[2]->paramID, "NoiseNoiseLevel");
    EXPECT_EQ (list.parameters[2]->name, "Noise Level");
    EXPECT_EQ (list.parameters[2]->getDefaultValue(), 0.0f);
}

TEST_F (NoiseModule, SilentAndStillWhileTheTransportIsStopped)
{
    rig->position.isPlaying = false;
    const auto input = brivane::test::noise (2048, 8, 0.3f);
    // Exact equality at full level shows that a stopped transport adds nothing, not even a filter
    // residue.
    EXPECT_EQ (rig->run (input), input);
    EXPECT_EQ (readPosition (module(), cassette1), 0);

    rig->position.isPlaying = true;
    const auto playing = rig->run (std::vector<float> (8820, 0.0f));
    EXPECT_GT (brivane::test::rmsDb (playing), -50.0);
    EXPECT_LT (brivane::test::peak (playing.data(), playing.size()), 0.9);
    const auto afterPlaying = readPosition (module(), cassette1);
    // 8820 samples are 100 ms, which is 1600 frames of a 16000 Hz recording. The tolerance of 16
    // leaves room for frames the resampler reads ahead.
    EXPECT_NEAR ((double) afterPlaying, 8820 * 16000.0 / coreRate, 16.0);

    // Stopping keeps the place; the next play continues from it.
    rig->position.isPlaying = false;
    rig->run (std::vector<float> (4096, 0.0f));
    EXPECT_EQ (readPosition (module(), cassette1), afterPlaying);
}

// At level 0 the noise adds nothing and, once the level has glided down and the filter has
// settled, its recording waits where it is; turned up, it goes on from there.
TEST_F (NoiseModule, AtLevelZeroTheRecordingWaits)
{
    // prepare puts the level ramp at rest, so a level of 0 holds from the first block. After
    // playing, as further down, the glide needs time to die away first.
    rig->prepare (coreRate);
    rig->set (level, 0.0f);
    const auto input = brivane::test::noise (2048, 9, 0.3f);
    EXPECT_EQ (rig->run (input), input);
    EXPECT_EQ (readPosition (module(), cassette1), 0);

    rig->set (level, 1.0f);
    EXPECT_GT (brivane::test::rmsDb (rig->run (std::vector<float> (4096, 0.0f))), -50.0);
    EXPECT_GT (readPosition (module(), cassette1), 0);

    rig->set (level, 0.0f);
    rig->run (std::vector<float> (8820, 0.0f)); // 100 ms: the glide and the filter's tail
    const auto waiting = readPosition (module(), cassette1);
    EXPECT_EQ (rig->run (std::vector<float> (4096, 0.0f)), std::vector<float> (4096, 0.0f));
    EXPECT_EQ (readPosition (module(), cassette1), waiting);

    rig->set (level, 1.0f);
    // One block is enough to see movement: 512 samples take about 93 frames of the recording.
    rig->run (std::vector<float> (512, 0.0f));
    EXPECT_GT (readPosition (module(), cassette1), waiting);
}

TEST_F (NoiseModule, LevelFollowsItsSquare)
{
    const auto renderAt = [this] (float value)
    {
        // Rewinding makes both renders play the same frames from the same filter state, without
        // which they could not be compared sample by sample.
        rig->prepare (coreRate); // back to the first frame, filter and ramp at rest
        rig->set (level, value);
        return rig->run (std::vector<float> (4096, 0.0f));
    };

    const auto full = renderAt (1.0f);
    const auto half = renderAt (0.5f);
    // Two silent renders would meet the ratio below trivially, so real signal is required first.
    ASSERT_GT (brivane::test::rms (full.data(), full.size()), 1e-3);
    for (size_t i = 0; i < full.size(); ++i)
        ASSERT_NEAR (half[i], 0.25f * full[i], 1e-6f) << i;

    EXPECT_EQ (renderAt (0.0f), std::vector<float> (4096, 0.0f));

    // The gain is the square of the level, 0.5 giving 0.25, with a cut-off near the bottom: 0.004
    // still gives 0.000016, but 0.003 gives 0 and not 0.000009. The tolerance is relative, with a
    // tiny fixed part for the zero cases.
    const std::pair<float, float> gains[] { { 1.0f, 1.0f }, { 0.5f, 0.25f }, { 0.004f, 0.000016f }, { 0.003f, 0.0f }, { 0.0f, 0.0f } };
    for (const auto& [value, gain] : gains)
        EXPECT_NEAR (fennrow_NoiseModule::levelToGain (value), gain, gain * 1e-5f + 1e-12f) << value;
}

TEST_F (NoiseModule, PostPutsTheNoiseIntoTheSideBufferOnly)
{
    rig->set (post, 1.0f);
    const auto input = brivane::test::noise (512, 6, 0.4f);
    rig->buffer.copyFrom (0, 0, input.data(), 512);
    rig->buffer.copyFrom (1, 0, input.data(), 512);
    // The side buffer is cleared before each block, so a single block is rendered and its noise
    // read straight afterwards.
    rig->renderBlock (512);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (rig->buffer.getSample (0, i), input[(size_t) i]);
    // JUCE skips a source buffer still flagged as cleared when adding it to another, so noise
    // written without dropping the flag would be lost.
    EXPECT_FALSE (rig->info.auxBuffer.hasBeenCleared());
    EXPECT_GT (brivane::test::rms (rig->info.auxBuffer.getReadPointer (1), 512), 1e-3);
}

TEST_F (NoiseModule, EachRecordingResumesWhereItStoppedAndPrepareRewindsThemAll)
{
    rig->set (source, (float) vinyl4);
    rig->run (std::vector<float> (5120, 0.0f));
    const auto vinylPlace = readPosition (module(), vinyl4);
    EXPECT_GT (vinylPlace, 0);

    rig->set (source, (float) cassette1);
    rig->run (std::vector<float> (5120, 0.0f));
    // Only the selected recording is read, so the one left behind must not move by a single frame
    // after the switch.
    EXPECT_EQ (readPosition (module(), vinyl4), vinylPlace);
    const auto cassettePlace = readPosition (module(), cassette1);

    // reset leaves the read positions alone, unlike prepare: the vinyl goes on from its old place
    // and the cassette keeps its own.
    module().reset();
    rig->set (source, (float) vinyl4);
    rig->run (std::vector<float> (512, 0.0f));
    EXPECT_GT (readPosition (module(), vinyl4), vinylPlace);
    EXPECT_EQ (readPosition (module(), cassette1), cassettePlace);

    rig->prepare (coreRate);
    for (int i = 0; i < module().getNumSources(); ++i)
        EXPECT_EQ (readPosition (module(), i), 0) << i;
}

TEST_F (NoiseModule, RendersWithoutAllocatingFromTheFirstBlock)
{
    rig->prepare (96000.0);
    std::size_t allocations = 0, waits = 0;
    for (int block = 0; block < 40; ++block)
    {
        // Forty blocks go through all thirteen sources at least three times, so the first use of
        // each one is measured too, while post alternates.
        rig->set (source, (float) (block % 13));
        rig->set (post, (float) (block % 2));
        rig->buffer.clear();
        // The scope opens after the parameters and the buffer are set up, so that only the render
        // is counted. Its counters are read before it closes at the end of the pass.
        brivane::test::RealtimeScope scope;
        rig->renderBlock (block % 3 == 0 ? 512 : 37);
        allocations += scope.allocations();
        waits += scope.lockWaits();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (waits, 0u);
}

TEST (NoiseModuleSources, EveryStreamAddsExactlyOneEntry)
{
    fennrow_NoiseModule module;
    // A null pointer is no stream and adds no entry. The two unreadable streams below still add
    // one each, which keeps the indices of later sources in step with the order of the calls.
    module.addNoiseSource (nullptr);
    EXPECT_EQ (module.getNumSources(), 0);

    const char garbage[] = "RIFF not really a wave file";
    module.addNoiseSource (std::make_unique<juce::MemoryInputStream> (garbage, sizeof (garbage), false));
    module.addNoiseSource (std::make_unique<juce::MemoryInputStream> (nullptr, 0, false));
    ASSERT_EQ (module.getNumSources(), 2);

    // The stand-ins are silent, and an index past the end picks the last entry.
    ModuleRig rig (module, coreRate, 256);
    rig.set (level, 1.0f);
    // Only indices 0 and 1 exist here, so 40 has to fall back to 1.
    rig.set (source, 40.0f);
    const auto input = brivane::test::noise (1024, 1, 0.5f);
    EXPECT_EQ (rig.run (input), input);
}
