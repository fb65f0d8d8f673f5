#include <gtest/gtest.h>
#include <support/RealtimeCheck.h>

#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using brivane::test::RealtimeScope;

namespace
{
    // Keeps the compiler from eliding allocations whose results are unused.
    void* volatile sink = nullptr;
}

// The hooks are what every real-time test relies on: they must see what they claim to.
TEST (RealtimeCheck, SeesAllocationsAndLocksOfThisThreadOnly)
{
    std::mutex mutex;
    juce::CriticalSection section;
    RealtimeScope scope;

    EXPECT_EQ (scope.allocations(), 0u);
    {
        auto p = std::make_unique<int> (3);
        sink = p.get();
        std::vector<float> v (100);
        sink = v.data();
        juce::HeapBlock<float> block (64);
        sink = block.get();
    }
    const auto allocations = scope.allocations(), frees = scope.frees();
    { std::lock_guard<std::mutex> lock (mutex); }
    { const juce::ScopedLock lock (section); }
    const auto locks = scope.locks();

    std::mutex held;
    std::atomic<int> step { 0 };
    std::thread holder ([&] {
        std::lock_guard<std::mutex> lock (held);
        step = 1;
        while (step.load() != 2) std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    });
    while (step.load() != 1) std::this_thread::yield();
    const auto waitsBefore = scope.lockWaits();
    step = 2;
    { std::lock_guard<std::mutex> lock (held); }
    const auto waits = scope.lockWaits() - waitsBefore;
    holder.join();

    // Read before asserting: a failing assertion allocates and locks itself.
    EXPECT_EQ (allocations, 3u);
    EXPECT_EQ (frees, 3u);
    if (brivane::test::lockCountingAvailable())
    {
        EXPECT_EQ (locks, 2u);
        EXPECT_EQ (waits, 1u);
    }

}

TEST (RealtimeCheck, IgnoresOtherThreads)
{
    std::atomic<int> step { 0 };
    std::thread other ([&] {
        while (step.load() != 1) std::this_thread::yield();
        { std::vector<int> v (10); }
        step = 2;
    });

    {
        RealtimeScope scope;
        step = 1;
        while (step.load() != 2) std::this_thread::yield();
        EXPECT_EQ (scope.allocations(), 0u);
    }
    other.join();
}

TEST (RealtimeCheck, CountsNothingOutsideAScope)
{
    const auto before = brivane::test::threadAllocations();
    { std::vector<float> v (100); }
    EXPECT_EQ (brivane::test::threadAllocations(), before);
}

// The editor checks count leaks by this.
TEST (RealtimeCheck, CountsLiveAllocationsOfTheWholeProcess)
{
    const auto before = brivane::test::liveAllocations();
    void* held = nullptr;
    std::thread ([&] { held = std::malloc (100); held = std::realloc (held, 100000); }).join();
    sink = held;
    const auto whileHeld = brivane::test::liveAllocations();
    std::free (held);
    const auto after = brivane::test::liveAllocations();
    EXPECT_EQ (whileHeld - before, 1);
    EXPECT_EQ (after, before);
}
