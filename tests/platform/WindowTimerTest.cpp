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

    // How many times the timer thread ran while the message loop ran for that long. It wakes
    // when a timer falls due; a window's timer at the display's rate (100 Hz under Xvfb)
    // wakes it, and the message thread, twice as often again.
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

// JUCE's timer thread sleeps once for each message it posts (it used to sleep until the
// message had run and again until the next timer, four to five runs a message), and its
// timers still fall due on their periods, also after a callback moves its own timer's period.
TEST (JuceTimerThread, SleepsOncePerMessageAndTimersKeepTheirPeriods)
{
    struct Counting : juce::Timer
    {
        std::function<void (Counting&)> onCall;
        int calls = 0;
        void timerCallback() override
        {
            ++calls;
            if (onCall)
                onCall (*this);
        }
    };

    Counting fast, slow;
    fast.startTimer (10);
    slow.startTimer (35);
    ASSERT_TRUE (dispatchUntil ([&] { return fast.calls > 0 && slow.calls > 0; }, 2000));
    const auto timerThread = juceTimerThread();
    ASSERT_NE (timerThread, 0);

    const auto fastBefore = fast.calls, slowBefore = slow.calls;
    const auto runs = timerRunsWhileDispatching (timerThread, 1000);
    const auto fastCalls = fast.calls - fastBefore, slowCalls = slow.calls - slowBefore;
    EXPECT_LE (fastCalls, 101);
    EXPECT_GE (fastCalls, 40);
    EXPECT_LE (slowCalls, 29);
    EXPECT_GE (slowCalls, 11);
    // The two timers' messages (one when both fall due together), and some slack.
    EXPECT_LE (runs, (std::uint64_t) (fastCalls + slowCalls + (fastCalls + slowCalls) / 2 + 15))
        << fastCalls << " and " << slowCalls << " calls";
    fast.stopTimer();
    slow.stopTimer();

    // Between timers far apart it sleeps: a lone 400 ms timer wakes it five times in two
    // seconds, not at every 100 ms as JUCE's loop looked.
    Counting lone;
    lone.startTimer (400);
    ASSERT_TRUE (dispatchUntil ([&] { return lone.calls > 0; }, 2000));
    const auto loneBefore = lone.calls;
    const auto loneRuns = timerRunsWhileDispatching (timerThread, 2000);
    EXPECT_LE (loneRuns, (std::uint64_t) (lone.calls - loneBefore + 5)) << lone.calls - loneBefore << " calls";
    lone.stopTimer();

    // A callback that shortens its own timer's period is called on the new one (counted, as
    // JUCE counts, from when its message was posted: a call may come a little sooner than a
    // period after the last, never several sooner).
    Counting moving;
    double secondCall = 0.0;
    moving.onCall = [&] (Counting& t)
    {
        if (t.calls == 1)
            t.startTimer (10);
        if (t.calls == 2)
            secondCall = juce::Time::getMillisecondCounterHiRes();
    };
    moving.startTimer (300);
    ASSERT_TRUE (dispatchUntil ([&] { return moving.calls >= 20; }, 3000)) << moving.calls << " calls";
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - secondCall, 18 * 10.0 - 5.0);
}

// A tooltip window and the desktop's look at the pointer (which runs while anything listens
// to every mouse event, a tooltip window among them) rest while the pointer is over none of
// JUCE's windows, and tips still come and go when it returns.
TEST (WindowTimer, PointerLooksRestWhileThePointerIsAwayAndTipsStillShow)
{
    BRIVANE_REQUIRE_DISPLAY();
    struct Tipped : juce::Component, juce::SettableTooltipClient
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::grey); }
    };
    Counting content;
    Tipped tipped;
    tipped.setTooltip ("A tip");
    tipped.setBounds (20, 20, 100, 60);
    content.addAndMakeVisible (tipped);
    juce::TooltipWindow tips { &content, 50 };
    TestWindow window (content);
    ASSERT_TRUE (dispatchUntil ([&] { return content.paints > 0; }));
    // Tips show only for the application in front.
    window.peer()->grabFocus();
    const auto timerThread = juceTimerThread();
    ASSERT_NE (timerThread, 0);

    GuiDriver mouse;
    mouse.move (tipped, { 50.0f, 30.0f });
    EXPECT_TRUE (dispatchUntil ([&] { return tips.isVisible(); }, 3000)) << "no tip over the component";
    mouse.leave();
    EXPECT_TRUE (dispatchUntil ([&] { return ! tips.isVisible(); }, 3000)) << "the tip stayed after the pointer left";

    // The tooltip window's 123 ms look and the desktop's 100 ms one wake the timer thread
    // more than 50 times in 3 s while they run.
    letTheWindowSettle (timerThread);
    EXPECT_LT (timerRunsWhileDispatching (timerThread, 3000), 45u) << "the pointer looks kept running with the pointer away";

    // Back over the component: the looks run again and the tip shows again.
    mouse.move (tipped, { 60.0f, 40.0f });
    EXPECT_TRUE (dispatchUntil ([&] { return tips.isVisible(); }, 3000)) << "no tip once the pointer came back";
    mouse.leave();
}
