#include <platform/ParameterHop.h>
#include <support/MessageDispatch.h>
#include <support/RealtimeCheck.h>
#include <support/TestFactory.h>
#include <support/ThreadStats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brivane;
using test::dispatchUntil;

namespace
{
    // A parameter of the real core, as a host and an editor see it. The test module keeps
    // every change it hears of: room for them is made beforehand.
    struct OneParameter
    {
        OneParameter() { core.module (0).changes.reserve (100000); }

        test::TestCore core;
        juce::RangedAudioParameter* parameter = &core.parameter ("ControlsLevel");
    };

    struct ThreadCounts
    {
        std::size_t allocations = 0, locks = 0;
        bool delivered = true;
    };

    float valueFor (int change) { return (float) (change % 1000) / 1000.0f; }

    // Changes the parameter `changes` times on another thread while this thread, the message
    // thread, runs its loop. With `deliveries`, each change waits until the message thread
    // has delivered it, so every change finds the message queue drained.
    ThreadCounts changeOnAnotherThread (juce::AudioProcessorParameter& parameter, int changes,
                                        const std::atomic<int>* deliveries = nullptr)
    {
        ThreadCounts counts;
        std::atomic<bool> done { false };
        std::thread changer ([&]
        {
            test::RealtimeScope scope;
            for (int i = 0; i < changes && counts.delivered; ++i)
            {
                const int before = deliveries != nullptr ? deliveries->load() : 0;
                parameter.setValueNotifyingHost (valueFor (i));
                if (deliveries == nullptr)
                    continue;
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (5);
                while (deliveries->load() == before && counts.delivered)
                    counts.delivered = std::chrono::steady_clock::now() < limit;
            }
            counts.allocations = scope.allocations();
            counts.locks = scope.locks();
            done = true;
        });
        dispatchUntil ([&] { return done.load(); }, 60000);
        changer.join();
        return counts;
    }
}

// The fault the hop exists for: JUCE's own attachment posts a message from the changing
// thread, taking the message queue's lock and allocating whenever the queue had drained.
TEST (ParameterHop, JuceAttachmentLocksAndAllocatesOnTheChangingThread)
{
    OneParameter processor;
    constexpr int changes = 500;
    const auto unbound = changeOnAnotherThread (*processor.parameter, changes);

    std::atomic<int> deliveries { 0 };
    ThreadCounts bound;
    {
        juce::ParameterAttachment attachment (*processor.parameter, [&deliveries] (float) { ++deliveries; });
        bound = changeOnAnotherThread (*processor.parameter, changes, &deliveries);
    }

    ASSERT_TRUE (bound.delivered);
    EXPECT_EQ (unbound.allocations, 0u);
    EXPECT_GE (bound.allocations, (std::size_t) changes / 2);
    if (test::lockCountingAvailable())
        EXPECT_GE (bound.locks, unbound.locks + (std::size_t) changes);
}

TEST (ParameterHop, AddsNoAllocationOrLockToTheChangingThread)
{
    OneParameter processor;
    constexpr int changes = 10000;
    const auto unbound = changeOnAnotherThread (*processor.parameter, changes);

    int calls = 0;
    float last = -1.0f;
    platform::ParameterHop hop (*processor.parameter, [&] (float v) { ++calls; last = v; });
    const auto bound = changeOnAnotherThread (*processor.parameter, changes);

    EXPECT_EQ (bound.allocations, unbound.allocations);
    EXPECT_EQ (bound.locks, unbound.locks);
    // The timer delivers the last value (as the parameter holds it), and far fewer calls
    // than changes.
    ASSERT_TRUE (dispatchUntil ([&] { return last == processor.parameter->getValue(); }));
    EXPECT_NEAR (last, valueFor (changes - 1), 1e-6f);
    EXPECT_LT (calls, changes / 10);
}

TEST (ParameterHop, ChangesBetweenTicksArriveAsOneCallWithTheLastValue)
{
    OneParameter processor;
    std::vector<float> delivered;
    platform::ParameterHop hop (*processor.parameter, [&] (float v) { delivered.push_back (v); });

    std::thread changer ([&] {
        for (const float v : { 0.2f, 0.4f, 0.6f })
            processor.parameter->setValueNotifyingHost (v);
    });
    changer.join();
    EXPECT_TRUE (delivered.empty());

    hop.deliverPending();
    hop.deliverPending();
    EXPECT_EQ (delivered, std::vector<float> { 0.6f });

    // The timer itself runs with the hop.
    std::thread ([&] { processor.parameter->setValueNotifyingHost (0.8f); }).join();
    ASSERT_TRUE (dispatchUntil ([&] { return delivered.size() == 2; }));
    EXPECT_EQ (delivered.back(), 0.8f);
}

