#include <gtest/gtest.h>
#include <support/GuiTestKit.h>
#include <support/RealtimeCheck.h>

#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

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

// The editor checks count leaks by this. Other threads of the process may allocate a
// block or two meanwhile, so the test holds many.
TEST (RealtimeCheck, CountsLiveAllocationsOfTheWholeProcess)
{
    constexpr int held = 1000;
    std::vector<void*> blocks (held);
    const auto before = brivane::test::liveAllocations();
    std::thread ([&] {
        for (auto& b : blocks)
            b = std::realloc (std::malloc (16), 64);
    }).join();
    sink = blocks.front();
    const auto whileHeld = brivane::test::liveAllocations();
    for (auto* b : blocks)
        std::free (b);
    const auto after = brivane::test::liveAllocations();
    EXPECT_NEAR ((double) (whileHeld - before), held, 5.0);
    EXPECT_NEAR ((double) (after - before), 0.0, 5.0);
}

// Xlib keeps its event queue's nodes until the display closes, as many as the longest
// queue ever held: a window system slower to deliver must not look like a leak.
TEST (RealtimeCheck, LiveAllocationsLeaveOutXlibsEventQueue)
{
    BRIVANE_REQUIRE_DISPLAY();
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom (display, "BRIVANE_TEST", False);
    message.xclient.format = 32;
    XSync (display, False);

    constexpr int queued = 500;
    const auto before = brivane::test::liveAllocations();
    for (int i = 0; i < queued; ++i)
        XSendEvent (display, window, False, NoEventMask, &message);
    XSync (display, False);
    const auto waiting = XEventsQueued (display, QueuedAlready);
    while (XPending (display) > 0)
        XNextEvent (display, &message);
    const auto after = brivane::test::liveAllocations();

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    EXPECT_EQ (waiting, queued);
    EXPECT_NEAR ((double) (after - before), 0.0, 5.0);
}
