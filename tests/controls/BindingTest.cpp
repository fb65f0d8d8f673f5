/*
 * Checks how parameter changes reach controls and listeners, and what that costs the thread that
 * makes them. The first two tests change parameters on a separate thread and compare its counts
 * with and without something bound. The rest drive Brivane_ParameterAttachment with listeners that
 * log to a string array: changes from another thread wait for a tick on the message thread,
 * changes on the message thread arrive at once, and binding itself reports the current value.
 */
#include "ControlsTestSupport.h"

#include <support/RealtimeCheck.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace brivane::test
{
namespace
{
    struct ThreadCounts
    {
        std::size_t allocations = 0, locks = 0;
    };

    // What a host thread allocates and locks while it changes the parameters `rounds`
    // times each, as automation does.
    ThreadCounts changeOnHostThread (std::vector<juce::RangedAudioParameter*> parameters, int rounds,
                                     const std::function<void (int)>& afterEachRound = {})
    {
        ThreadCounts counts;
        std::thread host ([&] {
            RealtimeScope scope;
            for (int i = 0; i < rounds; ++i)
            {
                // Round 0 sets 1.0, round 100 sets 0.0 and round 101 starts at 1.0 again, so each
                // round's value differs from the one before.
                for (auto* p : parameters)
                    p->setValueNotifyingHost (1.0f - (float) (i % 101) / 100.0f);
                if (afterEachRound)
                    afterEachRound (i);
            }
            counts = { scope.allocations(), scope.locks() };
        });
        // Joining makes counts readable here without a lock. It also holds up the caller: when
        // that is the message thread, nothing is dispatched until the rounds are done.
        host.join();
        return counts;
    }

    // Keeps a reference to the log, so the log must outlive the listener. Listeners may share one
    // log, which then shows the order of their calls.
    struct RecordingListener : public Brivane_ParameterListener
    {
        RecordingListener (juce::StringArray& log, juce::String n) : calls (log), name (std::move (n)) {}

        void parameterChangeCallback (juce::String id, float value) override
        {
            calls.add (name + " " + id + " " + juce::String (value, 2));
        }

        juce::StringArray& calls;
        juce::String name;
    };

    // Shows the fault that our bindings mend: the framework's attachment posts a message
    // from the thread that changes the parameter, taking the message queue's lock.
    TEST (ParameterBinding, FrameworkAttachmentPostsFromTheChangingThread)
    {
        if (! lockCountingAvailable())
            GTEST_SKIP() << "locks are not counted in sanitizer builds";

        TestCore core;
        auto& level = core.parameter ("ControlsLevel");
        constexpr int changes = 200;

        const auto unbound = changeOnHostThread ({ &level }, changes);

        std::atomic<int> delivered { 0 };
        juce::ParameterAttachment attachment (level, [&delivered] (float) { ++delivered; });
        std::atomic<bool> done { false };
        ThreadCounts bound;
        // changeOnHostThread blocks until its own thread ends, so it gets a second thread here;
        // the message thread must stay free to deliver what the rounds wait for.
        std::thread host ([&] {
            // Each change waits until the message thread has handled the one before, as
            // with automation at a pace the editor keeps up with.
            bound = changeOnHostThread ({ &level }, changes, [&delivered] (int i) {
                // Round 0 waits for one delivery, round 1 for two. Without the wait, changes made
                // while a message is pending would share it, and the locks would not grow with the
                // changes.
                while (delivered.load() < i + 1)
                    std::this_thread::yield();
            });
            done = true;
        });
        ASSERT_TRUE (dispatchUntil ([&done] { return done.load(); }, 20000));
        host.join();

        EXPECT_GE (bound.locks, unbound.locks + changes);
    }

    TEST (ParameterBinding, BoundControlsAddNoAllocationOrLockToTheChangingThread)
    {
        TestCore core;
        std::vector<juce::RangedAudioParameter*> parameters;
        for (auto id : { "ControlsLevel", "ControlsFreq", "ControlsSource", "ControlsSwitch" })
            parameters.push_back (&core.parameter (id));
        // Three runs of four parameters make 3 * 4 * 10000 = 120000 changes, below the 160000
        // entries reserved next, so the record does not grow during a measured run.
        constexpr int rounds = 10000;

        // The test module records every change: room for all of them, so that only what the
        // bindings do could differ. The first run warms up what JUCE makes once.
        core.module (0).changes.reserve (4 * 4 * rounds);
        changeOnHostThread (parameters, rounds);
        const auto unbound = changeOnHostThread (parameters, rounds);

        Brivane_SliderComposite knob (core.tree());
        knob.setParameterId ("ControlsLevel");
        Brivane_NumberBox box (core.tree());
        box.setParameterId ("ControlsFreq");
        Brivane_ComboBox combo (core.tree());
        combo.setParameterId ("ControlsSource");
        Brivane_ToggleButton toggle (core.tree());
        toggle.setParameterId ("ControlsSwitch");

        // The controls stay bound during this run while this thread waits in the join, so the
        // counts cover making the changes, not showing them in the controls.
        const auto bound = changeOnHostThread (parameters, rounds);
        EXPECT_EQ (bound.allocations, unbound.allocations);
        if (lockCountingAvailable())
            EXPECT_EQ (bound.locks, unbound.locks);

        // The last values (all at the top: 9999 % 101 is 0) arrive at the next tick.
        ASSERT_TRUE (dispatchUntil ([&] { return knob.slider.getValue() == 10.0 && toggle.getToggleState()
                                                 && combo.getSelectedId() == 13; }));
        EXPECT_EQ (box.getText(), core.parameter ("ControlsFreq").getText (1.0f, 100));
    }

    // An attachment with one listener "l" that logs its calls.
    class AttachmentTest : public ::testing::Test
    {
    protected:
        // The body runs after the members are built, so the attachment exists by then. Declared
        // last, it is also destroyed first, while the core and the listener still exist.
        AttachmentTest() { attachment.addListener (&listener); }

        TestCore core;
        juce::StringArray calls;
        RecordingListener listener { calls, "l" };
        Brivane_ParameterAttachment attachment { core.tree() };
    };

    TEST_F (AttachmentTest, ChangesFromAnotherThreadArriveAtTheTickAsOneCallWithTheLastValue)
    {
        attachment.setParameterId ("ControlsLevel");
        // Binding has already logged the current value, which would spoil the check that nothing
        // arrives before the tick.
        calls.clear();

        auto& level = core.parameter ("ControlsLevel");
        std::thread host ([&level] {
            for (auto v : { 0.1f, 0.7f, 0.25f })
                level.setValueNotifyingHost (v);
        });
        host.join();

        EXPECT_TRUE (calls.isEmpty());
        // Runs by hand what the tick does. 0.25 of the range is 2.50; the earlier 0.1 and 0.7 are
        // not reported.
        attachment.attachment->deliverPending();
        EXPECT_EQ (calls, juce::StringArray ("l ControlsLevel 2.50"));

        // And the tick comes by itself within the hop's period.
        std::thread ([&level] { level.setValueNotifyingHost (0.75f); }).join();
        EXPECT_TRUE (dispatchUntil ([this] { return calls.size() == 2; }, 1000));
        EXPECT_EQ (calls[1], "l ControlsLevel 7.50");
    }

    TEST_F (AttachmentTest, MessageThreadChangesArriveAtOnce)
    {
        attachment.setParameterId ("ControlsLevel");

        hostSets (core, "ControlsLevel", 0.25f);
        EXPECT_EQ (calls, juce::StringArray ({ "l ControlsLevel 5.00", "l ControlsLevel 2.50" }));
    }

    TEST (ParameterAttachment, BindingCallsEveryListenerOnceMostRecentFirst)
    {
        TestCore core;
        juce::StringArray calls;
        RecordingListener first (calls, "first"), second (calls, "second");
        Brivane_ParameterAttachment attachment (core.tree());
        attachment.addListener (&first);
        attachment.addListener (&second);
        // Adding first again neither repeats its call nor moves it: as the newest listener it
        // would be called before second.
        attachment.addListener (&first);

        attachment.setParameterId ("ControlsLevel");
        EXPECT_EQ (calls, juce::StringArray ({ "second ControlsLevel 5.00", "first ControlsLevel 5.00" }));
    }

    TEST_F (AttachmentTest, RebindingToAnUnknownIdStopsAllCallbacks)
    {
        attachment.setParameterId ("ControlsLevel");
        attachment.setParameterId ("NoSuchParameter");
        calls.clear();

        hostSets (core, "ControlsLevel", 0.9f);
        std::thread ([this] { hostSets (core, "ControlsLevel", 0.1f); }).join();
        // Two hop periods give a tick left over from the old binding time to show up in the log.
        dispatchMessagesFor (2 * platform::hopIntervalMs);

        EXPECT_TRUE (calls.isEmpty());
        EXPECT_EQ (attachment.parameterId, "NoSuchParameter");
    }

    TEST (ParameterAttachment, AListenerRemovedDuringTheWalkIsNotCalled)
    {
        TestCore core;
        juce::StringArray calls;
        Brivane_ParameterAttachment attachment (core.tree());
        RecordingListener early (calls, "early");

        struct Remover : public Brivane_ParameterListener
        {
            void parameterChangeCallback (juce::String, float) override { owner->removeListener (victim); }
            Brivane_ParameterAttachment* owner;
            Brivane_ParameterListener* victim;
        } remover;
        remover.owner = &attachment;
        remover.victim = &early;

        attachment.addListener (&early);
        // Added last, so called first: it removes early before the walk gets there. Added the
        // other way round, early would log a call before its removal.
        attachment.addListener (&remover);
        attachment.setParameterId ("ControlsLevel");
        EXPECT_TRUE (calls.isEmpty());
    }
}
}
