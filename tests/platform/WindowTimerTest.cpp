#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/ThreadStats.h>

#include <gtest/gtest.h>

using namespace brivane::test;

// A JUCE window's vertical-blank timer runs only while something waits to be painted or
// listens for the display's refresh: an editor nobody touches wakes nobody, and still
// repaints at once when asked.
namespace
{
    class Counting : public juce::Component
    {
    public:
        Counting() { setSize (300, 200); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); ++paints; }
        int paints = 0;
    };

    pid_t juceTimerThread()
    {
        for (const auto& thread : sampleThreads())
            if (thread.name == "JUCE Timer")
                return thread.id;

        return 0;
    }

    // How many times the timer thread ran while the message loop ran for that long. Its own
    // loop looks at least every 100 ms; a window's timer at the display's rate (100 Hz under
    // Xvfb) wakes it, and the message thread, twice as often again.
    std::uint64_t timerRunsWhileDispatching (pid_t timerThread, int milliseconds)
    {
        ThreadSample before, after;
        EXPECT_TRUE (sampleThread (timerThread, before));
        dispatchMessagesFor (milliseconds);
        EXPECT_TRUE (sampleThread (timerThread, after));
        return after.runs - before.runs;
    }

    constexpr std::uint64_t atRest = 40; // runs in one second

    // Lets the window finish what it has in flight (a slow display may take a while to
    // confirm the last paint) before a count: at most 5 s of looks 200 ms long.
    void letTheWindowSettle (pid_t timerThread)
    {
        for (int look = 0; look < 25; ++look)
            if (timerRunsWhileDispatching (timerThread, 200) <= atRest / 5)
                return;
    }
}

TEST (WindowTimer, SleepsWhileNothingWaitsToBePaintedAndWakesForRepaintsAndListeners)
{
    BRIVANE_REQUIRE_DISPLAY();
    Counting content;
    TestWindow window (content);
    ASSERT_TRUE (dispatchUntil ([&] { return content.paints > 0; }));

    const auto timerThread = juceTimerThread();
    ASSERT_NE (timerThread, 0);
    letTheWindowSettle (timerThread);
    EXPECT_LT (timerRunsWhileDispatching (timerThread, 1000), atRest) << "the window's timer kept running with nothing to paint";

    // A repaint asked for while the timer sleeps is painted at once.
    const auto paintsBefore = content.paints;
    content.repaint();
    EXPECT_TRUE (dispatchUntil ([&] { return content.paints > paintsBefore; }, 1000));

    // A listener for the display's refresh wakes the sleeping timer and keeps it running.
    letTheWindowSettle (timerThread);
    int blanks = 0;
    {
        juce::VBlankAttachment attachment (&content, [&] { ++blanks; });
        EXPECT_TRUE (dispatchUntil ([&] { return blanks >= 10; }, 2000)) << blanks << " refreshes";
        const auto blanksBefore = blanks;
        dispatchMessagesFor (500);
        EXPECT_GT (blanks, blanksBefore + 10);
    }

    letTheWindowSettle (timerThread);
    EXPECT_LT (timerRunsWhileDispatching (timerThread, 1000), atRest) << "the timer kept running after its listener went";
}