// An editor makes its controls' hops one after the other: however far apart, they share
// one timer, so values waiting in all of them arrive in one tick, not one tick per control.
TEST (ValueHop, HopsMadeAtDifferentTimesDeliverInOneTick)
{
    constexpr int count = 8;
    int delivered = 0;
    std::vector<std::unique_ptr<platform::ValueHop>> hops;
    for (int i = 0; i < count; ++i)
    {
        hops.push_back (std::make_unique<platform::ValueHop> ([&delivered] { ++delivered; }));
        test::dispatchMessagesFor (platform::hopIntervalMs / count + 1);
    }
    test::dispatchMessagesFor (4 * platform::hopIntervalMs);

    std::thread ([&hops] {
        for (auto& hop : hops)
            hop->push();
    }).join();
    ASSERT_TRUE (dispatchUntil ([&delivered] { return delivered > 0; }));
    EXPECT_EQ (delivered, count);
}

// While nothing arrives the shared timer ticks less often, then stops, and the thread that
// wakes it sleeps too. The first value from another thread (raising a flag and posting a
// semaphore: no lock, no allocation) is delivered without a tick and brings the timer back
// to full rate; the timer stops with the last hop.
TEST (ValueHop, TheTimerSlowsDownAndSleepsWhileNothingArrives)
{
    // JUCE's timer thread exists before the hop, so that the hop's thread is the one new one.
    {
        struct Nothing : juce::Timer { void timerCallback() override {} } nothing;
        nothing.startTimer (1);
        test::dispatchMessagesFor (5);
    }
    {
        int delivered = 0;
        std::unique_ptr<platform::ValueHop> made;
        const auto waker = test::startedThread ([&] { made = std::make_unique<platform::ValueHop> ([&delivered] { ++delivered; }); });
        auto& hop = *made;
        ASSERT_NE (waker, 0);
        EXPECT_EQ (platform::ValueHop::tickIntervalMs(), platform::hopIntervalMs);
        // The slowdown is read from the clock's record: on a busy machine its ticks may run
        // back to back between two looks at its period.
        const auto started = platform::ValueHop::clockRecord();
        ASSERT_TRUE (dispatchUntil ([] { return platform::ValueHop::tickIntervalMs() == 0; }));
        const auto asleep = platform::ValueHop::clockRecord();
        EXPECT_EQ (asleep.fullRateStarts, started.fullRateStarts);
        EXPECT_EQ (asleep.slowestTicks, started.slowestTicks + 1) << "the clock stopped without slowing down first";
        EXPECT_TRUE (test::waitUntilBlocked (waker));
        EXPECT_EQ (test::runsOver (waker, 300), 0u) << "the waking thread looks on a period";

        test::ThreadSample before, after;
        ASSERT_TRUE (test::sampleThread (waker, before));
        std::size_t allocations = 1, locks = 1;
        std::thread ([&] {
            test::RealtimeScope scope;
            hop.push();
            hop.push();
            allocations = scope.allocations();
            locks = scope.locks();
        }).join();
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
        ASSERT_TRUE (dispatchUntil ([&delivered] { return delivered > 0; }));
        EXPECT_EQ (delivered, 1);
        EXPECT_EQ (platform::ValueHop::clockRecord().fullRateStarts, asleep.fullRateStarts + 1)
            << "the delivery did not bring the clock back to full rate";
        ASSERT_TRUE (test::sampleThread (waker, after));
        EXPECT_GT (after.runs, before.runs);
        made.reset();
    }
    EXPECT_EQ (platform::ValueHop::tickIntervalMs(), 0);
}

// A timer whose ticks find nothing stops; the shared clock looks for its work instead, and
// work found there, or a value changed on the message thread, runs it again at its period.
TEST (TimerRest, AnIdleTimerStopsUntilALookOrAChangeFindsWork)
{
    struct Ticker : juce::Timer
    {
        std::atomic<int> work { 0 }; // what another thread leaves for the editor
        int ticks = 0, looks = 0, done = 0;
        int tickInterval = 0; // the period the last tick ran at

        bool doWork()
        {
            if (work.exchange (0) == 0)
                return false;
            ++done;
            return true;
        }
        void timerCallback() override
        {
            ++ticks;
            tickInterval = getTimerInterval();
            if (! doWork())
                rest.rest();
        }
        platform::TimerRest rest { *this, [this] { ++looks; return doWork(); } };
    };

    OneParameter processor;
    {
        Ticker t;
        t.startTimer (33);
        ASSERT_TRUE (dispatchUntil ([&] { return t.rest.isResting(); }));
        EXPECT_FALSE (t.isTimerRunning());
        EXPECT_GT (platform::ValueHop::tickIntervalMs(), 0); // the clock runs for it alone
        platform::ParameterHop hop (*processor.parameter, [] (float) {});
        const int ticks = t.ticks;
        ASSERT_TRUE (dispatchUntil ([&] { return t.looks >= 2; }));
        EXPECT_EQ (t.ticks, ticks);

        // The look does the work and the timer ticks again at its period. Its ticks are
        // counted: on a busy machine the next tick may already have found nothing and
        // rested again before the test looks.
        std::thread ([&t] { t.work = 1; }).join();
        ASSERT_TRUE (dispatchUntil ([&] { return t.done == 1; }));
        ASSERT_TRUE (dispatchUntil ([&] { return t.ticks > ticks; })) << "the work found did not wake the timer";
        EXPECT_EQ (t.tickInterval, 33);

        ASSERT_TRUE (dispatchUntil ([&] { return t.rest.isResting(); }));
        processor.parameter->setValueNotifyingHost (0.25f);
        EXPECT_TRUE (t.isTimerRunning());
        EXPECT_EQ (t.getTimerInterval(), 33);
        ASSERT_TRUE (dispatchUntil ([&] { return t.rest.isResting(); }));
    }
    // A resting timer gone, nothing is left for the clock.
    EXPECT_EQ (platform::ValueHop::tickIntervalMs(), 0);
}

