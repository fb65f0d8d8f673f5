#include "EditorChecks.h"

#include <support/GuiTestKit.h>
#include <support/RealtimeCheck.h>

#include <gtest/gtest.h>

#include <set>

using namespace brivane::test;

// Every plug-in's editor, as each binary shows it to a host. A product's own editor takes
// these runs as soon as its processor returns it.
namespace
{
    // Products whose own editor has landed: their openings are held to no growth of live
    // allocations. JUCE's generic editor, which the others show, leaves heap blocks behind
    // per opening; its figures are recorded ("liveGrowth") but not held.
    const std::set<std::string> ownEditors { "BrivaneFennrow", "BrivaneHalcyraVelk", "BrivaneRevalo" };

    // An own editor's twenty openings are counted after twenty that fill what JUCE keeps
    // for the whole plug-in: its glyph cache, which grows by 32 glyphs at a time while the
    // texts drawn do not fit, and its caches of text layouts (128 per kind of drawing call).
    // A full glyph cache holds a few blocks more or fewer from one moment to the next (a
    // glyph without outline has no edge table). With automation the values come from a few
    // levels and the window's size is held over the counted openings (EditorChecks.h), so
    // those caches are as full after the warm-up as they get; each count is taken with the
    // plug-in's threads at rest after a block at the parameters' defaults. With automation
    // the figure still differs by a few blocks from run to run (-4 to +6 over five runs of
    // each own editor's binaries, the widest through VST2), with no trend over 80 openings.
    // A leak of one block per opening (20) exceeds either allowance.
    constexpr std::int64_t ownEditorGrowthAllowance = 4, ownEditorAutomatedGrowthAllowance = 12;

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool instrumented = true;
#else
    constexpr bool instrumented = false;
#endif

    class EditorHost : public HostedPluginTest
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }
    };
}

TEST_P (EditorHost, OpensInAWindowAgainAndAgainWhileAudioRuns)
{
    for (const bool automated : { false, true })
    {
        const auto instance = load();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());

        const bool ownEditor = ownEditors.count (GetParam().target) > 0;
        EditorCheckOptions options;
        options.automateEveryParameter = automated;
        if (ownEditor)
        {
            options.warmUpOpenings = 20;
            options.openings = 40;
        }
        const auto result = checkEditorOpenings (*instance, options);
        const auto where = automated ? "with every parameter automated" : "without automation";

        ASSERT_TRUE (result.opened) << where << ", opening " << result.firstFailedOpening;
        ASSERT_TRUE (result.drawn) << where << ": nothing drawn within 10 s at opening " << result.firstFailedOpening;
        EXPECT_GE (result.size.getWidth(), 100) << where;
        EXPECT_GE (result.size.getHeight(), 50) << where;
        EXPECT_GT (result.blocks, options.openings) << where;
        EXPECT_TRUE (result.allFinite) << where;
        // JUCE's LV2 hosting passes the plug-in's output events to its editor through a buffer
        // reserved at 8 KB that the host's audio thread grows (doubling, and keeping the size)
        // when the message thread has not emptied it (Messages::pushMessage in
        // juce_LV2PluginFormat.cpp); every parameter change the plug-in reports goes through
        // it, so a message thread held up for about half a second, as by an opening
        // on a loaded machine, costs the host a growth, a few seconds a few (the first opening,
        // which decodes the editor's artwork, comes before the audio: EditorChecks.cpp). The
        // plug-ins' own code is held to none by the other formats.
        // Each growth doubles the buffer, so a sanitizer's several times slower message
        // thread costs a few more.
        const std::size_t hostQueueGrowths = isFormat (Format::lv2) ? (instrumented ? 8u : 4u) : 0u;
        EXPECT_LE (result.audioAllocations, hostQueueGrowths) << where;
        // JUCE's VST2 hosting guards the plug-in with one lock that the host's automation
        // calls on the audio thread and its editor window's idle calls on the message thread
        // both take (juce_VSTPluginFormat.cpp): waits on the test's side a real host has not.
        // With automation, the audio thread notifies each parameter's listeners under the
        // parameter's listener lock, which the message thread also takes for a moment each
        // time an opening editor attaches its listeners or a closing one detaches them
        // (juce::AudioProcessorParameter::addListener / removeListener): at most about one
        // brief wait per opening on a loaded machine, on top of the runs' usual allowance.
        const auto automatedAllowance = automationLockWaitAllowance + (std::size_t) options.openings;
        if (! (automated && isFormat (Format::vst2)))
            EXPECT_LE (result.audioLockWaits, automated ? automatedAllowance : 0u) << where;
        // Under a sanitizer the X libraries' own blocks cannot be told apart.
        if (ownEditor && findWindowSystemCode())
            EXPECT_LE (result.liveGrowth, automated ? ownEditorAutomatedGrowthAllowance : ownEditorGrowthAllowance) << where;
        RecordProperty (automated ? "sizeAutomated" : "size", result.size.toString().toStdString());
        RecordProperty (automated ? "liveGrowthAutomated" : "liveGrowth", (int) result.liveGrowth);
        RecordProperty (automated ? "slowestDrawingMsAutomated" : "slowestDrawingMs", (int) result.slowestDrawingMs);
    }
}

INSTANTIATE_TEST_SUITE_P (Built, EditorHost, ::testing::ValuesIn (allBuiltBinaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (EditorHost);
