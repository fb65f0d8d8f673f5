#include <platform/ParameterHop.h>
#include <support/MessageDispatch.h>
#include <support/RealtimeCheck.h>
#include <support/TestFactory.h>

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
    // The timer delivers the last value, and far fewer calls than changes.
    ASSERT_TRUE (dispatchUntil ([&] { return last == valueFor (changes - 1); }));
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
        hops.push_back (std::make_unique<platform::ValueHop> ([&delivered] (float) { ++delivered; }));
        test::dispatchMessagesFor (platform::hopIntervalMs / count + 1);
    }
    test::dispatchMessagesFor (4 * platform::hopIntervalMs);

    std::thread ([&hops] {
        for (auto& hop : hops)
            hop->push (0.5f);
    }).join();
    ASSERT_TRUE (dispatchUntil ([&delivered] { return delivered > 0; }));
    EXPECT_EQ (delivered, count);
}

// While nothing arrives the shared timer ticks less often; the first value from another
// thread brings it back to full rate, and it stops with the last hop.
TEST (ValueHop, TheTimerSlowsDownWhileNothingArrives)
{
    {
        std::vector<float> delivered;
        platform::ValueHop hop ([&delivered] (float v) { delivered.push_back (v); });
        EXPECT_EQ (platform::ValueHop::tickIntervalMs(), platform::hopIntervalMs);
        ASSERT_TRUE (dispatchUntil ([] { return platform::ValueHop::tickIntervalMs() == platform::idleHopIntervalMs; }));

        std::thread ([&hop] { hop.push (0.25f); }).join();
        ASSERT_TRUE (dispatchUntil ([&delivered] { return ! delivered.empty(); }));
        EXPECT_EQ (delivered, std::vector<float> { 0.25f });
        EXPECT_EQ (platform::ValueHop::tickIntervalMs(), platform::hopIntervalMs);
    }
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
