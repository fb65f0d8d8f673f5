/*
 * Drives a whole plugin core through a test processor whose modules count their calls and scale
 * the wet signal by a gain the test sets. A typical test builds a processor, sets parameters,
 * calls prepare and feeds a known sequence through renderSequence. The output then shows the wet
 * and dry weights and the dry delay directly. Order matters throughout: a parameter set before the
 * first block after prepare or reset applies at once, while one set later starts a glide. Other
 * tests check what construction alone sets up: host parameters, module handles, stored preferences
 * and preset folders.
 */
#include <support/TestFactory.h>

#include <support/RealtimeCheck.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <cmath>

namespace brivane
{
namespace
{
    using test::DummyParameter;
    using test::ModuleDescription;
    using test::TestProcessor;

    // Runs a mono sequence through both channels in blocks; returns channel 0.
    std::vector<float> renderSequence (TestProcessor& p, const std::vector<float>& input, int blockSize,
                                       std::size_t* allocations = nullptr)
    {
        // The buffer keeps its full size for a shorter last block, and only info.numSamples tells
        // the core how much of it counts. With 300 samples and blocks of 256, the core sees 256
        // and then 44.
        juce::AudioBuffer<float> buffer (2, blockSize);
        RenderInfo info;
        std::vector<float> output;
        std::size_t allocated = 0;

        for (std::size_t start = 0; start < input.size(); start += (std::size_t) blockSize)
        {
            const int n = (int) std::min<std::size_t> ((std::size_t) blockSize, input.size() - start);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, input[start + (std::size_t) i]);

            info.numSamples = n;
            {
                // The scope surrounds the render call alone, so the growth of output below is not
                // counted. Allocations and locks are added into one total, so a caller expecting 0
                // rules out both.
                test::RealtimeScope scope;
                p.core.render (buffer, info);
                allocated += scope.allocations() + scope.locks();
            }
            for (int i = 0; i < n; ++i)
                output.push_back (buffer.getSample (0, i));
        }

        if (allocations != nullptr)
            *allocations = allocated;
        return output;
    }

    // The channel count of 2 matches the buffer that renderSequence builds. The block size given
    // here should be at least the largest one rendered afterwards.
    void prepare (TestProcessor& p, double rate, int blockSize)
    {
        RenderSpec spec { rate, 2, blockSize };
        p.core.prepare (spec);
    }

    juce::StringArray hostParameterIds (TestProcessor& p)
    {
        juce::StringArray ids;
        // The cast is to a reference, so a parameter without an ID of this kind throws and fails
        // the test instead of being skipped.
        for (auto* parameter : p.getParameters())
            ids.add (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID());
        return ids;
    }

    class PluginCoreTest : public ::testing::Test
    {
    protected:
        // As a fixture member this exists before the test body builds its processors and is
        // destroyed after them, so they read and write their files below these folders throughout.
        test::ScopedXdgFolders folders;
    };

    TEST_F (PluginCoreTest, HostSeesGlobalsThenModuleGroupsInChainOrder)
    {
        TestProcessor vintage (CoreRevision::vintage);
        EXPECT_EQ (hostParameterIds (vintage).joinIntoString (","),
                   "GlobalUISize,GlobalBypass,AlphaLevel,AlphaDepth,AlphaMode,BetaSwitch");

        TestProcessor reverb (CoreRevision::reverb);
        EXPECT_EQ (hostParameterIds (reverb).joinIntoString (","),
                   "GlobalUISize,GlobalMixLock,GlobalMix,GlobalBypass,AlphaLevel,AlphaDepth,AlphaMode,BetaSwitch");

        // One group per module, the empty one included.
        const auto groups = vintage.getParameterTree().getSubgroups (false);
        // Only direct subgroups are listed, so a count of three also shows that the global
        // parameters sit outside any group. It is an ASSERT because the lines below index the
        // array.
        ASSERT_EQ (groups.size(), 3);
        EXPECT_EQ (groups[0]->getID(), "Alpha");
        EXPECT_EQ (groups[0]->getName(), "Alpha module");
        EXPECT_EQ (groups[0]->getSeparator(), ":");
        EXPECT_EQ (groups[1]->getID(), "Empty");
        EXPECT_EQ (groups[1]->getParameters (false).size(), 0);
        EXPECT_EQ (groups[2]->getID(), "Beta");

        EXPECT_EQ (vintage.factory.productInfoCalls, 1);
        EXPECT_EQ (vintage.factory.signalChainCalls, 1);
        for (auto* m : vintage.factory.modules)
            EXPECT_EQ (m->parameterListCalls, 4);

        EXPECT_EQ (vintage.core.getParameterTree().state.getType().toString(), "Parameters");
    }

