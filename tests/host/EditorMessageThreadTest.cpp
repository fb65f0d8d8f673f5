#include "PluginHost.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/ThreadStats.h>

#include <gtest/gtest.h>

#include <set>

using namespace brivane::test;

// Each plug-in binary's JUCE runs its own messages (timers, posted calls, requests to the
// host) on a thread of its own while no host drives them, that is while no editor is open:
// an opening editor stops that thread, the host's loop runs the messages meanwhile, and the
// closing starts the thread again. With nothing to do it must sleep until something arrives,
// not look on a period, and what arrives must still run at once.
namespace
{
    // Opens the instance's editor in a window, waits until it has drawn, and closes it.
    bool showEditor (juce::AudioPluginInstance& instance, ScreenWatcher& screen)
    {
        screen.blacken();
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        if (editor == nullptr)
            return false;
        bool drawn = false;
        {
            TestWindow window (*editor);
            drawn = screen.waitUntilDrawn (editor->getScreenBounds());
        }
        editor.reset();
        dispatchPendingMessages();
        return drawn;
    }

    class PluginMessageThread : public HostedPluginTest
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }

        // The plug-in's message thread: the one thread an editor's closing starts (its name
        // is too long for Linux, so it keeps the host's). A first opening starts what the
        // plug-in and the host start once (their JUCE timer threads, where no timer ran yet).
        pid_t messageThreadAfterEditor (juce::AudioPluginInstance& instance, ScreenWatcher& screen)
        {
            bool drawn = showEditor (instance, screen);
            const auto thread = startedThread ([&] { drawn = showEditor (instance, screen) && drawn; });
            EXPECT_TRUE (drawn) << "the editor drew nothing";
            EXPECT_NE (thread, 0) << "not one new thread once the editor closed";
            return drawn ? thread : 0;
        }
    };

    // Binaries whose plug-in tells its host of a new latency from its message thread, as a
    // request posted there when the host prepares it (LV2 reports latency through a port).
    // Fennrow oversamples at 48 kHz and below, so its latency follows the rate.
    std::vector<PluginBinary> latencyFromMessageThread()
    {
        std::vector<PluginBinary> binaries;
        for (const auto& binary : builtBinaries ("BrivaneFennrow"))
            if (binary.format != Format::lv2)
                binaries.push_back (binary);
        return binaries;
    }

    using PluginMessageThreadLatency = PluginMessageThread;

    using ThreadsOfALoadedBinary = HostedPluginTest;
}

// Whatever loading and preparing a binary starts, in the plug-in or in the host's hosting of
// its format, sleeps until it has work. JUCE's timer threads are left out: their loop looks
// every 100 ms by design. (JUCE's LV2 hosting as it comes looks for work for its worker every
// millisecond, with or without a plug-in that uses it.)
TEST_P (ThreadsOfALoadedBinary, EveryThreadTheLoadStartsSleepsWithNothingToDo)
{
    // Under the thread sanitizer the load may be the process's first new thread, which starts
    // the sanitizer's own: that one is started before the threads are listed.
    startSanitizerThread();
    std::set<pid_t> before;
    for (const auto& thread : sampleThreads())
        before.insert (thread.id);

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);

    // A new juce::Thread names itself once it first runs, so on a busy machine JUCE's timer
    // thread may still carry the name of the thread that started it when the threads are
    // listed: its name is read again before it is judged.
    const auto isJuceTimer = [] (pid_t id)
    {
        ThreadSample now;
        return sampleThread (id, now) && now.name == "JUCE Timer";
    };

    int started = 0;
    for (const auto& thread : sampleThreads())
    {
        if (before.count (thread.id) != 0 || isJuceTimer (thread.id))
            continue;
        // A worker a second prepare replaced may still be on its way out when the threads are
        // listed (its JUCE thread has returned, the system's has not yet ended): an ended
        // thread wakes nobody.
        ThreadSample ended;
        const bool asleep = waitUntilAsleep (thread.id, 100, 10000) || ! sampleThread (thread.id, ended);
        if (isJuceTimer (thread.id))
            continue;
        ++started;
        EXPECT_TRUE (asleep) << "\"" << thread.name << "\" keeps waking with nothing to do";
    }
    EXPECT_GT (started, 0) << "the load started no thread to look at";

    // JUCE's timer threads (the plug-in's and the host's) look every 100 ms, and a timer at
    // 60 Hz adds over a hundred runs a second: JUCE's VST3 hosting's parameter dispatcher ran
    // at that rate for good; it now slows down while no value arrives. (JUCE's LV2 hosting
    // keeps a 60 Hz timer that hands the plug-in's messages to editors, open or not.)
    if (! isFormat (Format::lv2))
    {
        dispatchMessagesFor (3000);
        std::vector<std::pair<ThreadSample, ThreadSample>> timers;
        for (const auto& thread : sampleThreads())
            if (thread.name == "JUCE Timer")
                timers.push_back ({ thread, {} });
        dispatchMessagesFor (1000);
        for (auto& [first, last] : timers)
            if (sampleThread (first.id, last))
                EXPECT_LT (last.runs - first.runs, 40u) << "a JUCE timer thread kept waking with nothing to do";
    }
    instance->releaseResources();
}

TEST_P (PluginMessageThread, SleepsWhileNoEditorIsOpenAndStillAnswers)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);
    ScreenWatcher screen;

    const auto thread = messageThreadAfterEditor (*instance, screen);
    ASSERT_NE (thread, 0);

    // Nothing is due but a timer now and then (JUCE's parameter state's, every half second
    // once nothing changes): the thread comes to rest. JUCE as it comes looks for a message
    // every millisecond.
    EXPECT_TRUE (waitUntilAsleep (thread, 100, 10000)) << "the plug-in's message thread keeps waking with no editor open";

    // Opening the editor again needs the sleeping thread: a VST3 editor is built under a lock
    // that thread must grant, and every opening stops it.
    bool drawn = false;
    const auto next = startedThread ([&] { drawn = showEditor (*instance, screen); });
    EXPECT_TRUE (drawn) << "the editor drew nothing when opened again";
    ThreadSample sample;
    EXPECT_FALSE (sampleThread (thread, sample)) << "the opening did not stop the resting thread";
    EXPECT_NE (next, 0) << "no message thread once the editor closed again";
    instance->releaseResources();
}

TEST_P (PluginMessageThreadLatency, ANewLatencyReachesTheHostFromTheSleepingThread)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    RunOptions options;
    options.numBlocks = 2;
    run (*instance, options);
    ScreenWatcher screen;

    const auto thread = messageThreadAfterEditor (*instance, screen);
    ASSERT_NE (thread, 0);
    ASSERT_TRUE (waitUntilAsleep (thread, 100, 10000));
    dispatchPendingMessages();
    const auto before = instance->getLatencySamples();

    options.sampleRate = 96000.0;
    run (*instance, options);
    EXPECT_TRUE (dispatchUntil ([&] { return instance->getLatencySamples() != before; }))
        << "the latency at 96 kHz never reached the host (" << before << " samples at 44.1 kHz)";
    ThreadSample after;
    EXPECT_TRUE (sampleThread (thread, after)) << "the message thread ended";
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, PluginMessageThread, ::testing::ValuesIn (allBuiltBinaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (PluginMessageThread);
INSTANTIATE_TEST_SUITE_P (Built, ThreadsOfALoadedBinary, ::testing::ValuesIn (allBuiltBinaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (ThreadsOfALoadedBinary);
INSTANTIATE_TEST_SUITE_P (Built, PluginMessageThreadLatency, ::testing::ValuesIn (latencyFromMessageThread()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (PluginMessageThreadLatency);