TEST (ParameterHop, MessageThreadChangesArriveAtOnceAndReplaceAWaitingValue)
{
    OneParameter processor;
    std::vector<float> delivered;
    platform::ParameterHop hop (*processor.parameter, [&] (float v) { delivered.push_back (v); });

    hop.sendInitialUpdate();
    EXPECT_EQ (delivered, std::vector<float> { 0.5f }); // the default, 5 of 0 to 10

    std::thread ([&] { processor.parameter->setValueNotifyingHost (0.25f); }).join();
    processor.parameter->setValueNotifyingHost (0.75f);
    EXPECT_EQ (delivered, (std::vector<float> { 0.5f, 0.75f }));
    EXPECT_FALSE (hop.hasPending());
    hop.deliverPending();
    EXPECT_EQ (delivered.size(), 2u);
}

TEST (ParameterHop, NothingArrivesAfterTheHopIsGone)
{
    OneParameter processor;
    int calls = 0;
    {
        platform::ParameterHop hop (*processor.parameter, [&] (float) { ++calls; });
        std::thread ([&] { processor.parameter->setValueNotifyingHost (0.3f); }).join();
    }
    processor.parameter->setValueNotifyingHost (0.4f);
    test::dispatchMessagesFor (2 * platform::hopIntervalMs);
    EXPECT_EQ (calls, 0);
}

namespace
{
    // A parameter whose next read or write on the message thread lets another thread set
    // it (and tell its listeners) before that call returns: the value read or written there
    // is by then the older one, as when host automation lands in the middle of an editor's
    // first read or of a drag.
    class RacingParameter : public juce::AudioProcessorParameter
    {
    public:
        float getValue() const override
        {
            const auto v = value.load();
            race (readRace);
            return v;
        }

        void setValue (float v) override
        {
            value = v;
            race (writeRace);
        }

        void raceNextRead (float newer)  { readRace = newer; }
        void raceNextWrite (float newer) { writeRace = newer; }

        float getDefaultValue() const override { return 0.5f; }
        juce::String getName (int) const override { return "Racing"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

    private:
        void race (std::atomic<float>& newer) const
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;
            const auto v = newer.exchange (-1.0f);
            if (v >= 0.0f)
                std::thread ([this, v] { const_cast<RacingParameter*> (this)->setValueNotifyingHost (v); }).join();
        }

        std::atomic<float> value { 0.5f };
        mutable std::atomic<float> readRace { -1.0f }, writeRace { -1.0f };
    };
}

// The newest value wins, whichever thread gave it: another thread's change that lands while
// the message thread reads for the first update, or while it writes a value of its own,
// is what the hop shows once it has delivered.
TEST (ParameterHop, TheNewestValueWinsWhicheverThreadGaveIt)
{
    const struct
    {
        const char* what;
        std::function<void (RacingParameter&, platform::ParameterHop&)> act;
    } cases[] {
        { "first update", [] (RacingParameter& p, platform::ParameterHop& hop) { p.raceNextRead (0.9f); hop.sendInitialUpdate(); } },
        { "message-thread change", [] (RacingParameter& p, platform::ParameterHop&) { p.raceNextWrite (0.9f); p.setValueNotifyingHost (0.2f); } },
    };

    for (const auto& c : cases)
    {
        RacingParameter parameter;
        std::vector<float> delivered;
        platform::ParameterHop hop (parameter, [&] (float v) { delivered.push_back (v); });

        c.act (parameter, hop);
        hop.deliverPending();
        EXPECT_EQ (parameter.getValue(), 0.9f) << c.what;
        ASSERT_FALSE (delivered.empty()) << c.what;
        EXPECT_EQ (delivered.back(), 0.9f) << c.what;
    }
}

// Both threads change one parameter at once, as a drag meets host automation; once both
// stop and the hop has delivered, it shows the value the parameter holds.
TEST (ParameterHop, RacingThreadsEndOnTheValueTheParameterHolds)
{
    OneParameter processor;
    auto& parameter = *processor.parameter;
    float last = -1.0f;
    platform::ParameterHop hop (parameter, [&] (float v) { last = v; });

    for (int round = 0; round < 20; ++round)
    {
        std::atomic<bool> started { false };
        std::thread automation ([&] {
            started = true;
            for (int i = 0; i < 500; ++i)
                parameter.setValueNotifyingHost (valueFor (i));
        });
        while (! started.load())
            std::this_thread::yield();
        for (int i = 0; i < 500; ++i)
            parameter.setValueNotifyingHost (valueFor (999 - i));
        automation.join();

        hop.deliverPending();
        EXPECT_EQ (last, parameter.getValue()) << round;
    }
}