    // The two revisions give GlobalBypass different types: a switch in vintage, a continuous value
    // in reverb. The latter is what lets a later test set a bypass of 0.999.
    TEST_F (PluginCoreTest, GlobalParametersOfEachRevision)
    {
        TestProcessor vintage (CoreRevision::vintage);
        auto& tree = vintage.core.getParameterTree();
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter ("GlobalBypass")), nullptr);
        auto* size = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("GlobalUISize"));
        ASSERT_NE (size, nullptr);
        EXPECT_EQ (size->choices.joinIntoString (","), "Small,Medium,Large");
        EXPECT_EQ (tree.getParameter ("GlobalMix"), nullptr);

        TestProcessor reverb (CoreRevision::reverb);
        auto& reverbTree = reverb.core.getParameterTree();
        auto* mix = dynamic_cast<juce::AudioParameterFloat*> (reverbTree.getParameter ("GlobalMix"));
        auto* bypass = dynamic_cast<juce::AudioParameterFloat*> (reverbTree.getParameter ("GlobalBypass"));
        ASSERT_NE (mix, nullptr);
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (mix->get(), 1.0f);
        EXPECT_EQ (bypass->get(), 0.0f);
        EXPECT_EQ (mix->getCurrentValueAsText(), "100 %");
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (reverbTree.getParameter ("GlobalMixLock")), nullptr);
    }

    TEST_F (PluginCoreTest, ModulesGetValueHandlesAndOneInitialPushPerParameter)
    {
        TestProcessor p (CoreRevision::vintage);
        auto& alpha = p.module (0);
        auto& tree = p.core.getParameterTree();

        const auto& handles = alpha.getModuleInfo().parameterValues;
        // The handles follow the order of the module's own parameter list, and what is compared is
        // their addresses. A module therefore reads the tree's live values, not a copy made at
        // construction.
        ASSERT_EQ (handles.size(), 3u);
        EXPECT_EQ (handles[0], tree.getRawParameterValue ("AlphaLevel"));
        EXPECT_EQ (handles[1], tree.getRawParameterValue ("AlphaDepth"));
        EXPECT_EQ (handles[2], tree.getRawParameterValue ("AlphaMode"));
        EXPECT_TRUE (p.module (1).getModuleInfo().parameterValues.empty());

        const std::vector<std::pair<juce::String, float>> pushed { { "AlphaLevel", 5.0f }, { "AlphaDepth", 2.5f }, { "AlphaMode", 1.0f } };
        EXPECT_EQ (alpha.changes, pushed);
        EXPECT_EQ (p.module (2).changes, (std::vector<std::pair<juce::String, float>> { { "BetaSwitch", 1.0f } }));

        // Later changes reach the module once each, and its handle reads the plain value.
        alpha.changes.clear();
        p.setPlain ("AlphaDepth", 7.0f);
        EXPECT_EQ (alpha.changes, (std::vector<std::pair<juce::String, float>> { { "AlphaDepth", 7.0f } }));
        EXPECT_EQ (handles[1]->load(), 7.0f);
        // The single entry is still the initial push of BetaSwitch, so the change to AlphaDepth
        // was not sent to the other module.
        EXPECT_TRUE (p.module (2).changes.size() == 1);
    }

    TEST_F (PluginCoreTest, StoredInterfaceSizeMustMatchExactly)
    {
        // The expected number is the index into Small, Medium, Large. A wrong case ("medium") and
        // an unknown name ("Huge") both fall back to index 0.
        const std::pair<const char*, float> cases[] { { "Large", 2.0f }, { "Medium", 1.0f }, { "medium", 0.0f }, { "Huge", 0.0f } };
        for (const auto& [stored, expected] : cases)
        {
            for (auto revision : { CoreRevision::vintage, CoreRevision::reverb })
            {
                // The preference has to be stored before the processor is built, since the
                // parameter's starting value is taken from it during construction. It is written
                // per revision because each product has its own settings file.
                PreferenceManager (test::testProductInfo (revision)).setPreference ("GlobalUISize", stored);
                TestProcessor p (revision);
                EXPECT_EQ (p.plain ("GlobalUISize"), expected) << stored;
            }
        }
    }

    TEST_F (PluginCoreTest, PreparesResetsAndRendersModulesInChainOrder)
    {
        TestProcessor p (CoreRevision::vintage);
        std::vector<int> order;
        for (int i = 0; i < 3; ++i)
            p.module (i).onRender = [&order, i] { order.push_back (i); };

        prepare (p, 96000.0, 256);
        for (auto* m : p.factory.modules)
        {
            EXPECT_EQ (m->prepares, 1);
            EXPECT_EQ (m->lastSpec.sampleRate, 96000.0);
            EXPECT_EQ (m->lastSpec.maximumBlockSize, 256);
        }

        // 300 samples in blocks of 256 make two render calls, hence the chain order twice. The
        // allocation count is not requested here, as the callbacks' own push_back may allocate.
        renderSequence (p, std::vector<float> (300, 0.5f), 256);
        EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 0, 1, 2 }));

        p.core.reset();
        for (auto* m : p.factory.modules)
            EXPECT_EQ (m->resets, 1);
    }

    TEST_F (PluginCoreTest, BypassCrossfadesLinearlyOverTheRampAndModulesKeepRunning)
    {
        TestProcessor p (CoreRevision::vintage);
        for (auto* m : p.factory.modules)
            m->wetGain = 0.0f; // wet is silence, so the output is the dry weight
        // The ramp lasts 1322 samples at this rate. Other tests here rely on 661 at 44100 Hz and
        // 719 at 48000 Hz; each is just under 15 ms, so changing a rate changes the expected
        // indices.
        prepare (p, 88200.0, 512);

        // Starts at 1 so that the check for 0 fails if renderSequence does not write the result.
        std::size_t realtimeViolations = 1;
        auto out = renderSequence (p, std::vector<float> (512, 1.0f), 512, &realtimeViolations);
        EXPECT_EQ (realtimeViolations, 0u);
        EXPECT_EQ (out.front(), 0.0f); // the first block starts at its final weight
        EXPECT_EQ (out.back(), 0.0f);

        p.setPlain ("GlobalBypass", 1.0f);
        // The glide crosses block borders: it ends at sample 1322, inside the third of these four
        // blocks. Together with the block before, the modules have then rendered five times.
        out = renderSequence (p, std::vector<float> (2048, 1.0f), 512, &realtimeViolations);
        EXPECT_EQ (realtimeViolations, 0u);

        // The wet weight falls by 1/1322 per sample, one step already on the first sample.
        for (int i = 0; i < 1321; ++i)
            ASSERT_NEAR (out[(size_t) i], (float) (i + 1) / 1322.0f, 2.0e-5f) << i;
        // Sample 1321 is left out of the checks above, since the summed steps may miss 1 by a
        // rounding error there. From sample 1322 on the weight must be exactly 1.
        EXPECT_EQ (out[1322], 1.0f);
        EXPECT_EQ (out[2047], 1.0f);
        EXPECT_EQ (p.module (0).renders, 5);

        // A change during the glide starts a new full glide from the weight reached.
        p.setPlain ("GlobalBypass", 0.0f);
        out = renderSequence (p, std::vector<float> (100, 1.0f), 100);
        p.setPlain ("GlobalBypass", 1.0f);
        const float reached = out.back();
        out = renderSequence (p, std::vector<float> (1400, 1.0f), 512);
        // After 100 falling steps the dry weight is about 1 - 100/1322 = 0.924. The new glide
        // covers the remaining 0.076 in 1322 steps of about 0.00006, whereas a glide at the old
        // rate would step by 0.00076 and miss the tolerance.
        EXPECT_NEAR (out[0], reached + (1.0f - reached) / 1322.0f, 1.0e-5f);
        EXPECT_NEAR (out[1321], 1.0f, 1.0e-4f);
        EXPECT_EQ (out[1322], 1.0f);
    }

    TEST_F (PluginCoreTest, FirstBlockWithBypassOnIsTheDelayedInput)
    {
        TestProcessor p (CoreRevision::vintage, { { "Lag", {}, 3 } });
        p.setPlain ("GlobalBypass", 1.0f);
        prepare (p, 44100.0, 8);
        p.module (0).wetGain = 0.0f;

        const auto out = renderSequence (p, { 1, 2, 3, 4, 5, 6, 7, 8 }, 8);
        // The module's latency of 3 samples delays the dry path by as much, so three zeros come
        // first and the inputs 6, 7 and 8 are still held in the delay when the block ends.
        EXPECT_EQ (out, (std::vector<float> { 0, 0, 0, 1, 2, 3, 4, 5 }));
    }

    // The latency is the sum over both modules in the chain; the expected delay is what the dry
    // path uses after clamping.
    struct DelayCase
    {
        int latency;
        int expectedDelay;
    };

    class DryDelay : public PluginCoreTest, public ::testing::WithParamInterface<DelayCase> {};

    TEST_P (DryDelay, BypassedOutputIsTheInputDelayedByTheClampedLatency)
    {
        const auto c = GetParam();
        // The latency is split over two modules so that the core has to add them up: 100 becomes
        // 50 + 50, and -20 becomes -10 + -10.
        TestProcessor p (CoreRevision::vintage, { { "First", {}, c.latency / 2 }, { "Second", {}, c.latency - c.latency / 2 } });
        p.setPlain ("GlobalBypass", 1.0f);
        prepare (p, 44100.0, 480);

        // Longer than the largest delay of 44100, so even that case compares 5900 delayed samples.
        // The values run from 1 to 997 and are never 0, so the leading silence cannot be mistaken
        // for signal.
        std::vector<float> input (50000);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = (float) ((i % 997) + 1);

        std::size_t realtimeViolations = 1;
        const auto out = renderSequence (p, input, 480, &realtimeViolations);
        EXPECT_EQ (realtimeViolations, 0u);
        EXPECT_EQ (p.core.getLatencyInSamples(), c.latency); // reported unclamped
        EXPECT_EQ (p.core.getDryDelayInSamples(), c.expectedDelay);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const float expected = i < (size_t) c.expectedDelay ? 0.0f : input[i - (size_t) c.expectedDelay];
            ASSERT_EQ (out[i], expected) << "sample " << i;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Latencies, DryDelay,
                              ::testing::Values (DelayCase { 0, 0 }, DelayCase { 100, 100 }, DelayCase { 50000, 44100 },
                                                 DelayCase { -20, 0 }));

    TEST_F (PluginCoreTest, LatencyChangeRestartsTheDryPathSilent)
    {
        TestProcessor p (CoreRevision::vintage, { { "Lag", {}, 0 } });
        p.setPlain ("GlobalBypass", 1.0f);
        prepare (p, 44100.0, 64);

        auto out = renderSequence (p, std::vector<float> (64, 1.0f), 64);
        EXPECT_EQ (out[0], 1.0f);

        // The core picks up the new latency at its next render, without another prepare. If it
        // kept the 64 ones already stored, they would come out at samples 36 to 99, which the loop
        // requires to be silent.
        p.module (0).getModuleInfo().latencyInSamples = 100;
        out = renderSequence (p, std::vector<float> (256, 1.0f), 64);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << i;
        EXPECT_EQ (out[100], 1.0f);
        EXPECT_EQ (out[255], 1.0f);
    }

    // The dry path through sound, silence long enough for the whole ring to hold zeros (the
    // rest path), sound again and latency changes at rest and in sound. The wet signal is
    // the input times -1: with bypass off each output sample is -x + y * 0, whose sign where
    // x is zero is the delayed sample's sign; with bypass on it is y itself.
    struct RestCase
    {
        bool bypassed;
        int blockSize;
        // The latency most segments use; some segments run with 7 samples more to force a restart
        // of the delay.
        int latency;
    };

    class DryPathAtRest : public PluginCoreTest, public ::testing::WithParamInterface<RestCase> {};

    TEST_P (DryPathAtRest, OutputIsTheDelayedInputToTheBit)
    {
        const auto c = GetParam();
        TestProcessor p (CoreRevision::vintage, { { "Lag", {}, c.latency } });
        p.setPlain ("GlobalBypass", c.bypassed ? 1.0f : 0.0f);
        prepare (p, 44100.0, c.blockSize);
        p.module (0).wetGain = -1.0f;

        // Sound ends on -0.0, which the ring must not count as its zeros.
        const auto sound = [] (int n, int seed)
        {
            std::vector<float> v ((size_t) n);
            // Every fifth sample and the last three are -0.0; the others are whole numbers from
            // -50 to 50, including some +0.0.
            for (int i = 0; i < n; ++i)
                v[(size_t) i] = i % 5 == 2 || i >= n - 3 ? -0.0f : (float) ((i * 37 + seed) % 101 - 50);
            return v;
        };
        // The negative silence equals zero in a comparison yet differs in its sign bit, so a rest
        // path that tests samples by value alone would lose the sign.
        const std::vector<float> silence (70000, 0.0f), negativeSilence (1000, -0.0f);

        struct Segment
        {
            std::vector<float> input;
            int latency;
        };
        const std::vector<Segment> segments {
            { sound (70001, 1), c.latency },     { silence, c.latency },      { sound (2000, 2), c.latency },
            { silence, c.latency },              { negativeSilence, c.latency }, { silence, c.latency + 7 }, // restarts at rest
            { sound (1500, 3), c.latency + 7 },  { sound (999, 4), c.latency }, // restarts in sound
            { silence, c.latency },              { negativeSilence, c.latency }, { sound (700, 5), c.latency },
        };

        std::vector<float> history; // the input since the ring last restarted
        // No case has a negative latency, so -1 makes the first segment count as a change and
        // start with an empty history.
        int delay = -1;
        std::size_t at = 0;
        for (const auto& segment : segments)
        {
            p.module (0).getModuleInfo().latencyInSamples = segment.latency;
            // This mirrors the core: an unchanged latency keeps the stored input across segments,
            // while a changed one drops it. Since renderSequence starts a new block for each
            // segment, a change takes effect exactly at the segment's first sample.
            if (segment.latency != delay)
            {
                history.clear();
                delay = segment.latency;
            }
            const auto out = renderSequence (p, segment.input, c.blockSize);
            ASSERT_EQ (out.size(), segment.input.size());
            for (std::size_t i = 0; i < out.size(); ++i, ++at)
            {
                const float x = segment.input[i];
                history.push_back (x);
                // With a delay of 100 the first 100 samples read +0.0, and the 101st reads
                // history[0]. With a delay of 0 this is x itself.
                const float y = history.size() > (std::size_t) delay ? history[history.size() - 1 - (std::size_t) delay] : 0.0f;
                // The products with zero are kept because they decide the sign of a zero result.
                // With bypass off and x = +0.0, y = -3 gives -0.0 + -0.0 = -0.0, while y = 3 gives
                // +0.0.
                const float expected = c.bypassed ? -x * 0.0f + y : -x + y * 0.0f;
                // The sign needs its own check because 0.0 and -0.0 compare equal in the one
                // below.
                ASSERT_EQ (std::signbit (out[i]), std::signbit (expected)) << "sample " << at;
                ASSERT_EQ (out[i], expected) << "sample " << at;
            }
        }
    }

    // The cases cover latencies below and above the block size as well as 0 and 1. Blocks of 37
    // and 333 do not divide the segment lengths evenly, so short blocks occur too.
    INSTANTIATE_TEST_SUITE_P (BlocksAndLatencies, DryPathAtRest,
                              ::testing::Values (RestCase { true, 512, 100 }, RestCase { false, 512, 100 },
                                                 RestCase { true, 37, 0 }, RestCase { false, 37, 1 },
                                                 RestCase { true, 480, 1000 }, RestCase { false, 333, 600 }));

    TEST_F (PluginCoreTest, ZeroSampleBlockUpdatesTargetAndDelayAndCallsModules)
    {
        TestProcessor p (CoreRevision::vintage, { { "Lag", {}, 0 } });
        prepare (p, 44100.0, 64);
        p.module (0).wetGain = 0.0f;

        juce::AudioBuffer<float> empty (2, 64);
        empty.clear();
        // A marker in a buffer that has room for 64 samples: the core must go by info.numSamples,
        // not by the buffer's size. With the wet gain at 0, any mixing would change it.
        empty.setSample (0, 0, 0.75f);
        RenderInfo info;
        info.numSamples = 0;

        // Bypass on before the first block: the zero block takes the target at once.
        p.setPlain ("GlobalBypass", 1.0f);
        p.module (0).getModuleInfo().latencyInSamples = 10;
        p.core.render (empty, info);
        EXPECT_EQ (p.module (0).renders, 1);
        EXPECT_EQ (p.module (0).lastNumSamples, 0);
        EXPECT_EQ (p.core.getDryDelayInSamples(), 10);
        EXPECT_EQ (empty.getSample (0, 0), 0.75f); // nothing copied or mixed

        // The ramp did not advance: the next block is fully dry (delayed), not gliding.
        const auto out = renderSequence (p, std::vector<float> (64, 1.0f), 64);
        EXPECT_EQ (out[9], 0.0f);
        // Had the glide only begun with this block, the dry weight here would be about 11/661 =
        // 0.017 instead of 1.
        EXPECT_EQ (out[10], 1.0f);

        // A buffer without channels only advances the ramp.
        juce::AudioBuffer<float> noChannels;
        info.numSamples = 0;
        p.core.render (noChannels, info);
        // Counts the zero-sample block, the 64-sample block and this one, so the modules are
        // called even when there are no channels.
        EXPECT_EQ (p.module (0).renders, 3);
    }

    TEST_F (PluginCoreTest, ResetForgetsTheRampSoTheNextBlockStartsAtItsTarget)
    {
        TestProcessor p (CoreRevision::vintage);
        for (auto* m : p.factory.modules)
            m->wetGain = 0.0f;
        prepare (p, 44100.0, 64);
        // Lets the ramp settle at a dry weight of 0 first, so that there is a state for reset to
        // forget. Without the reset, the first sample below would be 1/661.
        renderSequence (p, std::vector<float> (64, 1.0f), 64);

        p.setPlain ("GlobalBypass", 1.0f);
        p.core.reset();
        const auto out = renderSequence (p, std::vector<float> (64, 1.0f), 64);
        EXPECT_EQ (out[0], 1.0f);
    }

    // Reverb revision: mix in the target, early return, undelayed dry path.
    TEST_F (PluginCoreTest, ReverbTargetIsMixTimesNotBypass)
    {
        TestProcessor p (CoreRevision::reverb, { { "Lag", {}, 100 } });
        p.module (0).wetGain = 0.0f;
        prepare (p, 48000.0, 256);

        p.setPlain ("GlobalMix", 0.25f);
        auto out = renderSequence (p, std::vector<float> (256, 1.0f), 256);
        EXPECT_FLOAT_EQ (out[0], 0.75f); // dry weight 1 - 0.25, undelayed despite the latency
        EXPECT_FLOAT_EQ (out[255], 0.75f);

        // Mix 0 with bypass off: modules still run and the output is the dry block.
        p.setPlain ("GlobalMix", 0.0f);
        const int rendersBefore = p.module (0).renders;
        out = renderSequence (p, std::vector<float> (1024, 1.0f), 256);
        // The wet weight aims at 0 here just as under full bypass, yet all four blocks reach the
        // module. Skipping the modules thus depends on the bypass value, not on the target weight.
        EXPECT_EQ (p.module (0).renders, rendersBefore + 4);
        EXPECT_FLOAT_EQ (out[0], 0.75f + 0.25f / 719.0f);
        EXPECT_EQ (out[719], 1.0f);
    }

    TEST_F (PluginCoreTest, ReverbFullBypassReturnsEarlyOnceTheRampHasSettled)
    {
        TestProcessor p (CoreRevision::reverb);
        for (auto* m : p.factory.modules)
            m->wetGain = -1.0f;
        prepare (p, 44100.0, 512);
        p.setPlain ("GlobalMix", 0.3f);
        renderSequence (p, std::vector<float> (512, 1.0f), 512);

        // Bypass on: the ramp glides over 661 samples with the modules running...
        p.setPlain ("GlobalBypass", 1.0f);
        auto out = renderSequence (p, std::vector<float> (1024, 1.0f), 512);
        // One block before the bypass and two after it. The glide of 661 samples ends 149 samples
        // into the second block, so that block still needs the modules.
        EXPECT_EQ (p.module (0).renders, 3);
        EXPECT_LT (out[0], 1.0f);
        EXPECT_EQ (out[700], 1.0f);

        // ...and once it has settled, blocks pass untouched and the modules rest.
        std::size_t realtimeViolations = 1;
        out = renderSequence (p, std::vector<float> (512, 0.125f), 512, &realtimeViolations);
        EXPECT_EQ (realtimeViolations, 0u);
        EXPECT_EQ (p.module (0).renders, 3);
        EXPECT_EQ (out[0], 0.125f);

        // A first block after prepare with full bypass returns at once too.
        prepare (p, 44100.0, 512);
        out = renderSequence (p, std::vector<float> (512, 0.5f), 512);
        EXPECT_EQ (p.module (0).renders, 3);
        EXPECT_EQ (out[511], 0.5f);

        // A bypass just below 1 is not a full bypass.
        p.setPlain ("GlobalBypass", 0.999f);
        renderSequence (p, std::vector<float> (512, 0.5f), 512);
        EXPECT_EQ (p.module (0).renders, 4);
    }

    TEST_F (PluginCoreTest, CreatesPresetFoldersAndFindsItsFilesBelowTheXdgFolders)
    {
        const auto root = folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Testrow");
        const auto factoryDefault = root.getChildFile ("Factory/Testrow.brv");
        {
            // No factory default yet: nothing loads, so no preset is current.
            TestProcessor first (CoreRevision::vintage);
            EXPECT_EQ (first.core.getPresetManager().getPresetPath(), "");
        }
        ASSERT_TRUE (factoryDefault.replaceWithText ("<Brivane product=\"Brivane Testrow\"><Parameters/></Brivane>"));

        TestProcessor vintage (CoreRevision::vintage);
        auto& presets = vintage.core.getPresetManager();
        EXPECT_EQ (presets.getRootPresetDirectory(), root);
        EXPECT_TRUE (root.getChildFile ("Factory").isDirectory());
        EXPECT_TRUE (root.getChildFile ("User").isDirectory());
        EXPECT_EQ (presets.getPresetPath(), factoryDefault.getFullPathName());

        TestProcessor reverb (CoreRevision::reverb);
        // Each revision has its own product name and so its own preset folder; the preset written
        // above belongs to the vintage one alone.
        EXPECT_TRUE (folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Test Verb/User").isDirectory());

        // Setting a value writes the settings file at once, so its existence can be checked on the
        // next line. Settings lie below the config folder, presets below the data folder.
        reverb.core.getPreferenceManager().setPreference ("Key", "Value");
        EXPECT_TRUE (folders.config().getChildFile ("Brivane/Brivane Test Verb/Brivane Test Verb.settings").existsAsFile());
        vintage.core.getPreferenceManager().setPreference ("Key", "Value");
        EXPECT_TRUE (folders.config().getChildFile ("Brivane/Brivane Testrow/Brivane Testrow.settings").existsAsFile());

        // Without a display the image store is not high resolution.
        EXPECT_FALSE (vintage.core.getImageManager().isHighResolution());
    }
}
}
